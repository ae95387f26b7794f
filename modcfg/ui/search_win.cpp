// Device search: the Search button, rows of the module list, MAC of a row.
#include "modcfg/ui/search_win.h"

#include <commctrl.h>

#include <memory>
#include <mutex>
#include <vector>

#include "modcfg/resources/resource.h"
#include "platform/codepage_win.h"
#include "platform/ui_text.h"

namespace modcfg {

namespace {

// Rows heard by the worker and not yet in the list. The first row of a batch
// queues one update that appends every row gathered by the time it runs, with
// the list's redrawing suspended: a burst of replies becomes a few batched
// list updates instead of one repaint per row. Rows keep the order heard, and
// every row is in the list before the updates queued after it (the end of the
// search with its closing text).
struct PendingRows {
    std::mutex lock;
    std::vector<ModuleRow> rows;
};

void AppendPending(HWND list, PendingRows& pending) {
    std::vector<ModuleRow> rows;
    {
        std::lock_guard<std::mutex> g(pending.lock);
        rows.swap(pending.rows);
    }
    if (rows.empty()) return;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (const ModuleRow& row : rows) AppendModuleListRow(list, row);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// The search handler with its sink: new rows go to the user-interface thread
// in batches. The worker never waits for the list.
class QueuedSearchHandler : public ResponseHandler, private ModuleListSink {
public:
    QueuedSearchHandler(ConfigExchange& exchange, HWND list)
        : exchange_(exchange), list_(list), pending_(std::make_shared<PendingRows>()), search_(*this) {}
    int Judge(const ConfigPacket& reply, const ConfigPacket& request) override { return search_.Judge(reply, request); }

private:
    void AppendModuleRow(const ModuleRow& row) override {
        bool first;
        {
            std::lock_guard<std::mutex> g(pending_->lock);
            first = pending_->rows.empty();
            pending_->rows.push_back(row);
        }
        if (first) {
            const HWND list = list_;
            std::shared_ptr<PendingRows> pending = pending_;
            exchange_.PostToUi([list, pending] { AppendPending(list, *pending); });
        }
    }
    ConfigExchange& exchange_;
    HWND list_;
    std::shared_ptr<PendingRows> pending_;
    SearchHandler search_;
};

}  // namespace

bool ModuleSearch::Start() {
    if (exchange_.Busy()) return false;
    const LocalAdapter adapter = dialog_.ChosenAdapter();
    const bool chinese = platform::UiChinese();
    dialog_.ShowStatusText({});
    const HWND list = dialog_.Item(IDC_MODULE_LIST);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    dialog_.EnableItem(IDC_SEARCH, false);
    dialog_.EnableItem(IDC_ADAPTER, false);
    if (!exchange_.OpenSocket(adapter.address, adapter.mac)) {
        dialog_.EnableItem(IDC_SEARCH, true);
        dialog_.EnableItem(IDC_ADAPTER, true);
        return false;
    }
    dialog_.ShowStatusText(SearchingText(chinese));
    // A fresh handler per search: the list it fills was just emptied.
    return exchange_.Start(BuildSearchRequest(), std::make_shared<QueuedSearchHandler>(exchange_, list),
                           ExchangeControl::SearchButton, chinese);
}

void AppendModuleListRow(HWND list, const ModuleRow& row) {
    const int at = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::wstring texts[4] = {platform::BytesToWide(row.name), platform::BytesToWide(row.ip, CP_UTF8),
                             platform::BytesToWide(row.mac, CP_UTF8), platform::BytesToWide(row.version, CP_UTF8)};
    wchar_t empty[1] = {0};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.pszText = texts[0].empty() ? empty : &texts[0][0];
    const int index = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (index < 0) return;
    for (int col = 1; col < 4; ++col) {
        LVITEMW sub{};
        sub.iSubItem = col;
        sub.pszText = texts[col].empty() ? empty : &texts[col][0];
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
    }
}

std::string ModuleListMacText(HWND list, int row) {
    if (row < 0) return {};
    wchar_t text[20] = {};  // 19 characters and the terminating zero
    LVITEMW item{};
    item.iSubItem = 2;
    item.pszText = text;
    item.cchTextMax = 20;
    const int n = static_cast<int>(
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
    std::string out;
    // Non-ASCII characters are no hexadecimal digits: any stand-in counts 0.
    for (int i = 0; i < n && i < 19 && text[i] != 0; ++i)
        out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    return out;
}

MacAddress ModuleListMac(HWND list, int row) { return ParseMacText(ModuleListMacText(list, row)); }

int ModuleListSelectedRow(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

}  // namespace modcfg
