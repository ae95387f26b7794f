// The provisioning loop of `provision`: modules arrive on the line at their
// factory address; each gets the line's template, the next free address of
// the pool and a name, is verified, and is logged once per outcome.
//
// Every search interval the loop broadcasts a search. A round (the replies
// to one search) closes when the replies have stopped for a moment (500 ms,
// the window's receive wait, or half the interval when that is shorter); the
// addresses its modules answered at are the latest search's. Each module
// that answers and is not done is read first:
//   - it already holds the template (its own identity, MAC, address and name
//     aside) with an address of the pool that no other module was given: it
//     is logged "already" and never rewritten;
//   - otherwise, once the round it answered in has closed, it is given an
//     address (the one an earlier attempt gave it, else the lowest free one:
//     in the pool, not answered at in the latest search, not in the log, not
//     given to a module in flight) and the name of the next running number,
//     and is written with SetAll, waited out over its restart and verified by
//     reading it back, as `apply` does.
// At most `jobs` exchanges are in flight at once; a module waiting out its
// restart holds none. A module that fails is logged with the reason and tried
// again when it answers a later round, at most `retries` more times. The
// loop ends when `count` modules are done, when the pool has no address for
// a module (exhausted), or when it is interrupted: then no search and no
// module starts any more, exchanges in flight finish or time out, modules
// already written are waited out and verified; a second interrupt abandons
// them (logged as failed).
//
// Platform-free core; runs on one thread over an Exchanger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modcfg/record/device_config.h"
#include "modcfgctl/exchanger.h"
#include "modcfgctl/provision_rules.h"
#include "modcfgctl/text_codec.h"

namespace modcfgctl {

struct ProvisionOptions {
    modcfg::DeviceConfig templ;
    AddressPool pool;
    std::optional<NamePattern> names;  // none: every module keeps the template's name
    int intervalMs = 2000;
    std::size_t count = 0;  // modules to finish; 0: until interrupted
    std::size_t jobs = 8;
    int retries = 2;
    modcfg::MacAddress pcMac{};
};

// One outcome of one module: one log line and one output line.
struct ProvisionOutcome {
    modcfg::MacAddress mac{};
    bool hasAddress = false;
    std::uint32_t address = 0;
    std::string name;  // in the code page: as written, or as the module holds it
    ProvisionResult result = ProvisionResult::Failed;
    std::string detail;
    int attempt = 1;           // this module's attempts in this run, this one included
    std::uint64_t number = 0;  // its running number, 0 when it has none
};

// The command's side of the loop.
class ProvisionEvents {
public:
    virtual ~ProvisionEvents() = default;
    // Logs and prints one outcome. False when the log cannot be written: the
    // loop then stops as if interrupted.
    virtual bool Outcome(const ProvisionOutcome& outcome) = 0;
    // How often the user has interrupted the run so far.
    virtual int Interrupts() = 0;
    // A message about the run (stopping, waiting for modules in flight).
    virtual void Note(const std::string& text) = 0;
};

struct ProvisionSummary {
    enum class Stop { Count, Interrupted, PoolExhausted, LogFailed, SocketError };
    Stop stop = Stop::Interrupted;
    std::string why;                                // PoolExhausted, LogFailed, SocketError: the message
    std::size_t ok = 0, already = 0, failures = 0;  // outcomes of this run
    std::vector<modcfg::MacAddress> leftFailed;     // modules whose last outcome failed
    std::size_t rounds = 0;                         // searches sent
    std::uint64_t freeAddresses = 0;                // of the pool, at the end
};

// Runs the loop until it stops. `history` is what the log held; the loop adds
// its own outcomes to it.
ProvisionSummary RunProvision(Exchanger& exchanger, Clock& clock, const TextCodec& codec,
                              const ProvisionOptions& options, ProvisionHistory& history, ProvisionEvents& events);

// The running number of the first module a run numbers: one past the
// modules the log numbered.
std::uint64_t FirstNumber(const ProvisionHistory& history);

// The settle time of a search round for a search interval.
int RoundSettleMs(int intervalMs);

}  // namespace modcfgctl
