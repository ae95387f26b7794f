// An edit control held to a number of ANSI code-page bytes (see
// ansi_limited_edit_win.h).
#include "modcfg/ui/ansi_limited_edit_win.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "dlgkit/text.h"
#include "modcfg/ui/status_text.h"
#include "modcfg/ui/text_win.h"
#include "platform/clipboard_win.h"
#include "platform/codepage_win.h"
#include "platform/trace_win.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x4D43;  // any value unique among this control's subclasses

std::size_t AnsiBytes(const std::wstring& text) { return platform::WideToBytes(text).size(); }

// The clipboard's Unicode text as a single-line edit takes it: up to its
// first line break.
std::wstring ClipboardLine(HWND owner) {
    std::wstring text = platform::ClipboardText(owner);
    const std::size_t end = text.find_first_of(L"\r\n");
    if (end != std::wstring::npos) text.resize(end);
    return text;
}

}  // namespace

AnsiLimitedEdit::~AnsiLimitedEdit() {
    if (edit_ && IsWindow(edit_)) RemoveWindowSubclass(edit_, SubclassProc, kSubclassId);
}

bool AnsiLimitedEdit::Attach(HWND edit, std::size_t maxBytes) {
    if (!edit) return false;
    edit_ = edit;
    maxBytes_ = maxBytes;
    return SetWindowSubclass(edit, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

bool AnsiLimitedEdit::InsertWithinLimit(UINT msg, WPARAM wParam, LRESULT& result) {
    std::wstring insert;
    if (msg == WM_CHAR) {
        const wchar_t c = static_cast<wchar_t>(wParam);
        if (c < 0x20) return false;  // editing keys, not text
        insert.assign(1, c);
    } else {
        insert = ClipboardLine(edit_);
        if (insert.empty()) return false;
    }
    const std::wstring text = dlgkit::GetText(edit_);
    DWORD s = 0, e = 0;
    SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    const std::size_t from = std::min<std::size_t>(std::min(s, e), text.size());
    const std::size_t to = std::min<std::size_t>(std::max(s, e), text.size());
    const std::size_t kept = AnsiBytes(text.substr(0, from)) + AnsiBytes(text.substr(to));
    const std::size_t room = kept < maxBytes_ ? maxBytes_ - kept : 0;
    if (AnsiBytes(insert) <= room) return false;  // fits: the control's own handling
    if (msg == WM_CHAR) {
        MessageBeep(MB_OK);
        result = 0;
        return true;
    }
    insert.resize(FitAnsiBytes(insert, room, modcfg::AnsiByteLength));
    SendMessageW(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(insert.c_str()));
    result = 0;
    return true;
}

LRESULT CALLBACK AnsiLimitedEdit::SubclassProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR data) {
    auto* self = reinterpret_cast<AnsiLimitedEdit*>(data);
    try {
        if (msg == WM_NCDESTROY) {
            RemoveWindowSubclass(wnd, SubclassProc, kSubclassId);
            if (self) self->edit_ = nullptr;
        } else if (self && (msg == WM_CHAR || msg == WM_PASTE)) {
            LRESULT result = 0;
            if (self->InsertWithinLimit(msg, wParam, result)) return result;
        }
    } catch (...) {
        // The control's own handling goes on.
        platform::TraceCaught("modcfg byte-limited edit box");
    }
    return DefSubclassProc(wnd, msg, wParam, lParam);
}
