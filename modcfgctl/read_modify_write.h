// The read-modify-write of `set` and `apply`: read each module's record,
// start from it (or from a template record), apply the named fields, write
// the result with the chosen set command, and verify it. A module that
// already holds the record to write is neither written nor restarted (it is
// "unchanged" and counts as a success) unless the write is forced.
//
// The phases run over all modules at once, through one Exchanger: every read,
// then every write, then one wait until every write has had its reboot lock
// (5000 ms after each SetAll / SetBasic success), then every verification
// read, retried for up to 15 s and compared byte for byte with what was
// written. A module that fails a phase fails its own row only.
//
// Platform-free core.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "modcfg/record/device_config.h"
#include "modcfg/wire/config_packet.h"
#include "modcfgctl/exchanger.h"
#include "modcfgctl/record_fields.h"

namespace modcfgctl {

struct ModuleJob {
    modcfg::MacAddress mac{};
    std::vector<FieldValue> values;  // the named fields, in the order given

    // Results.
    bool ok = false;
    bool read = false;                      // the module's record was read
    bool written = false;                   // the set was accepted
    bool verified = false;                  // the read-back equals what was written
    bool unchanged = false;                 // the module already held the target record; nothing written
    bool refused = false;                   // the record to write failed the parameter check; no set sent
    std::string error;                      // why the row failed
    modcfg::DeviceConfig before;            // the module's record as read
    modcfg::DeviceConfig target;            // what is (or would be) written
    modcfg::DeviceConfig after;             // the record read back by the verification
    std::vector<FieldDifference> changes;   // before -> target
    std::vector<FieldDifference> mismatch;  // target -> read-back
    std::string setStatus;                  // the window's status text of the set reply
};

struct WriteOptions {
    // Start from this record instead of the module's own. The module's
    // identity bytes and hardware address still come from the module unless a
    // value names them, so a template never copies one module's MAC into
    // another.
    std::optional<modcfg::DeviceConfig> base;
    modcfg::ConfigCommand command = modcfg::ConfigCommand::SetAll;
    bool verify = true;
    bool dryRun = false;
    bool force = false;  // write (and restart) also a module that holds the target record
    std::size_t jobs = 32;
    modcfg::MacAddress pcMac{};
};

// The record written to a module: the base (or the module's record) with the
// module's own identity and MAC, then the values applied.
modcfg::DeviceConfig TargetRecord(const modcfg::DeviceConfig& moduleRecord,
                                  const std::optional<modcfg::DeviceConfig>& base,
                                  const std::vector<FieldValue>& values);

// Runs the phases for every job. Returns a socket error that stopped the
// run, or empty; each job carries its own outcome.
std::string RunReadModifyWrite(Exchanger& exchanger, Clock& clock, std::vector<ModuleJob>& jobs,
                               const WriteOptions& options);

}  // namespace modcfgctl
