// Dialogs of the framework: a Dialog is created from a dialog template
// (modal, modeless as a child page, or modeless as a top-level window owned
// by another), binds itself to its window in a static entry procedure, and
// routes messages through a message map: a constant table per class whose
// lookup falls back to the base class's table and finally to the dialog
// manager's default handling. Dialogs own windows and so are neither
// copyable nor movable.
//
// A class declares
//     const dlgkit::MessageMap* GetMessageMap() const override;
// and defines it with a static table, for example
//     const dlgkit::MessageMap* MyDialog::GetMessageMap() const {
//         static const dlgkit::MessageEntry entries[] = {
//             dlgkit::OnCommand<&MyDialog::OnSearch>(1014),
//             dlgkit::OnNotify<&MyDialog::OnListDblClk>(1017, NM_DBLCLK),
//             dlgkit::OnMessage<&MyDialog::OnRefresh>(WM_USER + 3),
//             dlgkit::Chain<&MyDialog::Pages>(),
//         };
//         static const dlgkit::MessageMap map{dlgkit::Dialog::GetMessageMap(), entries};
//         return &map;
//     }
// A dialog of many duties is made of parts: each part is a MessageTarget
// with a map of its own (a part that exists twice, with other control IDs,
// builds its entries per object), and a Chain entry of the dialog's map
// hands every message to the part, whose map answers for its own controls.
//
// Threads: a Dialog and its window belong to the thread that created the
// window. Other threads reach it only through RunOnUiThread, a synchronous
// call into the window's thread through that thread's UI-thread facility
// (platform/ui_thread_win.h), so calls keep their order.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class UiThread;
}

namespace dlgkit {

class Dialog;
class DataExchange;
class MessageTarget;

// One routed message. Handler returns whether it handled the message and
// writes the message result.
using MessageHandler = bool (*)(MessageTarget& self, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

// An entry's code that matches every notification code of its controls.
constexpr UINT kAnyCode = 0xFFFFFFFFu;
// An entry's message that matches every message (a Chain entry).
constexpr UINT kEveryMessage = 0xFFFFFFFFu;

struct MessageEntry {
    UINT message;  // WM_COMMAND, WM_NOTIFY, any other message, or kEveryMessage
    UINT code;     // notification code (WM_COMMAND, WM_NOTIFY) or kAnyCode; ignored otherwise
    UINT firstId;  // control identifier range (WM_COMMAND, WM_NOTIFY)
    UINT lastId;
    MessageHandler handler;
};

struct MessageMap {
    template <size_t N>
    MessageMap(const MessageMap* baseMap, const MessageEntry (&table)[N]) : base(baseMap), entries(table), count(N) {}
    MessageMap(const MessageMap* baseMap, const MessageEntry* table, size_t n)
        : base(baseMap), entries(table), count(n) {}
    MessageMap(const MessageMap* baseMap) : base(baseMap), entries(nullptr), count(0) {}
    const MessageMap* base;
    const MessageEntry* entries;
    size_t count;
};

// Anything with a message map: a Dialog, or a part that a dialog's map
// chains to. Targets own windows or parts of them and are not copyable.
class MessageTarget {
public:
    MessageTarget() = default;
    virtual ~MessageTarget() = default;
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    // The target's map; null: the target routes nothing.
    virtual const MessageMap* GetMessageMap() const { return nullptr; }
};

// Looks the message up in the target's map and the maps it falls back to;
// the first entry whose handler takes it ends the lookup. True when one did
// (its result in `result`).
bool RouteMessage(MessageTarget& target, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

namespace detail {
template <class T>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using type = C;
};
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...) const> {
    using type = C;
};
}  // namespace detail

// Click (or other notification `code`, or any with kAnyCode; a menu command
// has code 0, as a click) of control `id`: void Class::F().
template <auto F>
MessageEntry OnCommand(UINT id, UINT code = BN_CLICKED) {
    using C = typename detail::MemberOf<decltype(F)>::type;
    return {WM_COMMAND, code, id, id, [](MessageTarget& d, UINT, WPARAM, LPARAM, LRESULT& r) -> bool {
                (static_cast<C&>(d).*F)();
                r = 0;
                return true;
            }};
}

// Notification `code` of any control in [first, last]: void Class::F(UINT id).
template <auto F>
MessageEntry OnCommandRange(UINT first, UINT last, UINT code = BN_CLICKED) {
    using C = typename detail::MemberOf<decltype(F)>::type;
    return {WM_COMMAND, code, first, last, [](MessageTarget& d, UINT, WPARAM w, LPARAM, LRESULT& r) -> bool {
                (static_cast<C&>(d).*F)(LOWORD(w));
                r = 0;
                return true;
            }};
}

// WM_NOTIFY `code` of control `id`: void Class::F(NMHDR*, LRESULT* result).
template <auto F>
MessageEntry OnNotify(UINT id, UINT code) {
    using C = typename detail::MemberOf<decltype(F)>::type;
    return {WM_NOTIFY, code, id, id, [](MessageTarget& d, UINT, WPARAM, LPARAM l, LRESULT& r) -> bool {
                r = 0;
                (static_cast<C&>(d).*F)(reinterpret_cast<NMHDR*>(l), &r);
                return true;
            }};
}

// Any message, always handled: LRESULT Class::F(WPARAM, LPARAM).
template <auto F>
MessageEntry OnMessage(UINT msg) {
    using C = typename detail::MemberOf<decltype(F)>::type;
    return {msg, 0, 0, 0, [](MessageTarget& d, UINT, WPARAM w, LPARAM l, LRESULT& r) -> bool {
                r = (static_cast<C&>(d).*F)(w, l);
                return true;
            }};
}

// Any message, handled only when F says so (otherwise the lookup goes on and
// ends in the default handling): bool Class::F(WPARAM, LPARAM, LRESULT&).
template <auto F>
MessageEntry OnMessageOrDefault(UINT msg) {
    using C = typename detail::MemberOf<decltype(F)>::type;
    return {msg, 0, 0, 0, [](MessageTarget& d, UINT, WPARAM w, LPARAM l, LRESULT& r) -> bool {
                return (static_cast<C&>(d).*F)(w, l, r);
            }};
}

// Every message goes on to a part: MessageTarget* Class::F() gives the part
// (null while there is none), whose map routes the message as its own. A
// message that the part leaves goes on to the next entries.
template <auto F>
MessageEntry Chain() {
    using C = typename detail::MemberOf<decltype(F)>::type;
    return {kEveryMessage, 0, 0, 0, [](MessageTarget& d, UINT msg, WPARAM w, LPARAM l, LRESULT& r) -> bool {
                MessageTarget* part = (static_cast<C&>(d).*F)();
                return part && RouteMessage(*part, msg, w, l, r);
            }};
}

class Dialog : public MessageTarget {
public:
    explicit Dialog(UINT templateId);
    ~Dialog() override;

