// Subclassing a control: a WindowSubclass object sees the messages of the
// window it is installed on before the window's own procedure does (through
// the common controls' SetWindowSubclass), and passes on what it does not
// take with Default. Several may sit on one window, each its own object; the
// one installed last sees a message first. It leaves the window when the
// object goes or when the window is destroyed, whichever comes first.
//
// Threads: the window's thread only.
#pragma once
#include <windows.h>

namespace dlgkit {

class WindowSubclass {
public:
    WindowSubclass() = default;
    virtual ~WindowSubclass();
    WindowSubclass(const WindowSubclass&) = delete;
    WindowSubclass& operator=(const WindowSubclass&) = delete;

    // Installs the object on `wnd` (one window at a time: a second Install
    // leaves the first window). False when the system refused.
    bool Install(HWND wnd);
    // Leaves the window; nothing when not installed.
    void Remove();
    // The window it is installed on, or null.
    HWND SubclassedWindow() const { return subclassed_; }

protected:
    // Every message of the window but WM_NCDESTROY (which the helper answers
    // itself by leaving the window). The default passes the message on.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The handling of the message by the subclasses below this one and the
    // window's own procedure.
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK Procedure(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data);
    HWND subclassed_ = nullptr;
};

}  // namespace dlgkit
