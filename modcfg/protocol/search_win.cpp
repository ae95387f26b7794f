// Device search: starter, rows of the module list, MAC of a row.
#include "modcfg/protocol/search_win.h"

#include <commctrl.h>

namespace modcfg {

// Passes each new row to the user-interface thread, where it is appended to
// the list in the order heard. The worker never waits for the list.
class ModuleSearch::RowPoster : public ModuleListSink {
 public:
  RowPoster(ConfigExchange& exchange, HWND list) : exchange_(exchange), list_(list) {}
  void AppendModuleRow(const ModuleRow& row) override {
    const HWND list = list_;
    exchange_.PostToUi([list, row] { AppendModuleListRow(list, row); });
  }

 private:
  ConfigExchange& exchange_;
  HWND list_;
};

ModuleSearch::ModuleSearch(ConfigExchange& exchange) : exchange_(exchange) {}

bool ModuleSearch::Start(HWND dialog, ExchangeHost& host, const std::string& adapterAddress,
                         const MacAddress& adapterMac, bool chinese) {
  if (exchange_.Busy()) return false;
  host.ShowExchangeStatus({});
  const HWND list = GetDlgItem(dialog, search_ids::kModuleList);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  EnableWindow(GetDlgItem(dialog, search_ids::kSearchButton), FALSE);
  EnableWindow(GetDlgItem(dialog, search_ids::kAdapterSelector), FALSE);
  if (!exchange_.OpenSocket(adapterAddress, adapterMac)) {
    EnableWindow(GetDlgItem(dialog, search_ids::kSearchButton), TRUE);
    EnableWindow(GetDlgItem(dialog, search_ids::kAdapterSelector), TRUE);
    return false;
  }
  host.ShowExchangeStatus(SearchingText(chinese));
  // A fresh handler per search: the previous search's worker has ended
  // (not busy), and its rows are gone with the list.
  poster_ = std::make_shared<RowPoster>(exchange_, list);
  auto poster = poster_;
  handler_ = std::shared_ptr<SearchHandler>(new SearchHandler(*poster), [poster](SearchHandler* h) { delete h; });
  return exchange_.Start(BuildSearchRequest(), handler_, search_ids::kSearchButton, chinese);
}

void AppendModuleListRow(HWND list, const ModuleRow& row) {
  const int at = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::wstring texts[4] = {WideFromAnsi(row.name), WideFromUtf8(row.ip), WideFromUtf8(row.mac),
                           WideFromUtf8(row.version)};
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = at;
  item.iSubItem = 0;
  item.pszText = &texts[0][0];
  if (texts[0].empty()) item.pszText = const_cast<wchar_t*>(L"");
  const int index = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (index < 0) return;
  for (int col = 1; col < 4; ++col) {
    LVITEMW sub{};
    sub.iSubItem = col;
    sub.pszText = texts[col].empty() ? const_cast<wchar_t*>(L"") : &texts[col][0];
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
  const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                              reinterpret_cast<LPARAM>(&item)));
  std::string out;
  for (int i = 0; i < n && i < 19 && text[i] != 0; ++i) out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
  return out;
}

MacAddress ModuleListMac(HWND list, int row) { return ParseMacText(ModuleListMacText(list, row)); }

int ModuleListSelectedRow(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

}  // namespace modcfg
