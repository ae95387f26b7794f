// Applies the window layout (see layout_win.h).
#include "linkbench/shell/layout_win.h"

// Must run before the first Apply. The factors then stay fixed, so a larger window gains units
// instead of larger spacing.
void WindowLayout::Measure(HWND wnd) {
    RECT rc;
    GetClientRect(wnd, &rc);
    scale_ = MeasureLayoutScale(rc.right - rc.left, rc.bottom - rc.top);
}

void WindowLayout::Apply(HWND wnd) {
    RECT rc;
    GetClientRect(wnd, &rc);
    const std::vector<Placement> places = ComputeLayout(scale_, rc.right - rc.left, rc.bottom - rc.top);
    HDWP batch = BeginDeferWindowPos(static_cast<int>(places.size()));
    for (const Placement& p : places) {
        HWND ctl = GetDlgItem(wnd, p.id);
        if (!ctl) continue;
        // Negative sizes (tiny windows at large factors) are applied as zero.
        const int w = p.w < 0 ? 0 : p.w;
        const int h = p.h < 0 ? 0 : p.h;
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (p.resize ? 0 : SWP_NOSIZE);
        // The returned handle may differ from the one passed in and must replace it. Once it is
        // null, whether from here or from BeginDeferWindowPos, this control and those after it are
        // placed one by one.
        if (batch) batch = DeferWindowPos(batch, ctl, nullptr, p.x, p.y, w, h, flags);
        if (!batch) SetWindowPos(ctl, nullptr, p.x, p.y, w, h, flags);
    }
    if (batch) EndDeferWindowPos(batch);
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}
