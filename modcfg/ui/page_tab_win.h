// PageTabCtrl: a tab control holding up to 16 child dialog pages, each with
// a title, a dialog template identifier and the page dialog. The pages are
// created as children of the tab control and laid out over its display
// area; only a mouse click on a tab switches the page shown.
//
// Threads: UI thread only.
#pragma once
#include <windows.h>

#include <string>

#include "dlgkit/controls.h"
#include "dlgkit/dialog.h"

class PageTabCtrl : public dlgkit::TabCtrl {
public:
    static constexpr int kMaxPages = 16;

    // Stores the page at the next index; false when 16 pages are held.
    bool AddPage(const std::wstring& title, UINT templateId, dlgkit::Dialog* page);
    // Creates every page from its template as a child of the tab control
    // (which must be attached) and inserts its tab at the same index, then
    // hides the pages and lays them out. False when a page could not be created.
    bool CreatePages();

    int PageCount() const { return count_; }
    int ShownPage() const { return shown_; }
    dlgkit::Dialog* Page(int index) const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void LayoutPages();
    void OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam);

    struct Entry {
        std::wstring title;
        UINT templateId = 0;
        dlgkit::Dialog* page = nullptr;
    };
    Entry pages_[kMaxPages];
    int count_ = 0;
    int shown_ = 0;
};
