// The provisioning loop (see provisioner.h).
#include "modcfgctl/provisioner.h"

#include <algorithm>
#include <deque>
#include <list>
#include <map>
#include <set>

#include "modcfgctl/read_modify_write.h"
#include "modcfgctl/record_fields.h"

namespace modcfgctl {

using modcfg::DeviceConfig;
using modcfg::MacAddress;
namespace RL = modcfg::RecordLayout;

std::uint64_t FirstNumber(const ProvisionHistory& history) { return history.numbered.size() + 1; }

int RoundSettleMs(int intervalMs) { return std::min(modcfg::exchange::kReceiveTimeoutMs, intervalMs / 2); }

namespace {

// How long the loop waits at most before it looks at the interrupts again.
constexpr int kLoopTurnMs = 250;

struct Job {
    enum class Step { Read, Assign, Write, Restart, Verify };
    MacAddress mac{};
    Step step = Step::Read;
    Transaction t;
    std::uint64_t round = 0;  // the round the module answered in
    std::string heardAt;      // the address it answered at
    DeviceConfig before, target;
    bool assigned = false;
    std::uint32_t address = 0;
    std::string nameBytes, nameUtf8;
    std::uint64_t number = 0;
    std::int64_t restartEnd = 0;
    int attempt = 1;
};

struct Heard {
    MacAddress mac{};
    std::string address;
    std::uint64_t round = 0;
};

std::string FieldList(const std::vector<FieldDifference>& d) {
    std::string out;
    for (const FieldDifference& f : d) out += (out.empty() ? "" : ", ") + f.name;
    return out;
}

class Loop : public SearchListener {
public:
    Loop(Exchanger& ex, Clock& clock, const TextCodec& codec, const ProvisionOptions& o, ProvisionHistory& h,
         ProvisionEvents& events)
        : ex_(ex), clock_(clock), codec_(codec), o_(o), history_(h), events_(events), nextNumber_(FirstNumber(h)) {}

    ProvisionSummary Run();
    void SearchReplied(const modcfg::SearchReply& reply) override;

private:
    void Search(std::int64_t now);
    void Advance(Job& job, std::int64_t now, bool* finished);
    bool AlreadyProvisioned(const Job& job) const;
    bool Assign(Job& job);
    std::optional<std::uint32_t> FreeAddress(const Job& job);
    void StartVerify(Job& job);
    void Finish(Job& job, ProvisionResult result, const std::string& detail);
    void StartJobs();
    void Stop(ProvisionSummary::Stop why, const std::string& message);
    void PruneUnsent();
    void Abandon(const std::string& detail);
    void Release(Job& job);
    bool AddressTaken(std::uint32_t a, const MacAddress& mac, bool ownAllowed) const;

    Exchanger& ex_;
    Clock& clock_;
    const TextCodec& codec_;
    const ProvisionOptions& o_;
    ProvisionHistory& history_;
    ProvisionEvents& events_;

    std::list<Job> jobs_;  // modules being provisioned (stable addresses: the exchanger holds their transactions)
    std::deque<Heard> queue_;
    std::set<MacAddress> busy_;  // in queue_ or jobs_
    std::map<MacAddress, int> failures_;
    std::map<MacAddress, std::uint64_t> failedRound_;
    std::set<MacAddress> lastFailed_;
    std::map<MacAddress, std::uint64_t> numbers_;  // running numbers given in this run
    std::set<std::uint32_t> inFlight_;             // addresses given to modules in flight

    std::uint64_t round_ = 0, closedRound_ = 0;
    bool roundOpen_ = false;
    std::int64_t roundQuietAt_ = 0;
    std::map<std::uint32_t, MacAddress> collecting_, latest_;
    std::uint32_t scanFrom_ = 0;  // below it every pool address is in the log

