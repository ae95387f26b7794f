// What the send tools' dialogs share on Win32 (see ui_win.h).
#include "linkbench/sendtools/ui_win.h"

#include <commdlg.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "dlgkit/controls.h"
#include "dlgkit/file_dialog.h"
#include "platform/codepage_win.h"
#include "platform/ui_text_win.h"

namespace sendtools {

namespace {

// The largest file the tools read: far more than any list a person keeps.
constexpr DWORD kMaxToolFileBytes = 16u << 20;

const TextPair& FieldText(const FieldFault& f) {
    switch (f.field) {
    case Field::Name: return kNameEmpty;
    case Field::Data: return f.fault == Fault::Empty ? kDataEmpty : kDataBadHex;
    case Field::Pause: return kPauseRange;
    case Field::Timeout: return kTimeoutRange;
    case Field::Repeat: return kRepeatRange;
    case Field::Pattern: return f.fault == Fault::Empty ? kPatternEmpty : kPatternBadHex;
    case Field::Reply: return kReplyBadHex;
    case Field::Delay: return kDelayRange;
    }
    return kNameEmpty;
}

}  // namespace

void ApplyTexts(HWND dialog, const TextPair& caption, const ControlCaption* table, size_t count) {
    if (platform::UiChinese()) return;
    SetWindowTextW(dialog, Ui(caption).c_str());
    for (size_t i = 0; i < count; ++i) SetDlgItemTextW(dialog, table[i].id, Ui(table[i].text).c_str());
}

void FillChoices(HWND combo, const TextPair* choices, size_t count, int selected) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < count; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Ui(choices[i]).c_str()));
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void AddColumns(HWND dialog, int listId, const TextPair* titles, const int* widths, size_t count) {
    dlgkit::ListCtrl list(GetDlgItem(dialog, listId));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (size_t i = 0; i < count; ++i) {
        RECT r{0, 0, widths[i], 8};
        MapDialogRect(dialog, &r);
        list.InsertColumn(static_cast<int>(i), Ui(titles[i]), LVCFMT_LEFT, r.right);
    }
}

int SelectedRow(HWND dialog, int listId) { return dlgkit::ListCtrl(GetDlgItem(dialog, listId)).NextSelected(-1); }

std::wstring UiPrint(const TextPair& text, ...) {
    va_list args, again;
    va_start(args, text);
    va_copy(again, args);
    const char* format = platform::UiText(text);
    const int n = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) vsnprintf(&out[0], out.size() + 1, format, again);
    va_end(again);
    return FromUtf8(out);
}

std::wstring Ui(const TextPair& text) { return platform::UiWide(text); }

std::wstring FromUtf8(const std::string& text) { return platform::BytesToWide(text, CP_UTF8); }

std::string ToUtf8(const std::wstring& text) { return platform::WideToBytes(text, CP_UTF8); }

int Box(HWND owner, const std::wstring& text, const TextPair& caption, UINT icon) {
    return MessageBoxW(owner, text.c_str(), Ui(caption).c_str(), MB_OK | icon);
}

void RefuseField(HWND dialog, const FieldFault& fault, int fieldId) {
    Box(dialog, Ui(FieldText(fault)), kNoticeCaption, MB_ICONEXCLAMATION);
    HWND field = GetDlgItem(dialog, fieldId);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    SendMessageW(field, EM_SETSEL, 0, -1);
}

std::string PayloadBytes(const Payload& payload) {
    if (payload.hex) return payload.value;
    return platform::WideToBytes(FromUtf8(payload.value));
}

bool AskToolFile(HWND owner, bool save, const TextPair& filter, const wchar_t* extension, std::wstring* path) {
    const DWORD flags = save ? OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT : OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    dlgkit::FileDialog dialog(!save, Ui(filter), flags, extension);
    if (!dialog.DoModal(owner)) return false;
    *path = dialog.PathName();
    return true;
}

bool WriteToolFile(HWND owner, const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Box(owner, Ui(kFileOpenFailed), kFileErrorCaption, MB_ICONERROR);
        return false;
    }
    size_t at = 0;
    bool ok = true;
    while (ok && at < bytes.size()) {
        DWORD written = 0;
        ok =
            WriteFile(file, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr) && written > 0;
        at += written;
    }
    ok = CloseHandle(file) && ok;
    if (!ok) Box(owner, Ui(kFileWriteFailed), kFileErrorCaption, MB_ICONERROR);
    return ok;
}

bool ReadToolFile(HWND owner, const std::wstring& path, std::string* bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = file != INVALID_HANDLE_VALUE;
    std::string read;
    if (ok) {
        LARGE_INTEGER size{};
        ok = GetFileSizeEx(file, &size) && size.QuadPart <= kMaxToolFileBytes;
        if (ok) read.resize(static_cast<size_t>(size.QuadPart));
        size_t at = 0;
        while (ok && at < read.size()) {
            DWORD got = 0;
            ok = ReadFile(file, &read[at], static_cast<DWORD>(read.size() - at), &got, nullptr) && got > 0;
            at += got;
        }
        CloseHandle(file);
    }
    if (!ok) {
        Box(owner, Ui(kFileOpenFailed), kFileErrorCaption, MB_ICONERROR);
        return false;
    }
    *bytes = std::move(read);
    return true;
}

void RefuseFile(HWND owner, const LoadError& error, bool commandFile) {
    const auto fault = static_cast<size_t>(error.fault);
    const TextPair& why = error.fault == LineFault::Header ? (commandFile ? kCommandHeaderFault : kRuleHeaderFault)
                          : fault < sizeof kLineFaults / sizeof kLineFaults[0] ? kLineFaults[fault]
                                                                               : kLineFaults[0];
    Box(owner, UiPrint(kFileRefused, static_cast<unsigned>(error.line), platform::UiText(why)), kFileErrorCaption,
        MB_ICONERROR);
}

}  // namespace sendtools
