// PageTabCtrl (see page_tab_win.h).
#include "modcfg/ui/page_tab_win.h"

bool PageTabCtrl::AddPage(const std::wstring& title, UINT templateId, dlgkit::Dialog* page) {
    if (count_ >= kMaxPages) return false;
    pages_[count_].title = title;
    pages_[count_].templateId = templateId;
    pages_[count_].page = page;
    ++count_;
    return true;
}

dlgkit::Dialog* PageTabCtrl::Page(int index) const {
    return index >= 0 && index < count_ ? pages_[index].page : nullptr;
}

bool PageTabCtrl::CreatePages() {
    bool ok = true;
    for (int i = 0; i < count_; ++i) {
        if (!pages_[i].page || !pages_[i].page->Create(hwnd(), pages_[i].templateId)) ok = false;
        InsertItem(i, pages_[i].title);
    }
    for (int i = 0; i < count_; ++i)
        if (pages_[i].page && pages_[i].page->hwnd()) ShowWindow(pages_[i].page->hwnd(), SW_HIDE);
    LayoutPages();
    return ok;
}

// Every page over the display area: left at the first tab's left edge, top
// just below the first tab, to 2 pixels inside the client area's right and
// bottom edges, at the top of the sibling order. Page 0 is shown.
void PageTabCtrl::LayoutPages() {
    RECT client{}, first{};
    GetClientRect(hwnd(), &client);
    ItemRect(0, first);
    const int left = first.left;
    const int top = first.bottom + 1;
    const int width = client.right - first.left - 2;
    const int height = client.bottom - top - 2;
    for (int i = 0; i < count_; ++i) {
        HWND page = pages_[i].page ? pages_[i].page->hwnd() : nullptr;
        if (!page) continue;
        SetWindowPos(page, HWND_TOP, left, top, width, height,
                     SWP_NOACTIVATE | (i == 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    shown_ = 0;
}

// The tab control handles the click first (it moves focus and selection to
// the tab hit); a tab other than the shown page's then brings its page up.
void PageTabCtrl::OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam) {
    Default(msg, wParam, lParam);
    const int focus = CurFocus();
    if (focus < 0 || focus >= count_ || focus == shown_) return;
    if (HWND old = Page(shown_) ? Page(shown_)->hwnd() : nullptr) ShowWindow(old, SW_HIDE);
    shown_ = focus;
    if (HWND now = Page(shown_) ? Page(shown_)->hwnd() : nullptr) ShowWindow(now, SW_SHOW);
}

LRESULT PageTabCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN) {
        OnLButtonDown(msg, wParam, lParam);
        return 0;
    }
    return Default(msg, wParam, lParam);
}
