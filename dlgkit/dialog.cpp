// Dialog windows, message maps and the dialog data exchange (see dialog.h).
#include "dlgkit/dialog.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "dlgkit/app.h"
#include "dlgkit/number_text.h"
#include "dlgkit/text.h"
#include "platform/trace_win.h"
#include "platform/ui_text_win.h"
#include "platform/ui_thread_win.h"

namespace dlgkit {
namespace {

// Messages whose result a dialog procedure returns directly instead of
// through DWLP_MSGRESULT.
bool ReturnsDirectly(UINT msg) {
    // For these messages the dialog manager takes the procedure's own return value as the answer,
    // such as the brush handle for WM_CTLCOLORSTATIC. A plain TRUE would stand in for the brush.
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG: return true;
    default: return false;
    }
}

bool Matches(const MessageEntry& e, UINT msg, UINT id, UINT code) {
    if (e.message == kEveryMessage) return true;
    if (e.message != msg) return false;
    if (msg != WM_COMMAND && msg != WM_NOTIFY) return true;
    return (e.code == kAnyCode || e.code == code) && id >= e.firstId && id <= e.lastId;
}

// ---- the keyboard of modeless top-level dialogs ------------------------------
// A modal loop (a modal dialog, a message box) runs IsDialogMessage for its
// own window only, so the keys of a modeless dialog would reach its controls
// as plain keys. Every such loop first offers each message to the thread's
// WH_MSGFILTER hook (code MSGF_DIALOGBOX); the hook hands it to the modeless
// dialogs of the thread, and a message one of them takes is done with.
struct ModelessDialogs {
    std::vector<HWND> windows;
    HHOOK hook = nullptr;
    bool inside = false;  // IsDialogMessage offers the message to the hook again
};
thread_local ModelessDialogs t_modeless;

LRESULT CALLBACK ModelessKeys(int code, WPARAM wParam, LPARAM lParam) {
    ModelessDialogs& m = t_modeless;
    if (code == MSGF_DIALOGBOX && !m.inside && lParam) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        m.inside = true;
        bool taken = false;
        try {
            // A copy: a dialog that a key closes leaves the list meanwhile.
            const std::vector<HWND> windows = m.windows;
            for (HWND dialog : windows) {
                if (IsWindow(dialog) && IsDialogMessageW(dialog, msg)) {
                    taken = true;
                    break;
                }
            }
        } catch (...) {
            platform::TraceCaught("modeless dialog keys");
        }
        m.inside = false;
        if (taken) return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void ShareKeyboard(HWND dialog) {
    ModelessDialogs& m = t_modeless;
    m.windows.push_back(dialog);
    if (!m.hook) m.hook = SetWindowsHookExW(WH_MSGFILTER, ModelessKeys, nullptr, GetCurrentThreadId());
}

void UnshareKeyboard(HWND dialog) {
    ModelessDialogs& m = t_modeless;
    m.windows.erase(std::remove(m.windows.begin(), m.windows.end(), dialog), m.windows.end());
    if (m.windows.empty() && m.hook) {
        UnhookWindowsHookEx(m.hook);
        m.hook = nullptr;
    }
}

}  // namespace

bool RouteMessage(MessageTarget& target, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    UINT id = 0;
    UINT code = 0;
    if (msg == WM_COMMAND) {
        id = LOWORD(wParam);
        code = HIWORD(wParam);
    } else if (msg == WM_NOTIFY) {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!hdr) return false;
        id = static_cast<UINT>(hdr->idFrom);
        code = hdr->code;
    }
    for (const MessageMap* map = target.GetMessageMap(); map; map = map->base) {
        for (size_t i = 0; i < map->count; ++i) {
            const MessageEntry& e = map->entries[i];
            // An entry left empty (a table built per object) routes nothing.
            if (e.handler && Matches(e, msg, id, code) && e.handler(target, msg, wParam, lParam, result)) return true;
        }
    }
    return false;
}

