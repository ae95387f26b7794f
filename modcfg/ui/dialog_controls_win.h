// Controls of the main dialog that more than one part names: the controls
// behind the roles the exchange engine names (ExchangeControl), the one place
// where those roles meet resource IDs, and the hardware-address boxes.
#pragma once

#include "modcfg/resources/resource.h"
#include "modcfg/wire/exchange_engine.h"

namespace modcfg {

// The basic panel's hardware-address boxes, one byte of the MAC each, in
// record order.
inline constexpr int kMacBoxes[] = {IDC_MAC0, IDC_MAC1, IDC_MAC2, IDC_MAC3, IDC_MAC4, IDC_MAC5};

// The control ID of a role; 0 for none.
inline int DialogControlId(ExchangeControl role) {
    switch (role) {
    case ExchangeControl::AdapterSelector: return IDC_ADAPTER;
    case ExchangeControl::SearchButton: return IDC_SEARCH;
    case ExchangeControl::ModuleList: return IDC_MODULE_LIST;
    case ExchangeControl::ResetButton: return IDC_FACTORY_RESET;
    case ExchangeControl::None: break;
    }
    return 0;
}

}  // namespace modcfg
