// The byte-limited edit on real edit controls, in both of its kinds: what
// typing and pasting put in at the limit (a one-line box takes the
// clipboard's first line, a text area the whole text with Enter typed as
// CR LF and TAB as a character), a limit that changes, and, on the Chinese
// code page, characters that take two bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "dlgkit/byte_limited_edit.h"
#include "dlgkit/text.h"
#include "tests/wine/glue_support.h"

namespace {

using Lines = dlgkit::ByteLimitedEdit::Lines;

class ByteLimitedEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = MakeHostWindow(L"host", 400, 300);
        ASSERT_TRUE(host_);
    }
    void TearDown() override { DestroyWindow(host_); }

    HWND MakeEdit(Lines lines) {
        const DWORD style = WS_CHILD | WS_VISIBLE |
                            (lines == Lines::Multi ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN : ES_AUTOHSCROLL);
        return CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 300, 100, host_, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    }
    // Copies through an edit control of its own, as a user copies text.
    void PutOnClipboard(const std::wstring& text) {
        HWND scratch = MakeEdit(Lines::Multi);
        SetWindowTextW(scratch, text.c_str());
        SendMessageW(scratch, EM_SETSEL, 0, -1);
        SendMessageW(scratch, WM_COPY, 0, 0);
        DestroyWindow(scratch);
    }
    static std::wstring Text(HWND e) { return dlgkit::GetText(e); }

    struct Case {
        const char* what;
        Lines lines;
        size_t limit;
        const wchar_t* before;
        int selFrom, selTo;  // -1: the end of the text
        bool paste;
        const wchar_t* input;  // typed one character at a time, or pasted
        const wchar_t* after;
    };
    void Run(const Case& c) {
        SCOPED_TRACE(c.what);
        HWND edit = MakeEdit(c.lines);
        dlgkit::ByteLimitedEdit limited;
        ASSERT_TRUE(limited.Attach(edit, c.limit, c.lines));
        SetWindowTextW(edit, c.before);
        const int end = GetWindowTextLengthW(edit);
        SendMessageW(edit, EM_SETSEL, c.selFrom < 0 ? end : c.selFrom, c.selTo < 0 ? end : c.selTo);
        if (c.paste) {
            PutOnClipboard(c.input);
            SendMessageW(edit, WM_PASTE, 0, 0);
        } else {
            for (const wchar_t* p = c.input; *p; ++p) SendMessageW(edit, WM_CHAR, *p, 1);
        }
        EXPECT_EQ(Text(edit), c.after);
        DestroyWindow(edit);
    }

    HWND host_ = nullptr;
};

TEST_F(ByteLimitedEditTest, OneLineBoxAndTextAreaAtTheirLimits) {
    const Case cases[] = {
        {"typed while it fits", Lines::Single, 5, L"abc", -1, -1, false, L"de", L"abcde"},
        {"a sixth byte dropped", Lines::Single, 5, L"abc", -1, -1, false, L"def", L"abcde"},
        {"typed over a selection", Lines::Single, 5, L"abcde", 1, 2, false, L"x", L"axcde"},
        {"editing keys pass at the limit", Lines::Single, 5, L"abcde", -1, -1, false, L"\b", L"abcd"},
        {"what fits of a paste", Lines::Single, 5, L"abc", -1, -1, true, L"12345", L"abc12"},
        {"a paste of its first line", Lines::Single, 5, L"ab", -1, -1, true, L"wxyz\r\nq", L"abwxy"},
        {"Enter types CR LF", Lines::Multi, 8, L"abc", -1, -1, false, L"\r", L"abc\r\n"},
        {"CR LF needs two bytes", Lines::Multi, 8, L"abcdefg", -1, -1, false, L"\r", L"abcdefg"},
        {"TAB is a character", Lines::Multi, 8, L"abcdefg", -1, -1, false, L"\t\t", L"abcdefg\t"},
        {"a paste that fits, all lines", Lines::Multi, 8, L"ab", -1, -1, true, L"1\r\n2", L"ab1\r\n2"},
        {"what fits of all lines", Lines::Multi, 8, L"ab", -1, -1, true, L"12\r\n34\r\n5", L"ab12\r\n34"},
    };
    for (const Case& c : cases) Run(c);
}

TEST_F(ByteLimitedEditTest, CharactersOfTwoBytesOnTheChineseCodePage) {
    if (GetACP() != 936) GTEST_SKIP() << "needs the Chinese code page";
    const Case cases[] = {
        {"two bytes that fit", Lines::Single, 4, L"ab", -1, -1, false, L"中", L"ab中"},
        {"two bytes, one left", Lines::Single, 5, L"ab中", -1, -1, false, L"文", L"ab中"},
        {"a paste cut before a character", Lines::Single, 5, L"", -1, -1, true, L"一二三", L"一二"},
        {"an area counts bytes too", Lines::Multi, 6, L"中文", -1, -1, true, L"ab字", L"中文ab"},
    };
    for (const Case& c : cases) Run(c);
}

TEST_F(ByteLimitedEditTest, ALimitThatChangesHoldsFromTheNextKey) {
    HWND edit = MakeEdit(Lines::Multi);
    dlgkit::ByteLimitedEdit limited;
    ASSERT_TRUE(limited.Attach(edit, 3, Lines::Multi));
    for (const wchar_t c : std::wstring(L"abcd")) SendMessageW(edit, WM_CHAR, c, 1);
    EXPECT_EQ(Text(edit), L"abc");
    limited.SetLimit(5);
    EXPECT_EQ(limited.Limit(), 5u);
    for (const wchar_t c : std::wstring(L"def")) SendMessageW(edit, WM_CHAR, c, 1);
    EXPECT_EQ(Text(edit), L"abcde");
}

}  // namespace