Dialog::Dialog(UINT templateId) : templateId_(templateId) {}

Dialog::~Dialog() {
    if (HWND wnd = hwnd_.load()) {
        // A modeless window outliving its object must not reach it any more.
        SetWindowLongPtrW(wnd, DWLP_USER, 0);
        if (keyboardShared_) UnshareKeyboard(wnd);
        if (!modal_) ::DestroyWindow(wnd);
    }
}

INT_PTR Dialog::DoModal(HWND owner) {
    modal_ = true;
    shownTemplate_ = templateId_;
    const INT_PTR r = DialogBoxParamW(ResourceInstance(), MAKEINTRESOURCEW(templateId_), owner, EntryProc,
                                      reinterpret_cast<LPARAM>(this));
    hwnd_ = nullptr;
    return r;
}

bool Dialog::Create(HWND parent, UINT templateId) {
    modal_ = false;
    const UINT id = templateId ? templateId : templateId_;
    shownTemplate_ = id;
    HWND wnd =
        CreateDialogParamW(ResourceInstance(), MAKEINTRESOURCEW(id), parent, EntryProc, reinterpret_cast<LPARAM>(this));
    return wnd != nullptr;
}

bool Dialog::CreateModeless(HWND owner, UINT templateId) {
    if (!Create(owner, templateId)) return false;
    HWND wnd = hwnd_.load();
    if (!wnd || (GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD)) return wnd != nullptr;
    keyboardShared_ = true;
    ShareKeyboard(wnd);
    return true;
}

void Dialog::EndDialog(INT_PTR result) {
    HWND wnd = hwnd_.load();
    if (!wnd) return;
    // A modal window has to end through ::EndDialog, which hands `result` to the waiting
    // DialogBoxParamW. A modeless one has no such caller, so its result is dropped.
    if (modal_)
        ::EndDialog(wnd, result);
    else
        DestroyWindow();
}

void Dialog::DestroyWindow() {
    if (HWND wnd = hwnd_.load()) ::DestroyWindow(wnd);
}

