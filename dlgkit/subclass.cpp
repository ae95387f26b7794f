// Subclassing a control (see subclass.h).
#include "dlgkit/subclass.h"

#include <commctrl.h>

#include "platform/trace_win.h"

namespace dlgkit {

WindowSubclass::~WindowSubclass() { Remove(); }

bool WindowSubclass::Install(HWND wnd) {
    Remove();
    if (!wnd) return false;
    // The object's address tells its subclass apart from the others on the window.
    if (!SetWindowSubclass(wnd, Procedure, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this)))
        return false;
    subclassed_ = wnd;
    return true;
}

void WindowSubclass::Remove() {
    if (!subclassed_) return;
    if (IsWindow(subclassed_)) RemoveWindowSubclass(subclassed_, Procedure, reinterpret_cast<UINT_PTR>(this));
    subclassed_ = nullptr;
}

LRESULT WindowSubclass::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) { return Default(msg, wParam, lParam); }

LRESULT WindowSubclass::Default(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(subclassed_, msg, wParam, lParam);
}

LRESULT CALLBACK WindowSubclass::Procedure(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<WindowSubclass*>(data);
    if (msg == WM_NCDESTROY) {
        self->Remove();
        return DefSubclassProc(wnd, msg, wParam, lParam);
    }
    try {
        return self->WindowProc(msg, wParam, lParam);
    } catch (...) {
        // Nothing may cross into the system's message code.
        platform::TraceCaught("subclassed control");
        return 0;
    }
}

}  // namespace dlgkit
