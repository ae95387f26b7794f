// Read-modify-write over many modules (see read_modify_write.h).
#include "modcfgctl/read_modify_write.h"

#include <algorithm>

namespace modcfgctl {

using modcfg::DeviceConfig;
namespace RL = modcfg::RecordLayout;

namespace {

// Carries a batch of module jobs through reading, writing and verifying, each phase as one run of
// the Exchanger. A phase builds its transactions, RunPhase completes them in place, and the
// results are copied into the jobs by position. A job that has an error is left out of later
// phases while the others go on. A socket error ends the run, but only after the finished
// transactions of that phase have been recorded.
std::string FieldList(const std::vector<FieldDifference>& d) {
    std::string out;
    for (const FieldDifference& f : d) out += (out.empty() ? "" : ", ") + f.name;
    return out;
}

// Keeps the first reason; a later failure does not overwrite it.
void Fail(ModuleJob& j, const std::string& why) {
    j.ok = false;
    if (j.error.empty()) j.error = why;
}

// Runs one phase's transactions, at most `jobs` at a time; what stopped the
// run early, or empty.
std::string RunPhase(Exchanger& exchanger, std::vector<Transaction>& phase, std::size_t jobs) {
    std::vector<Transaction*> pointers;
    pointers.reserve(phase.size());
    // The pointers refer to the vector's elements, so phase must not grow or move until Run
    // returns.
    for (Transaction& t : phase) pointers.push_back(&t);
    return exchanger.Run(pointers, jobs);
}

// True when the module's transaction of a phase completed; otherwise the
// module fails with what went wrong `doing` it.
bool Completed(ModuleJob& j, const Transaction& t, const char* doing) {
    if (t.state == Transaction::State::Done) return true;
    Fail(j, std::string(doing) + ": " + t.error);
    return false;
}

}  // namespace

DeviceConfig TargetRecord(const DeviceConfig& moduleRecord, const std::optional<DeviceConfig>& base,
                          const std::vector<FieldValue>& values) {
    DeviceConfig target = base ? *base : moduleRecord;
    if (base) {
        // Both ends are included, so every byte between the two offsets is taken from the module.
        for (std::size_t i = RL::kDeviceType; i <= RL::kSoftwareVersion; ++i) target[i] = moduleRecord[i];
        for (std::size_t i = 0; i < 6; ++i) target[RL::kMac + i] = moduleRecord[RL::kMac + i];
    }
    // Applied last, so a named value wins over the template and over the identity bytes just
    // copied.
    for (const FieldValue& v : values) ApplyValue(target, v);
    return target;
}

std::string RunReadModifyWrite(Exchanger& exchanger, Clock& clock, std::vector<ModuleJob>& jobs,
                               const WriteOptions& options) {
    // Read every module.
    std::vector<Transaction> reads;
    reads.reserve(jobs.size());
    for (const ModuleJob& j : jobs) reads.push_back(MakeGet(j.mac));
    std::string stop = RunPhase(exchanger, reads, options.jobs);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        ModuleJob& j = jobs[k];
        const Transaction& t = reads[k];
        if (!Completed(j, t, "reading the record")) continue;
        j.read = true;
        j.before.ReplaceWhole(t.reply.Data());
        j.target = TargetRecord(j.before, options.base, j.values);
        j.changes = DifferingFields(j.before, j.target);
        const std::string refused = AddressCheckError(j.target);
        if (!refused.empty()) {
            j.refused = true;
            Fail(j, refused + "; nothing written");
        } else if (j.changes.empty() && !options.force) {
            j.unchanged = true;
            j.ok = true;
        }
    }
    if (!stop.empty()) return stop;
    if (options.dryRun) {
        for (ModuleJob& j : jobs)
            if (j.read && j.error.empty()) j.ok = true;
        return {};
    }

    // Write.
    std::vector<Transaction> writes;
    std::vector<ModuleJob*> writing;
    writes.reserve(jobs.size());
    for (ModuleJob& j : jobs) {
        if (!j.read || !j.error.empty() || j.unchanged) continue;
        writes.push_back(MakeSet(options.command, j.mac, options.pcMac, j.target.data()));
        writing.push_back(&j);
    }
    stop = RunPhase(exchanger, writes, options.jobs);
    std::int64_t lockEnd = clock.NowMs();
    std::vector<ModuleJob*> verifying;
    for (std::size_t k = 0; k < writes.size(); ++k) {
        ModuleJob& j = *writing[k];
        const Transaction& t = writes[k];
        if (!Completed(j, t, "writing the record")) continue;
        j.written = true;
        j.setStatus = t.statusText;
        if (t.rebootLock) lockEnd = std::max(lockEnd, t.doneAt + kRebootLockMs);
        if (options.verify)
            verifying.push_back(&j);
        else
            j.ok = true;
    }
    if (!stop.empty() || verifying.empty()) return stop;

    // Every write has had its reboot lock before the first verification read.
    exchanger.Drain(lockEnd);
    std::vector<Transaction> checks;
    checks.reserve(verifying.size());
    for (ModuleJob* j : verifying) {
        Transaction t = MakeGet(j->mac);
        t.waitMs = kVerifyRetryMs;
        t.attempts = kVerifyWindowMs / kVerifyRetryMs;
        checks.push_back(t);
    }
    stop = RunPhase(exchanger, checks, options.jobs);
    for (std::size_t k = 0; k < checks.size(); ++k) {
        ModuleJob& j = *verifying[k];
        const Transaction& t = checks[k];
        if (!Completed(j, t, "verifying")) continue;
        j.after.ReplaceWhole(t.reply.Data());
        j.mismatch = DifferingFields(j.target, j.after);
        if (!j.mismatch.empty()) {
            Fail(j, "verification mismatch in " + FieldList(j.mismatch));
            continue;
        }
        j.verified = true;
        j.ok = true;
    }
    return stop;
}

}  // namespace modcfgctl
