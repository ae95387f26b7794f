// An edit control held to a number of ANSI code-page bytes (see
// byte_limited_edit.h).
#include "dlgkit/byte_limited_edit.h"

#include <algorithm>
#include <string>

#include "dlgkit/text.h"
#include "platform/clipboard_win.h"
#include "platform/codepage_win.h"

namespace dlgkit {

namespace {

size_t AnsiBytes(std::wstring_view text) { return platform::WideToBytes(text).size(); }

}  // namespace

bool ByteLimitedEdit::Attach(HWND edit, size_t maxBytes, Lines lines) {
    maxBytes_ = maxBytes;
    lines_ = lines;
    return Install(edit);
}

bool ByteLimitedEdit::InsertWithinLimit(UINT msg, WPARAM wParam, LRESULT& result) {
    HWND edit = SubclassedWindow();
    const bool multi = lines_ == Lines::Multi;
    std::wstring insert;
    if (msg == WM_CHAR) {
        const wchar_t c = static_cast<wchar_t>(wParam);
        if (c < 0x20 && !(multi && (c == L'\r' || c == L'\t'))) return false;  // editing keys, not text
        insert = multi && c == L'\r' ? std::wstring(L"\r\n") : std::wstring(1, c);
    } else {
        insert = platform::ClipboardText(edit);
        if (!multi) insert.resize(std::min(insert.size(), insert.find_first_of(L"\r\n")));
        if (insert.empty()) return false;  // nothing to paste: the control's own handling
    }
    // Fits whatever the characters are: no need to measure (a full area holds
    // a megabyte).
    const size_t length = static_cast<size_t>(GetWindowTextLengthW(edit));
    if ((length + insert.size()) * platform::AcpBytesPerUnit() <= maxBytes_) return false;
    const std::wstring text = GetText(edit);
    DWORD s = 0, e = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    const std::wstring_view all(text);
    const size_t from = std::min<size_t>(std::min(s, e), text.size());
    const size_t to = std::min<size_t>(std::max(s, e), text.size());
    const size_t kept = AnsiBytes(all.substr(0, from)) + AnsiBytes(all.substr(to));
    const size_t room = kept < maxBytes_ ? maxBytes_ - kept : 0;
    if (AnsiBytes(insert) <= room) return false;  // fits: the control's own handling
    result = 0;
    if (msg == WM_CHAR) {
        MessageBeep(MB_OK);
        return true;
    }
    insert.resize(platform::WidePrefixWithinBytes(insert, room));
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(insert.c_str()));
    return true;
}

LRESULT ByteLimitedEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR || msg == WM_PASTE) {
        LRESULT result = 0;
        if (InsertWithinLimit(msg, wParam, result)) return result;
    }
    return Default(msg, wParam, lParam);
}

}  // namespace dlgkit