    std::uint64_t nextNumber_;
    std::size_t done_ = 0;
    bool stopping_ = false;
    bool logFailed_ = false;
    int interruptsSeen_ = 0;
    ProvisionSummary summary_;
};

void Loop::SearchReplied(const modcfg::SearchReply& reply) {
    if (round_ == 0) return;
    modcfg::Ipv4Bytes ip{};
    ParseDottedAddress(reply.ipText, &ip);
    const std::uint32_t address = AddressValue(ip.data());
    if (roundOpen_) {
        collecting_[address] = reply.mac;
        roundQuietAt_ = clock_.NowMs() + RoundSettleMs(o_.intervalMs);
    } else {
        latest_[address] = reply.mac;  // a late reply of the latest search
    }
    if (stopping_ || history_.done.count(reply.mac) || busy_.count(reply.mac)) return;
    const auto failed = failures_.find(reply.mac);
    if (failed != failures_.end()) {
        if (failed->second > o_.retries || failedRound_[reply.mac] >= round_) return;
    }
    queue_.push_back({reply.mac, reply.ipText, round_});
    busy_.insert(reply.mac);
}

void Loop::Search(std::int64_t now) {
    const std::string error = ex_.Send(modcfg::BuildSearchRequest());
    if (!error.empty()) {
        Stop(ProvisionSummary::Stop::SocketError, error);
        return;
    }
    ++round_;
    ++summary_.rounds;
    roundOpen_ = true;
    collecting_.clear();
    roundQuietAt_ = now + RoundSettleMs(o_.intervalMs);
}

bool Loop::AddressTaken(std::uint32_t a, const MacAddress& mac, bool ownAllowed) const {
    for (const auto* answered : {&latest_, &collecting_}) {
        const auto it = answered->find(a);
        if (it != answered->end() && !(ownAllowed && it->second == mac)) return true;
    }
    const auto logged = history_.addresses.find(a);
    if (logged != history_.addresses.end() && !(ownAllowed && logged->second == mac)) return true;
    return inFlight_.count(a) != 0;
}

bool Loop::AlreadyProvisioned(const Job& job) const {
    const std::uint32_t address = AddressValue(job.before.data() + RL::kIpAddress);
    if (!o_.pool.Contains(address)) return false;
    // No other module was given that address, in the log or in flight.
    const auto logged = history_.addresses.find(address);
    if ((logged != history_.addresses.end() && logged->second != job.mac) || inFlight_.count(address)) return false;
    DeviceConfig expected = TargetRecord(job.before, o_.templ, {});
    std::copy_n(job.before.data() + RL::kIpAddress, 4, expected.data() + RL::kIpAddress);
    std::copy_n(job.before.data() + RL::kDeviceName, RL::kDeviceNameWidth, expected.data() + RL::kDeviceName);
    return expected.Bytes() == job.before.Bytes();
}

std::optional<std::uint32_t> Loop::FreeAddress(const Job& job) {
    const auto earlier = history_.assigned.find(job.mac);
    if (earlier != history_.assigned.end() && o_.pool.Contains(earlier->second.address) &&
        !AddressTaken(earlier->second.address, job.mac, true))
        return earlier->second.address;
    if (scanFrom_ < o_.pool.first) scanFrom_ = o_.pool.first;
    while (scanFrom_ < o_.pool.last && history_.addresses.count(scanFrom_)) ++scanFrom_;
    for (std::uint64_t a = scanFrom_; a <= o_.pool.last; ++a) {
        const auto address = static_cast<std::uint32_t>(a);
        if (!AddressTaken(address, job.mac, false)) return address;
    }
    return std::nullopt;
}

bool Loop::Assign(Job& job) {
    const std::optional<std::uint32_t> address = FreeAddress(job);
    if (!address) {
        Stop(ProvisionSummary::Stop::PoolExhausted,
             "the pool " + AddressText(o_.pool.first) + "-" + AddressText(o_.pool.last) +
                 " is exhausted: no free address for " + modcfg::FormatMac(job.mac));
        return false;
    }
    job.assigned = true;
    job.address = *address;
    inFlight_.insert(job.address);
    job.target = TargetRecord(job.before, o_.templ, {});
    StoreAddress(job.target.data() + RL::kIpAddress, job.address);
    if (o_.names) {
        const auto earlier = history_.assigned.find(job.mac);
        const auto number = numbers_.find(job.mac);
        if (earlier != history_.assigned.end() && !earlier->second.name.empty() &&
            codec_.Encode(earlier->second.name, &job.nameBytes) && job.nameBytes.size() < RL::kDeviceNameWidth) {
            job.nameUtf8 = earlier->second.name;
            job.number = number != numbers_.end() ? number->second : 0;
        } else {
            job.number = nextNumber_++;
            numbers_[job.mac] = job.number;
            job.nameUtf8 = o_.names->Format(job.number, job.mac);
            // The pattern was checked against the code page before the run.
            codec_.Encode(job.nameUtf8, &job.nameBytes);
        }
        modcfg::WriteFieldText(job.target.data() + RL::kDeviceName, RL::kDeviceNameWidth, job.nameBytes);
    } else {
        job.nameBytes = modcfg::BoundedFieldText(job.target.data() + RL::kDeviceName, RL::kDeviceNameWidth);
        std::string utf8;
        if (codec_.Decode(job.nameBytes, &utf8)) job.nameUtf8 = utf8;
    }
    job.t = MakeSet(modcfg::ConfigCommand::SetAll, job.mac, o_.pcMac, job.target.data());
    job.step = Job::Step::Write;
    return true;
}

void Loop::StartVerify(Job& job) {
    job.t = MakeGet(job.mac);
    job.t.waitMs = kVerifyRetryMs;
    job.t.attempts = kVerifyWindowMs / kVerifyRetryMs;
    job.step = Job::Step::Verify;
}

void Loop::Release(Job& job) {
    if (job.assigned) inFlight_.erase(job.address);
    busy_.erase(job.mac);
}

void Loop::Finish(Job& job, ProvisionResult result, const std::string& detail) {
    ProvisionOutcome out;
    out.mac = job.mac;
    out.result = result;
    out.detail = detail;
    out.attempt = job.attempt;
    out.number = job.number;
    if (result == ProvisionResult::Already) {
        out.hasAddress = true;
        out.address = AddressValue(job.before.data() + RL::kIpAddress);
        out.name = modcfg::BoundedFieldText(job.before.data() + RL::kDeviceName, RL::kDeviceNameWidth);
    } else if (job.assigned) {
        out.hasAddress = true;
        out.address = job.address;
        out.name = job.nameBytes;
    }
    Release(job);
    RecordOutcome(history_, job.mac, out.address, out.hasAddress, job.nameUtf8, result);
    if (result == ProvisionResult::Failed) {
        ++summary_.failures;
        ++failures_[job.mac];
        failedRound_[job.mac] = round_;
        lastFailed_.insert(job.mac);
    } else {
        (result == ProvisionResult::Ok ? summary_.ok : summary_.already)++;
        ++done_;
        lastFailed_.erase(job.mac);
        failures_.erase(job.mac);
        failedRound_.erase(job.mac);
        numbers_.erase(job.mac);
    }
    if (!events_.Outcome(out) && !logFailed_) {
        logFailed_ = true;
        Stop(ProvisionSummary::Stop::LogFailed, "the log cannot be written: stopping");
    }
}

void Loop::Advance(Job& job, std::int64_t now, bool* finished) {
    *finished = false;
    const auto failed = [&](const char* doing) {
        Finish(job, ProvisionResult::Failed, std::string(doing) + ": " + job.t.error);
        *finished = true;
    };
    switch (job.step) {
    case Job::Step::Read:
        if (job.t.state == Transaction::State::Failed) {
            // It has no address of the pool yet: say where it answered.
            job.t.error += " (it answered the search at " + job.heardAt + ")";
            return failed("reading the record");
        }
        if (job.t.state != Transaction::State::Done) return;
        if (stopping_) {  // read after the stop: nothing more is started
            Release(job);
            *finished = true;
            return;
        }
        job.before.ReplaceWhole(job.t.reply.Data());
        if (AlreadyProvisioned(job)) {
            Finish(job, ProvisionResult::Already, "holds the template at an address of the pool; not rewritten");
            *finished = true;
            return;
        }
        job.step = Job::Step::Assign;
        [[fallthrough]];
    case Job::Step::Assign:
        if (stopping_) {
            Release(job);
            *finished = true;
            return;
        }
        if (closedRound_ < job.round) return;  // the round it answered in still collects addresses
        if (!Assign(job)) {
            Release(job);
            *finished = true;
        }
        return;
    case Job::Step::Write:
        if (job.t.state == Transaction::State::Failed) return failed("writing the record");
        if (job.t.state != Transaction::State::Done) return;
        if (job.t.rebootLock) {
            job.restartEnd = job.t.doneAt + kRebootLockMs;
            job.step = Job::Step::Restart;
            if (now < job.restartEnd) return;
        }
        StartVerify(job);
        return;
    case Job::Step::Restart:
        if (now >= job.restartEnd) StartVerify(job);
        return;
    case Job::Step::Verify: {
        if (job.t.state == Transaction::State::Failed) return failed("verifying");
        if (job.t.state != Transaction::State::Done) return;
        DeviceConfig after;
        after.ReplaceWhole(job.t.reply.Data());
        const std::vector<FieldDifference> mismatch = DifferingFields(job.target, after);
        if (mismatch.empty())
            Finish(job, ProvisionResult::Ok, "written and verified");
        else
            Finish(job, ProvisionResult::Failed, "verification mismatch in " + FieldList(mismatch));
        *finished = true;
        return;
    }
    }
}

void Loop::StartJobs() {
    while (!stopping_ && !queue_.empty() && (o_.count == 0 || done_ + jobs_.size() < o_.count)) {
        const Heard h = queue_.front();
        queue_.pop_front();
        Job job;
        job.mac = h.mac;
        job.round = h.round;
        job.heardAt = h.address;
        job.attempt = failures_.count(h.mac) ? failures_[h.mac] + 1 : 1;
        job.t = MakeGet(h.mac);
        jobs_.push_back(std::move(job));
    }
}

void Loop::Stop(ProvisionSummary::Stop why, const std::string& message) {
    if (!stopping_) {
        summary_.stop = why;
        summary_.why = message;
        if (!message.empty()) events_.Note(message);
    }
    stopping_ = true;
    for (const Heard& h : queue_) busy_.erase(h.mac);
    queue_.clear();
}

void Loop::PruneUnsent() {
    // What has not been sent is not sent any more.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if ((it->step == Job::Step::Read || it->step == Job::Step::Write) && it->t.sends == 0) {
            Release(*it);
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
}

void Loop::Abandon(const std::string& detail) {
    std::list<Job> jobs;
    jobs.swap(jobs_);
    for (Job& job : jobs) {
        const bool written = job.step == Job::Step::Restart || job.step == Job::Step::Verify ||
                             (job.step == Job::Step::Write && job.t.sends > 0);
        if (written && !detail.empty())
            Finish(job, ProvisionResult::Failed, detail);
        else
            Release(job);
    }
}

ProvisionSummary Loop::Run() {
    ex_.SetSearchListener(this);
    std::int64_t nextSearch = clock_.NowMs();
    while (true) {
        const int interrupts = events_.Interrupts();
        if (interrupts > interruptsSeen_) {
            const bool first = interruptsSeen_ == 0;
            interruptsSeen_ = interrupts;
            if (first && interrupts == 1) {
                Stop(ProvisionSummary::Stop::Interrupted, "");
                PruneUnsent();
                std::size_t written = 0;
                for (const Job& j : jobs_) written += j.step != Job::Step::Read ? 1 : 0;
                events_.Note("interrupted: no module starts any more; " + std::to_string(jobs_.size()) +
                             " in flight (" + std::to_string(written) +
                             " written) finish first (interrupt again to stop at once)");
            } else {
                Stop(ProvisionSummary::Stop::Interrupted, "");
                Abandon("interrupted after the write, before the verification (the module may hold the new record)");
            }
        }
        std::int64_t now = clock_.NowMs();
        if (!stopping_ && now >= nextSearch) {
            Search(now);
            nextSearch += o_.intervalMs;
            if (nextSearch <= now) nextSearch = now + o_.intervalMs;
        }
        if (roundOpen_ && now >= roundQuietAt_) {
            latest_ = std::move(collecting_);
            collecting_.clear();
            roundOpen_ = false;
            closedRound_ = round_;
        }
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            bool finished = false;
            Advance(*it, now, &finished);
            it = finished ? jobs_.erase(it) : std::next(it);
        }
        if (logFailed_) {
            Abandon("");
            break;
        }
        StartJobs();
        if (o_.count != 0 && done_ >= o_.count && !stopping_) Stop(ProvisionSummary::Stop::Count, "");
        if (stopping_ && jobs_.empty()) break;

        std::int64_t until = now + kLoopTurnMs;
        if (!stopping_) until = std::min(until, nextSearch);
        if (roundOpen_) until = std::min(until, roundQuietAt_);
        std::vector<Transaction*> open;
        for (Job& j : jobs_) {
            if (j.step == Job::Step::Restart) until = std::min(until, j.restartEnd);
            if (j.step == Job::Step::Assign) continue;
            if (j.t.state == Transaction::State::Waiting || j.t.state == Transaction::State::Running)
                open.push_back(&j.t);
        }
        const std::string error = ex_.Turn(open, o_.jobs, until);
        if (!error.empty()) {
            Stop(ProvisionSummary::Stop::SocketError, error);
            Abandon("the socket failed: " + error);
            break;
        }
    }
    ex_.SetSearchListener(nullptr);
    summary_.leftFailed.assign(lastFailed_.begin(), lastFailed_.end());
    std::uint64_t used = 0;
    for (auto it = history_.addresses.lower_bound(o_.pool.first);
         it != history_.addresses.end() && it->first <= o_.pool.last; ++it)
        ++used;
    summary_.freeAddresses = o_.pool.Size() - used;
    return summary_;
}

}  // namespace

ProvisionSummary RunProvision(Exchanger& exchanger, Clock& clock, const TextCodec& codec,
                              const ProvisionOptions& options, ProvisionHistory& history, ProvisionEvents& events) {
    Loop loop(exchanger, clock, codec, options, history, events);
    return loop.Run();
}

}  // namespace modcfgctl
