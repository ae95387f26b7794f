// The adapter selector (see adapter_selector_win.h).
#include "modcfg/app/adapter_selector_win.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include <memory>

#include "dlgkit/controls.h"
#include "dlgkit/text.h"
#include "modcfg/resources/resource.h"

namespace {
// The first request is sized for one adapter record.
const ULONG kFirstBufferSize = 640;
}  // namespace

// Fills the adapter selector and keeps the adapter picked from it. Refresh and selection change
// both go through List, which walks the system's adapters anew and stores the match through
// Choose. Choose and Chosen take the same lock, so a reader on another thread gets a whole copy.
AdapterSelector::AdapterSelector(dlgkit::Dialog& dialog, modcfg::ConfigExchange& exchange)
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
    ULONG size = kFirstBufferSize;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    if (GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()), &size) == ERROR_BUFFER_OVERFLOW)
        buffer.reset(new unsigned char[size]);
    if (GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()), &size) != NO_ERROR) return false;

    dlgkit::ComboBox selector(dialog_.Item(IDC_ADAPTER));
    const auto isLead = [](unsigned char b) { return IsDBCSLeadByte(b) != FALSE; };
    int number = 1;
    for (auto* a = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()); a; a = a->Next, ++number) {
        if (fill) selector.AddString(dlgkit::AnsiToWide(AdapterEntryText(number, a->Description, isLead)));
        if (number == wanted + 1)
            Choose(MakeLocalAdapter(a->IpAddressList.IpAddress.String, a->Address, a->AddressLength));
    }
    if (fill) selector.SetCurSel(0);
    return true;
}

void AdapterSelector::OnChange() {
    dlgkit::ComboBox selector(dialog_.Item(IDC_ADAPTER));
    if (selector.Count() <= 0) return;
    exchange_.CloseSocketIfOpen();
    // Cleared first, so a failed listing or a position past the end of a shortened list leaves an
    // empty adapter, not the earlier one.
    Choose(LocalAdapter{});
    List(selector.CurSel(), false);
}

void AdapterSelector::OnRefresh() {
    dlgkit::ComboBox(dialog_.Item(IDC_ADAPTER)).ResetContent();
    List(0, true);
}
