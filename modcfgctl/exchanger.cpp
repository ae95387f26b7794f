// Concurrent exchanges matched by module MAC (see exchanger.h).
#include "modcfgctl/exchanger.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "modcfg/record/config_texts.h"
#include "modcfg/wire/config_handlers.h"
#include "modcfg/wire/exchange_engine.h"

namespace modcfgctl {

using modcfg::ConfigCommand;
using modcfg::ConfigPacket;
namespace pk = modcfg::packet;

namespace {

// Runs request and reply exchanges with several modules over one broadcast socket, in a single
// loop. Each pass of Run fails overdue transactions or queues them for a resend, starts waiting
// ones while fewer than `jobs` are running, drops the finished ones and then waits in Receive for
// the nearest deadline. A received datagram goes to Offer, which picks transactions by the MAC it
// carries, and Judge completes, fails or leaves running each one picked. All progress is kept in
// the caller's Transaction objects, which Run holds by pointer, so they must stay alive until it
// returns.
std::string Hex2(unsigned v) {
    char t[8];
    std::snprintf(t, sizeof t, "0x%02X", v & 0xFF);
    return t;
}

bool IsSetCode(std::uint8_t code) {
    for (ConfigCommand c :
         {ConfigCommand::SetAll, ConfigCommand::SetBasic, ConfigCommand::SetPort1, ConfigCommand::SetPort2})
        if (code == modcfg::ResponseCodeOf(c)) return true;
    return false;
}

void Fail(Transaction& t, std::string why) {
    t.state = Transaction::State::Failed;
    t.error = std::move(why);
}

// Largest datagram read; longer ones are reported with their full size.
constexpr std::size_t kReceiveCapacity = 2048;

}  // namespace

std::string CommandName(std::uint8_t code) {
    switch (static_cast<ConfigCommand>(code & ~pk::kResponseBit)) {
    case ConfigCommand::SetAll: return "SetAll";
    case ConfigCommand::GetConfig: return "GetConfig";
    case ConfigCommand::FactoryReset: return "FactoryReset";
    case ConfigCommand::Search: return "Search";
    case ConfigCommand::SetBasic: return "SetBasic";
    case ConfigCommand::SetPort1: return "SetPort1";
    case ConfigCommand::SetPort2: return "SetPort2";
    }
    return "command " + std::to_string(code);
}

namespace {

// A transaction whose request names only the command and the module.
Transaction MakeModuleRequest(Transaction::Kind kind, ConfigCommand command, const modcfg::MacAddress& module) {
    // Waits, attempts and start time keep their defaults here (one send, no delay); a caller that
    // wants resends raises `attempts` before Run.
    Transaction t;
    t.kind = kind;
    t.module = module;
    t.request = modcfg::BuildModuleRequest(command, module);
    return t;
}

}  // namespace

Transaction MakeGet(const modcfg::MacAddress& module) {
    return MakeModuleRequest(Transaction::Kind::Get, ConfigCommand::GetConfig, module);
}

Transaction MakeReset(const modcfg::MacAddress& module) {
    return MakeModuleRequest(Transaction::Kind::Reset, ConfigCommand::FactoryReset, module);
}

Transaction MakeSet(ConfigCommand command, const modcfg::MacAddress& module, const modcfg::MacAddress& pc,
                    const std::uint8_t* record204) {
    Transaction t;
    t.kind = Transaction::Kind::Set;
    t.module = module;
    t.request = modcfg::BuildSetRequest(command, module, pc, record204);
    return t;
}

void Exchanger::Judge(Transaction& t, const ConfigPacket& reply, std::size_t size) {
    const std::uint8_t code = reply.CommandByte();
    const std::uint8_t* r = reply.Bytes();
    const std::uint8_t* q = t.request.Bytes();
    const bool sameModule = reply.ModuleMac() == t.module;
    if (size > pk::kSize) {
        // The window's receive fails on such a datagram and ends the exchange.
        if (sameModule) Fail(t, "a reply of " + std::to_string(size) + " bytes, longer than the 285 of a packet");
        return;
    }
    modcfg::ReplyVerdict v;
    switch (t.kind) {
    case Transaction::Kind::Get: v = modcfg::JudgeGetReply(r, q); break;
    case Transaction::Kind::Set: v = modcfg::JudgeSetReply(r, q, localMac_); break;
    case Transaction::Kind::Reset: v = modcfg::JudgeResetReply(r, q); break;
    }
    t.replyCode = code;
    if (v.result == modcfg::kHandlerKeepListening) {
        if (!sameModule) return;
        if (t.kind == Transaction::Kind::Set && IsSetCode(code))
            t.ignored.push_back("a set reply whose PC MAC " + modcfg::FormatMac(reply.PcMac()) +
                                " is not this adapter's " + modcfg::FormatMac(localMac_));
        else
            t.ignored.push_back("a reply with code " + Hex2(code) + " (" +
                                (code & pk::kResponseBit ? CommandName(code) + " reply" : std::string("not a reply")) +
                                ")");
        return;
    }
    if (v.result != modcfg::kHandlerComplete) {
        switch (t.kind) {
        case Transaction::Kind::Get:
            Fail(t, "the GetConfig reply has data length " + std::to_string(reply.DataLength()) + ", not 204");
            break;
        case Transaction::Kind::Set: {
            std::size_t first = 0;
            while (first < pk::kRecordSize && r[pk::kDataOffset + first] == q[pk::kDataOffset + first]) ++first;
            Fail(t, "the " + CommandName(code) + " reply does not echo the record sent (record byte " +
                        std::to_string(first) + " differs); the module may hold a wrong record");
            break;
        }
        case Transaction::Kind::Reset:
            Fail(t, sameModule || size >= pk::kDataOffset
                        ? "a datagram with code " + Hex2(code) + " from " + modcfg::FormatMac(reply.ModuleMac()) +
                              " ended the reset before its reply (the module may have reset all the same)"
                        : "a datagram that is no configuration packet (" + std::to_string(size) +
                              " bytes) ended the reset before its reply (the module may have reset all the same)");
            break;
        }
        return;
    }
    if (t.kind == Transaction::Kind::Get && size < pk::kDataOffset + pk::kRecordSize) {
        // A reply cut short would read as a record padded with zeros: refuse it
        // rather than take zeros for the module's settings.
        Fail(t, "the GetConfig reply is " + std::to_string(size) + " bytes, too short for its 204-byte record");
        return;
    }
    t.state = Transaction::State::Done;
    t.reply = reply;
    t.replySize = size;
    t.rebootLock = v.rebootLock;
    t.statusText = v.status != nullptr ? v.status->english : "";
    t.doneAt = clock_.NowMs();
}

void Exchanger::Offer(const std::vector<Transaction*>& open, const std::uint8_t* data, std::size_t size) {
    const ConfigPacket reply = ConfigPacket::FromDatagram(data, size);
    if (listener_ != nullptr && size <= pk::kSize) {
        // With a search of the caller's own running, a search reply answers
        // that search: it neither keeps a module's exchange alive nor is
        // taken for something that exchange ignored.
        if (const auto heard = modcfg::ReadSearchReply(reply)) {
            listener_->SearchReplied(*heard);
            return;
        }
    }
    const modcfg::MacAddress mac = reply.ModuleMac();
    bool matched = false;
    for (Transaction* t : open) {
        if (t->state != Transaction::State::Running || t->module != mac) continue;
        matched = true;
        // A datagram of the module keeps its exchange alive, as in the window.
        t->deadline = clock_.NowMs() + t->waitMs;
        Judge(*t, reply, size);
    }
    if (matched) return;
    ++unmatched_;
    for (Transaction* t : open)
        if (t->state == Transaction::State::Running && t->kind == Transaction::Kind::Reset) Judge(*t, reply, size);
}

std::size_t Exchanger::Advance(const std::vector<Transaction*>& open, std::size_t jobs, std::string* error) {
    const std::int64_t now = clock_.NowMs();
    std::size_t running = 0;
    for (Transaction* t : open) {
        if (t->state != Transaction::State::Running) continue;
        if (t->deadline <= now) {
            if (t->sends < t->attempts) {
                t->state = Transaction::State::Waiting;  // sent again below
                t->notBefore = now;
                continue;
            }
            std::string why =
                "no answer from " + modcfg::FormatMac(t->module) + " to " + CommandName(t->request.CommandByte());
            if (!t->ignored.empty()) {
                why += " (ignored " + t->ignored.back();
                if (t->ignored.size() > 1) why += " and " + std::to_string(t->ignored.size() - 1) + " more";
                why += ")";
            }
            Fail(*t, why);
            continue;
        }
        ++running;
    }
    // Start what may start.
    for (Transaction* t : open) {
        if (running >= jobs) break;
        if (t->state != Transaction::State::Waiting || t->notBefore > now) continue;
        std::string text;
        const int err = link_.Broadcast(t->request.Bytes(), t->request.Size(), &text);
        if (err != 0) {
            *error = text.empty() ? modcfg::SendtoErrorText(err) : text;
            for (Transaction* o : open)
                if (o->state == Transaction::State::Waiting || o->state == Transaction::State::Running)
                    Fail(*o, *error);
            return running;
        }
        ++t->sends;
        t->state = Transaction::State::Running;
        t->deadline = clock_.NowMs() + t->waitMs;
        ++running;
    }
    return running;
}

std::string Exchanger::Listen(const std::vector<Transaction*>& open, std::size_t running, std::size_t jobs,
                              std::int64_t until) {
    // Wait for the nearest deadline or start time.
    const std::int64_t now = clock_.NowMs();
    std::int64_t next = until;
    for (Transaction* t : open) {
        if (t->state == Transaction::State::Running)
            next = std::min(next, t->deadline);
        else if (t->state == Transaction::State::Waiting && running < jobs)
            next = std::min(next, std::max(t->notBefore, now));
    }
    std::array<std::uint8_t, kReceiveCapacity> buffer{};
    const int wait = static_cast<int>(std::max<std::int64_t>(0, next - clock_.NowMs()));
    const LinkReceive got = link_.Receive(buffer.data(), buffer.size(), wait);
    if (got.kind == LinkReceive::Kind::Error) {
        const std::string why = got.errorText.empty() ? modcfg::RecvfromErrorText(got.error) : got.errorText;
        for (Transaction* o : open)
            if (o->state == Transaction::State::Waiting || o->state == Transaction::State::Running) Fail(*o, why);
        return why;
    }
    if (got.kind == LinkReceive::Kind::Datagram) Offer(open, buffer.data(), got.size);
    return {};
}

namespace {

void RemoveFinished(std::vector<Transaction*>& open) {
    open.erase(std::remove_if(open.begin(), open.end(),
                              [](Transaction* t) {
                                  return t->state == Transaction::State::Done || t->state == Transaction::State::Failed;
                              }),
               open.end());
}

}  // namespace

std::string Exchanger::Run(const std::vector<Transaction*>& transactions, std::size_t jobs) {
    if (jobs == 0) jobs = 1;
    std::vector<Transaction*> open;
    for (Transaction* t : transactions)
        if (t->state == Transaction::State::Waiting || t->state == Transaction::State::Running) open.push_back(t);
    while (true) {
        std::string error;
        const std::size_t running = Advance(open, jobs, &error);
        if (!error.empty()) return error;
        RemoveFinished(open);
        if (open.empty()) return {};
        error = Listen(open, running, jobs, clock_.NowMs() + modcfg::exchange::kReceiveTimeoutMs);
        if (!error.empty()) return error;
    }
}

std::string Exchanger::Turn(std::vector<Transaction*>& open, std::size_t jobs, std::int64_t until) {
    if (jobs == 0) jobs = 1;
    std::string error;
    const std::size_t running = Advance(open, jobs, &error);
    RemoveFinished(open);
    if (error.empty()) error = Listen(open, running, jobs, until);
    RemoveFinished(open);
    return error;
}

std::string Exchanger::Send(const ConfigPacket& request) {
    std::string text;
    const int err = link_.Broadcast(request.Bytes(), request.Size(), &text);
    if (err == 0) return {};
    return text.empty() ? modcfg::SendtoErrorText(err) : text;
}

// No transaction is open here, so each datagram read counts as unmatched. A socket error ends the
// wait early and is not reported.
void Exchanger::Drain(std::int64_t until) {
    std::array<std::uint8_t, kReceiveCapacity> buffer{};
    while (true) {
        const std::int64_t left = until - clock_.NowMs();
        if (left <= 0) return;
        const LinkReceive got = link_.Receive(buffer.data(), buffer.size(), static_cast<int>(left));
        if (got.kind == LinkReceive::Kind::Error) return;
        if (got.kind == LinkReceive::Kind::Datagram) ++unmatched_;
    }
}

}  // namespace modcfgctl
