// AdapterSelector: the adapter selector of the main dialog (IDC_ADAPTER, its
// refresh button IDC_ADAPTER_REFRESH) and the chosen LocalAdapter. Listing
// walks the system's adapter list; a change of choice closes the exchange's
// open socket, which was bound to the adapter chosen before.
//
// Threads: UI thread, except Chosen, which any thread may call (a set reply
// is compared on the exchange's worker with the adapter of that moment).
#pragma once
#include <mutex>

#include "modcfg/ui/adapter_entry.h"
#include "modcfg/ui/dialog_host_win.h"
#include "modcfg/ui/exchange_win.h"

class AdapterSelector {
public:
    AdapterSelector(modcfg::DialogHost& dialog, modcfg::ConfigExchange& exchange);
    AdapterSelector(const AdapterSelector&) = delete;
    AdapterSelector& operator=(const AdapterSelector&) = delete;

    LocalAdapter Chosen() const;
    void Choose(const LocalAdapter& adapter);
    // Walks the system's adapter list; when `fill`, adds one selector entry
    // per adapter and selects the first; makes the adapter at position
    // `wanted` (from 0) the LocalAdapter. False when the list cannot be had.
    bool List(int wanted, bool fill);

    void OnChange();   // IDC_ADAPTER selection change
    void OnRefresh();  // IDC_ADAPTER_REFRESH

private:
    modcfg::DialogHost& dialog_;
    modcfg::ConfigExchange& exchange_;
    mutable std::mutex lock_;  // guards chosen_
    LocalAdapter chosen_;
};
