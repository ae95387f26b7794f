// What the module commands need from the dialog that owns them, beyond its
// window and its record panel: the status line and the chosen local adapter.
#pragma once
#include <string>

#include "modcfg/ui/status_line_win.h"
#include "modcfg/wire/config_packet.h"

namespace modcfg {

// The local adapter an exchange runs on: its IPv4 address text (empty when
// none is chosen) and its hardware address.
struct AdapterChoice {
    std::string address;
    MacAddress mac{};
};

class CommandHost : public StatusLine {
public:
    // The adapter chosen now. Callable from any thread: a set reply is
    // compared on the worker with the adapter of that moment.
    virtual AdapterChoice ChosenAdapter() const = 0;
};

}  // namespace modcfg
