// The main dialog's controls behind the roles the exchange engine names
// (ExchangeControl): the one place where those roles meet resource IDs.
#pragma once

#include "modcfg/resources/resource.h"
#include "modcfg/wire/exchange_engine.h"

namespace modcfg {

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