    // Runs the dialog modally over `owner` (may be null); returns the value
    // given to EndDialog, or -1 when the window could not be created.
    INT_PTR DoModal(HWND owner = nullptr);
    // Creates the dialog modelessly from `templateId` (0: the constructor's)
    // as a child of `parent` (a page) or as a top-level window.
    bool Create(HWND parent, UINT templateId = 0);
    // Creates the dialog modelessly as a top-level window owned by `owner`,
    // whose keyboard works as a dialog's (Tab, Enter, Esc, arrows,
    // mnemonics) also while the owner runs modally: the modal loops of the
    // thread (a modal dialog, a message box) hand the dialog's keys to it
    // through the thread's message filter. Ends, like any modeless dialog,
    // with EndDialog or DestroyWindow.
    bool CreateModeless(HWND owner, UINT templateId = 0);
    // Ends a modal dialog with `result`; destroys a modeless one.
    void EndDialog(INT_PTR result);
    void DestroyWindow();

    HWND hwnd() const { return hwnd_.load(); }
    UINT TemplateId() const { return templateId_; }

    // Data exchange: true moves control contents into the data values
    // (stops at the first field that fails, after the user was told), false
    // moves the values into the controls. Returns false when a field failed.
    bool UpdateData(bool saveAndValidate = true);

    // Runs `fn` on the window's thread and returns when it has run. Called on
    // that thread it runs at once; from another thread it is a synchronous
    // call of the thread's facility (a sent message), so calls from one
    // thread keep their order. Does nothing once the window is gone. The
    // window's thread must not block waiting for the calling thread unless
    // it serves sent messages meanwhile.
    void RunOnUiThread(const std::function<void()>& fn);
    bool OnUiThread() const;

    // Control helpers (window's thread, or through RunOnUiThread).
    HWND Item(int id) const;
    void SetItemText(int id, const std::wstring& text) const;
    std::wstring ItemText(int id) const;
    void EnableItem(int id, bool enable) const;
    void ShowItem(int id, bool show) const;
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked) const;

    // Message box owned by this dialog, captioned with the application title.
    int MessageBox(const std::wstring& text, UINT type = MB_OK) const;

    const MessageMap* GetMessageMap() const override;

protected:
    // WM_INITDIALOG: the framework's initialisation moves the data values into
    // the controls. Return TRUE for the default focus. The application's
    // texts of the template are in place before it runs (App::DialogTextsOf).
    virtual BOOL OnInitDialog();
    // Lists the control/value pairs of the data exchange, in exchange order.
    virtual void DoDataExchange(DataExchange&) {}
    // Enter (IDOK): data exchange from the controls; ends with IDOK when it
    // succeeded. Escape or the close box (IDCANCEL): ends with IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();
    // The window is being destroyed (WM_DESTROY).
    virtual void OnDestroy() {}

private:
    static INT_PTR CALLBACK EntryProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnOkCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }

    UINT templateId_;
    UINT shownTemplate_ = 0;  // the template the window was made from
    // Read by other threads (RunOnUiThread); written by the window's thread.
    std::atomic<HWND> hwnd_{nullptr};
    // The facility of the window's thread, taken when the window is created.
    std::atomic<platform::UiThread*> ui_{nullptr};
    bool modal_ = false;
    bool keyboardShared_ = false;  // CreateModeless: keys reach it through the message filter
};

// The data exchange of one UpdateData call. After the first field that
// fails, every further field is left alone.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate) : dialog_(dialog), save_(saveAndValidate) {}
    bool Saving() const { return save_; }
    bool Failed() const { return failed_; }

    // Text field; the value holds bytes of the ANSI code page.
    void Text(int id, std::string& value);
    // Text field, Unicode value.
    void Text(int id, std::wstring& value);
    // Unsigned decimal number field. A text that is not one shows the
    // framework's number prompt (exclamation icon, application title),
    // puts the focus into the field and fails the exchange; the value keeps
    // its contents.
    void Number(int id, uint32_t& value);

private:
    void Fail(int id);
    Dialog& dialog_;
    bool save_;
    bool failed_ = false;
};

}  // namespace dlgkit
