// Concurrent exchanges with modules over the one socket.
//
// Each Transaction is one request to one module (GetConfig, a set command or
// FactoryReset) with the judge of its replies taken from the protocol core
// (JudgeGetReply, JudgeSetReply, JudgeResetReply): the tool accepts exactly
// what the window accepts. Many transactions are in flight at once, at most
// `jobs`; every received datagram is offered to the transactions of the
// module whose MAC it carries, so exchanges with different modules never
// take each other's replies. A datagram of no module in flight is offered to
// the reset transactions only (the reset judge ends a reset on any datagram
// that is not its reply, as the window does) and otherwise ignored.
//
// A transaction that hears no reply of its own within its wait (2000 ms, the
// window's four silent 500 ms receives) is resent up to its attempt limit and
// then fails as unanswered; the replies it ignored are kept, so the failure
// can say what came instead (another code, another PC MAC, ...).
//
// Platform-free core; runs on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "modcfg/wire/config_handlers.h"
#include "modcfg/wire/config_packet.h"
#include "modcfg/wire/exchange_engine.h"
#include "modcfgctl/datagram_link.h"

namespace modcfgctl {

// Four silent receives, as the window waits.
constexpr int kAnswerWaitMs = modcfg::exchange::kReceiveTimeoutMs * (modcfg::exchange::kToleratedTimeouts + 1);
using modcfg::kRebootLockMs;            // after a SetAll / SetBasic success
constexpr int kVerifyWindowMs = 15000;  // verification reads are retried this long
constexpr int kVerifyRetryMs = 1000;    // wait for one verification read

struct Transaction {
    enum class Kind { Get, Set, Reset };
    enum class State { Waiting, Running, Done, Failed };

    Kind kind = Kind::Get;
    modcfg::ConfigPacket request;
    modcfg::MacAddress module{};
    int waitMs = kAnswerWaitMs;  // silence after a send before a resend or the failure
    int attempts = 1;            // sends at most
    std::int64_t notBefore = 0;  // clock time before which it is not sent

    // Results.
    State state = State::Waiting;
    int sends = 0;
    std::uint8_t replyCode = 0;        // code of the accepted (or refusing) reply
    modcfg::ConfigPacket reply;        // the accepted reply, zero-padded
    std::size_t replySize = 0;         // its size as received
    bool rebootLock = false;           // set: the reply's code starts the reboot lock
    std::string statusText;            // the window's status text of the reply (English)
    std::string error;                 // Failed: why
    std::vector<std::string> ignored;  // replies of this module that were not the awaited one
    std::int64_t doneAt = 0;           // clock time of the reply

    // Internal.
    std::int64_t deadline = 0;
};

Transaction MakeGet(const modcfg::MacAddress& module);
Transaction MakeReset(const modcfg::MacAddress& module);
Transaction MakeSet(modcfg::ConfigCommand command, const modcfg::MacAddress& module, const modcfg::MacAddress& pc,
                    const std::uint8_t* record204);

// The name of a request code ("GetConfig", "SetAll", ...).
std::string CommandName(std::uint8_t code);

// Receives every search reply (code 0x84) heard while the exchanger listens;
// while a listener is set, the transactions do not see them.
class SearchListener {
public:
    virtual ~SearchListener() = default;
    virtual void SearchReplied(const modcfg::SearchReply& reply) = 0;
};

class Exchanger {
public:
    Exchanger(DatagramLink& link, Clock& clock, const modcfg::MacAddress& localMac)
        : link_(link), clock_(clock), localMac_(localMac) {}

    // Runs the transactions until each is Done or Failed, with at most `jobs`
    // in flight. A socket error fails every transaction still open and is
    // returned (empty when none happened).
    std::string Run(const std::vector<Transaction*>& transactions, std::size_t jobs);

    // One turn of the loop that Run repeats, for a caller with a loop of its
    // own: fails the transactions of `open` whose wait ran out (or resends
    // them), sends those that may start (at most `jobs` running), then waits
    // for one datagram until the clock reaches `until` at the latest (sooner
    // when a transaction's wait ends) and offers it. Transactions that are
    // Done or Failed leave `open`. Returns a socket error, as Run does.
    std::string Turn(std::vector<Transaction*>& open, std::size_t jobs, std::int64_t until);

    // Broadcasts a request that no transaction awaits (a search); its replies
    // go to the search listener. Returns a socket error or empty.
    std::string Send(const modcfg::ConfigPacket& request);
    // nullptr: search replies go to no listener.
    void SetSearchListener(SearchListener* listener) { listener_ = listener; }

    // Waits until the clock reaches `until`, reading and dropping what arrives.
    void Drain(std::int64_t until);

    // Datagrams that matched no transaction (foreign traffic, other modules).
    std::size_t Unmatched() const { return unmatched_; }

private:
    // Fails or resends the transactions whose wait ran out; sends those that
    // may start. Returns the number running, or a socket error in *error.
    std::size_t Advance(const std::vector<Transaction*>& open, std::size_t jobs, std::string* error);
    // Waits at most until `until` for one datagram and offers it.
    std::string Listen(const std::vector<Transaction*>& open, std::size_t running, std::size_t jobs,
                       std::int64_t until);
    void Offer(const std::vector<Transaction*>& open, const std::uint8_t* data, std::size_t size);
    void Judge(Transaction& t, const modcfg::ConfigPacket& reply, std::size_t size);

    DatagramLink& link_;
    Clock& clock_;
    modcfg::MacAddress localMac_;
    SearchListener* listener_ = nullptr;
    std::size_t unmatched_ = 0;
};

}  // namespace modcfgctl
