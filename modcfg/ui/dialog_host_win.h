// DialogHost: the main dialog as its parts see it. Every part (the adapter
// selector, the exchange, the search, the commands, the record panel, the
// .cfg file commands) is handed the dialog once, as this type: its controls
// through the framework's Dialog, and what a part needs of the dialog beyond
// its controls: the status line (texts in UTF-8, the encoding of every text
// of the cores), the chosen local adapter, and the controls that an exchange
// names by their role.
//
// Threads: the controls belong to the UI thread (other threads reach them
// through RunOnUiThread); ShowStatusText and ChosenAdapter may be called from
// any thread, EnableControl on the UI thread only.
#pragma once
#include <string>

#include "dlgkit/dialog.h"
#include "modcfg/ui/adapter_entry.h"
#include "modcfg/wire/exchange_engine.h"

namespace modcfg {

class DialogHost : public dlgkit::Dialog {
public:
    using dlgkit::Dialog::Dialog;

    // Shows `utf8` on the status line after its language prefix; an empty
    // text leaves the prefix alone. A call from a worker is shown before it
    // returns, so calls keep their order.
    virtual void ShowStatusText(const std::string& utf8) = 0;
    // The local adapter chosen now (an empty address when none is). A set
    // reply is compared on the worker with the adapter of that moment.
    virtual LocalAdapter ChosenAdapter() const = 0;
    // Enables the dialog's control of `role` (none for ExchangeControl::None).
    virtual void EnableControl(ExchangeControl role) = 0;
};

}  // namespace modcfg
