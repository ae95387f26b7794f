// Applies the window layout: measures the client area and moves the controls
// in one DeferWindowPos batch, then repaints the whole window.
#include "linkbench/shell/layout.h"
#include "linkbench/shell/mainwnd_win.h"

namespace {
LayoutScale g_scale;  // measured once at start (window's thread only)
}

void MeasureLayoutScale(HWND wnd) {
    RECT rc;
    GetClientRect(wnd, &rc);
    g_scale = MeasureLayoutScale(rc.right - rc.left, rc.bottom - rc.top);
}

void LayoutWindow(HWND wnd) {
    RECT rc;
    GetClientRect(wnd, &rc);
    const std::vector<Placement> places = ComputeLayout(g_scale, rc.right - rc.left, rc.bottom - rc.top);
    HDWP batch = BeginDeferWindowPos(static_cast<int>(places.size()));
    for (const Placement& p : places) {
        HWND ctl = GetDlgItem(wnd, p.id);
        if (!ctl) continue;
        // Negative sizes (tiny windows at large factors) are applied as zero.
        const int w = p.w < 0 ? 0 : p.w;
        const int h = p.h < 0 ? 0 : p.h;
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (p.resize ? 0 : SWP_NOSIZE);
        if (batch) batch = DeferWindowPos(batch, ctl, nullptr, p.x, p.y, w, h, flags);
        if (!batch) SetWindowPos(ctl, nullptr, p.x, p.y, w, h, flags);
    }
    if (batch) EndDeferWindowPos(batch);
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}