bool Dialog::UpdateData(bool saveAndValidate) {
    // One DoDataExchange list serves both directions. When saving three fields of which the second
    // fails, the first value is already replaced while the second and third keep their old
    // contents.
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

bool Dialog::OnUiThread() const {
    HWND wnd = hwnd_.load();
    return wnd && GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId();
}

void Dialog::RunOnUiThread(const std::function<void()>& fn) {
    HWND wnd = hwnd_.load();
    platform::UiThread* ui = ui_.load();
    if (!wnd || !IsWindow(wnd) || !ui) return;
    if (ui->IsCurrent()) {
        fn();
        return;
    }
    // The window may go while the call waits: it runs only if it is still there.
    ui->Call([wnd, &fn] {
        // `fn` is captured by reference, which relies on Call being synchronous.
        if (IsWindow(wnd)) fn();
    });
}

// Null before WM_INITDIALOG, after WM_NCDESTROY and for an unknown id; the text, enable and show
// helpers below then do nothing or return an empty text.
HWND Dialog::Item(int id) const {
    HWND wnd = hwnd_.load();
    return wnd ? GetDlgItem(wnd, id) : nullptr;
}

void Dialog::SetItemText(int id, const std::wstring& text) const { SetText(Item(id), text); }

std::wstring Dialog::ItemText(int id) const { return GetText(Item(id)); }

void Dialog::EnableItem(int id, bool enable) const {
    if (HWND w = Item(id)) EnableWindow(w, enable ? TRUE : FALSE);
}

void Dialog::ShowItem(int id, bool show) const {
    if (HWND w = Item(id)) ShowWindow(w, show ? SW_SHOW : SW_HIDE);
}

bool Dialog::IsChecked(int id) const { return hwnd() && IsDlgButtonChecked(hwnd(), id) == BST_CHECKED; }

void Dialog::SetChecked(int id, bool checked) const {
    if (hwnd()) CheckDlgButton(hwnd(), id, checked ? BST_CHECKED : BST_UNCHECKED);
}

int Dialog::MessageBox(const std::wstring& text, UINT type) const { return AppMessageBox(hwnd(), text, type); }

const MessageMap* Dialog::GetMessageMap() const {
    static const MessageEntry entries[] = {
        OnCommand<&Dialog::OnOkCommand>(IDOK),
        OnCommand<&Dialog::OnCancelCommand>(IDCANCEL),
    };
    // The null base ends the lookup chain. Derived tables are searched first, so an entry of
    // theirs for IDOK or IDCANCEL takes precedence over these.
    static const MessageMap map{nullptr, entries};
    return &map;
}

BOOL Dialog::OnInitDialog() {
    // An override that does not call this version has to run UpdateData(false) itself, or the
    // controls keep the template's contents.
    UpdateData(false);
    return TRUE;
}

void Dialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR Dialog::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        if (const App* app = App::Current())
            if (const platform::DialogTexts* texts = app->DialogTextsOf(shownTemplate_))
                platform::ApplyDialogTexts(hwnd(), *texts);
        return OnInitDialog();
    }
    if (msg == WM_DESTROY) OnDestroy();
    LRESULT result = 0;
    if (!RouteMessage(*this, msg, wParam, lParam, result)) return FALSE;
    if (ReturnsDirectly(msg)) return static_cast<INT_PTR>(result);
    SetWindowLongPtrW(hwnd(), DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CALLBACK Dialog::EntryProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        Dialog* self = nullptr;
        if (msg == WM_INITDIALOG) {
            self = reinterpret_cast<Dialog*>(lParam);
            SetWindowLongPtrW(wnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
            if (self) {
                self->ui_ = &platform::UiThread::Current();
                self->hwnd_ = wnd;
            }
        } else {
            self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(wnd, DWLP_USER));
        }
        if (!self) return FALSE;
        const INT_PTR r = self->Dispatch(msg, wParam, lParam);
        if (msg == WM_NCDESTROY) {
            SetWindowLongPtrW(wnd, DWLP_USER, 0);
            self->hwnd_ = nullptr;
            if (self->keyboardShared_) {
                self->keyboardShared_ = false;
                UnshareKeyboard(wnd);
            }
        }
        return r;
    } catch (...) {
        platform::TraceCaught("dialog procedure");
        return FALSE;
    }
}

// ---- data exchange -----------------------------------------------------------

void DataExchange::Text(int id, std::string& value) {
    if (failed_) return;
    if (save_)
        value = GetTextAnsi(dialog_.Item(id));
    else
        SetTextAnsi(dialog_.Item(id), value);
}

void DataExchange::Text(int id, std::wstring& value) {
    if (failed_) return;
    if (save_)
        value = dialog_.ItemText(id);
    else
        dialog_.SetItemText(id, value);
}

void DataExchange::Number(int id, uint32_t& value) {
    if (failed_) return;
    if (!save_) {
        wchar_t buf[16];
        // The largest value, 4294967295, takes ten digits and the terminator, so 16 characters
        // suffice.
        swprintf(buf, 16, L"%u", static_cast<unsigned>(value));
        dialog_.SetItemText(id, buf);
        return;
    }
    uint32_t parsed = 0;
    if (ParseUnsignedDecimal(dialog_.ItemText(id), parsed))
        value = parsed;
    else
        Fail(id);
}

void DataExchange::Fail(int id) {
    failed_ = true;
    App* app = App::Current();
    const std::wstring prompt = app ? app->NumberPrompt() : L"Please enter a positive integer.";
    dialog_.MessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
    if (HWND field = dialog_.Item(id)) {
        // Done after the message box has closed, since the box takes the focus while open.
        // Selecting the whole text lets the next typing replace it.
        SetFocus(field);
        SendMessageW(field, EM_SETSEL, 0, -1);
    }
}

}  // namespace dlgkit
