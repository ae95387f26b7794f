// The adapter selector (see adapter_selector_win.h).
#include "modcfg/ui/adapter_selector_win.h"

#include <vector>

#include "dlgkit/controls.h"
#include "modcfg/resources/resource.h"
#include "platform/adapters_win.h"
#include "platform/codepage_win.h"

AdapterSelector::AdapterSelector(modcfg::DialogHost& dialog, modcfg::ConfigExchange& exchange)
    : dialog_(dialog), exchange_(exchange) {}

LocalAdapter AdapterSelector::Chosen() const {
    std::lock_guard<std::mutex> g(lock_);
    return chosen_;
}

void AdapterSelector::Choose(const LocalAdapter& adapter) {
    std::lock_guard<std::mutex> g(lock_);
    chosen_ = adapter;
}

bool AdapterSelector::List(int wanted, bool fill) {
    std::vector<platform::AdapterInfo> adapters;
    if (!platform::ListAdapters(adapters)) return false;

    dlgkit::ComboBox selector(dialog_.Item(IDC_ADAPTER));
    int number = 1;
    for (const platform::AdapterInfo& a : adapters) {
        if (fill)
            selector.AddString(
                platform::BytesToWide(platform::NumberedAdapterEntry(number, a.description, platform::AcpLeadBytes())));
        if (number == wanted + 1) Choose(MakeLocalAdapter(a.address.c_str(), a.mac, a.macLength));
        ++number;
    }
    if (fill) selector.SetCurSel(0);
    return true;
}

void AdapterSelector::OnChange() {
    dlgkit::ComboBox selector(dialog_.Item(IDC_ADAPTER));
    if (selector.Count() <= 0) return;
    exchange_.CloseSocketIfOpen();
    Choose(LocalAdapter{});
    List(selector.CurSel(), false);
}

void AdapterSelector::OnRefresh() {
    dlgkit::ComboBox(dialog_.Item(IDC_ADAPTER)).ResetContent();
    List(0, true);
}
