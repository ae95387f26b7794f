// What the send tools' dialogs share on Win32 (see ui_win.h).
#include "linkbench/sendtools/ui_win.h"

#include <commdlg.h>

#include <iterator>

#include "dlgkit/controls.h"
#include "dlgkit/file_dialog.h"
#include "dlgkit/text.h"
#include "linkbench/resources/resource.h"
#include "platform/codepage_win.h"
#include "platform/ui_text_win.h"

namespace sendtools {

// The table's lists follow the cores' orders.
static_assert(std::size(lbtext::kChecksumChoices) == kChecksumCount, "a text for every checksum");
static_assert(std::size(lbtext::kLineFaults) == static_cast<size_t>(LineFault::EmptyPattern) + 1,
              "a text for every refused line");
static_assert(std::size(lbtext::kEntryKinds) == 2 && std::size(lbtext::kPaneChoices) == 2, "two of each");

namespace {

// The largest file the tools read: far more than any list a person keeps.
constexpr DWORD kMaxToolFileBytes = 16u << 20;

// The box's text of a refused field, and the control of the dialog that
// holds the field (each field is on one dialog only).
struct RefusedField {
    const TextPair& text;
    int control;
};
RefusedField Refused(const FieldFault& f) {
    switch (f.field) {
    case Field::Name: return {lbtext::kNameEmpty, IDC_CE_NAME};
    case Field::Data: return {f.fault == Fault::Empty ? lbtext::kDataEmpty : lbtext::kDataBadHex, IDC_CE_DATA};
    case Field::Pause: return {lbtext::kPauseRefused, IDC_CE_PAUSE};
    case Field::Timeout: return {lbtext::kTimeoutRefused, IDC_CE_TIMEOUT};
    case Field::Repeat: return {lbtext::kRepeatRefused, IDC_CL_REPEAT};
    case Field::Pattern: return {f.fault == Fault::Empty ? lbtext::kMatchEmpty : lbtext::kMatchBadHex, IDC_RR_PATTERN};
    case Field::Reply: return {lbtext::kReplyBadHex, IDC_RR_REPLY};
    case Field::Delay: return {lbtext::kDelayRefused, IDC_RR_DELAY};
    }
    return {lbtext::kNameEmpty, IDC_CE_NAME};
}

}  // namespace

void AddColumns(HWND dialog, int listId, const TextPair* titles, const int* widths, size_t count) {
    dlgkit::ListCtrl list(GetDlgItem(dialog, listId));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (size_t i = 0; i < count; ++i) {
        RECT r{0, 0, widths[i], 8};
        MapDialogRect(dialog, &r);
        list.InsertColumn(static_cast<int>(i), Ui(titles[i]), LVCFMT_LEFT, r.right);
    }
}

DrawingHeld::DrawingHeld(HWND control) : control_(control) { SendMessageW(control_, WM_SETREDRAW, FALSE, 0); }

DrawingHeld::~DrawingHeld() {
    SendMessageW(control_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(control_, nullptr, TRUE);
}

int SelectedRow(HWND dialog, int listId) { return dlgkit::ListCtrl(GetDlgItem(dialog, listId)).NextSelected(-1); }

std::wstring Ui(const TextPair& text) { return platform::UiWide(text); }

std::string FieldText(HWND dialog, int id) { return ToUtf8(dlgkit::GetText(GetDlgItem(dialog, id))); }

std::wstring PayloadField(const Payload& payload) {
    return FromUtf8(payload.hex ? FormatHexTokens(payload.value) : payload.value);
}

int Box(HWND owner, const std::wstring& text, const TextPair& caption, UINT icon) {
    return MessageBoxW(owner, text.c_str(), Ui(caption).c_str(), MB_OK | icon);
}

void RefuseField(HWND dialog, const FieldFault& fault) {
    const RefusedField refused = Refused(fault);
    Box(dialog, Ui(refused.text), lbtext::kNoticeCaption, MB_ICONEXCLAMATION);
    HWND field = GetDlgItem(dialog, refused.control);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    SendMessageW(field, EM_SETSEL, 0, -1);
}

std::string PayloadBytes(const Payload& payload) {
    if (payload.hex) return payload.value;
    return platform::WideToBytes(FromUtf8(payload.value));
}

namespace {

// The save or open dialog of a kind of file; false when the user cancels.
bool AskToolFile(HWND owner, bool save, const ToolFileKind& kind, std::wstring* path) {
    const DWORD flags = save ? OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT : OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    dlgkit::FileDialog dialog(!save, Ui(kind.filter), flags, kind.extension);
    if (!dialog.DoModal(owner)) return false;
    *path = dialog.PathName();
    return true;
}

// Writes a whole file (replacing one there); false after the box that says
// why.
bool WriteToolFile(HWND owner, const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Box(owner, Ui(lbtext::kFileOpenFailed), lbtext::kFileErrorCaption, MB_ICONERROR);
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
    if (!ok) Box(owner, Ui(lbtext::kToolFileWriteFailed), lbtext::kFileErrorCaption, MB_ICONERROR);
    return ok;
}

// Reads a whole file; false after the box that says why.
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
        Box(owner, Ui(lbtext::kFileOpenFailed), lbtext::kFileErrorCaption, MB_ICONERROR);
        return false;
    }
    *bytes = std::move(read);
    return true;
}

}  // namespace

bool SaveToolFile(HWND owner, const ToolFileKind& kind, const std::string& bytes) {
    std::wstring path;
    return AskToolFile(owner, true, kind, &path) && WriteToolFile(owner, path, bytes);
}

bool OpenToolFile(HWND owner, const ToolFileKind& kind, std::string* bytes) {
    std::wstring path;
    return AskToolFile(owner, false, kind, &path) && ReadToolFile(owner, path, bytes);
}

void RefuseFile(HWND owner, const ToolFileKind& kind, const LoadError& error) {
    const TextPair& why =
        error.fault != LineFault::Header ? lbtext::kLineFaults[static_cast<size_t>(error.fault)] : kind.headerFault;
    Box(owner, Formatted(lbtext::kFileRefused, static_cast<unsigned>(error.line), platform::UiText(why)),
        lbtext::kFileErrorCaption, MB_ICONERROR);
}

}  // namespace sendtools
