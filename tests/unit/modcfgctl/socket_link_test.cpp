// The receive loop shared by the platforms' sockets, driven by a scripted
// socket on a virtual clock: each wait and read the loop makes takes the
// next step of the script, and a wait moves the clock by what it waited.
#include "modcfgctl/socket_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

using modcfgctl::LinkReceive;

class ScriptClock : public modcfgctl::Clock {
public:
    std::int64_t NowMs() override { return now; }
    std::int64_t now = 1000;
};

// One call of the platform layer: a wait (with how long it really waited)
// or a read (with what it reports).
struct Step {
    enum class Call { Wait, Read } call = Call::Wait;
    int waited = 0;         // Wait: ms the wait took
    int wait = 0;           // Wait: 0 Readable, 1 TimedOut, 2 Interrupted, 3 Failed
    bool reported = false;  // Read: true when it returns a result
    LinkReceive result;     // Wait Failed / Read reported
};

Step WaitStep(int kind, int waited = 0, LinkReceive failure = {}) {
    Step s;
    s.call = Step::Call::Wait;
    s.wait = kind;
    s.waited = waited;
    s.result = failure;
    return s;
}

Step ReadStep(bool reported, LinkReceive result = {}) {
    Step s;
    s.call = Step::Call::Read;
    s.reported = reported;
    s.result = result;
    return s;
}

class ScriptLink : public modcfgctl::SocketLink {
public:
    ScriptLink(ScriptClock& clock, std::vector<Step> script)
        : SocketLink(clock), clock_(clock), script_(script.begin(), script.end()) {}
    int Broadcast(const std::uint8_t*, std::size_t, std::string*) override { return 0; }

    std::vector<int> waitsAsked;  // the wait times the loop asked for
    bool overrun = false;         // the loop called past the end of the script

protected:
    Wait WaitReadable(int waitMs, LinkReceive* failure) override {
        waitsAsked.push_back(waitMs);
        const Step s = Next(Step::Call::Wait);
        clock_.now += s.waited;
        if (s.wait == 3) *failure = s.result;
        return static_cast<Wait>(s.wait);
    }

    bool ReadOne(std::uint8_t*, std::size_t, LinkReceive* got) override {
        const Step s = Next(Step::Call::Read);
        if (s.reported) *got = s.result;
        return s.reported;
    }

private:
    Step Next(Step::Call call) {
        if (script_.empty() || script_.front().call != call) {
            overrun = true;
            // Ends the loop: a failed wait (or a reported error) returns at once.
            return call == Step::Call::Wait ? WaitStep(3, 0, LinkReceive::Failed(-99, "script"))
                                            : ReadStep(true, LinkReceive::Failed(-99, "script"));
        }
        const Step s = script_.front();
        script_.pop_front();
        return s;
    }

    ScriptClock& clock_;
    std::deque<Step> script_;
};

struct Case {
    const char* what;
    int timeoutMs;
    std::vector<Step> script;
    LinkReceive::Kind kind;
    std::size_t size;        // Datagram
    int error;               // Error
    std::vector<int> waits;  // the wait times the loop asks for, in order
    std::int64_t elapsed;    // clock time the call took
};

TEST(SocketLink, WaitsUntilTheDeadlineAndReportsWhatTheSocketGives) {
    const LinkReceive failed = LinkReceive::Failed(13, "recvfrom: denied");
    const std::vector<Case> cases = {
        {"a datagram at once",
         500,
         {WaitStep(0), ReadStep(true, LinkReceive::Got(204))},
         LinkReceive::Kind::Datagram,
         204,
         0,
         {500},
         0},
        {"a time-out that takes the whole time", 500, {WaitStep(1, 500)}, LinkReceive::Kind::Timeout, 0, 0, {500}, 500},
        {"a wait that ends early waits again for the rest",
         500,
         {WaitStep(1, 300), WaitStep(1, 200)},
         LinkReceive::Kind::Timeout,
         0,
         0,
         {500, 200},
         500},
        {"an interrupted wait is taken up again",
         500,
         {WaitStep(2, 100), WaitStep(0, 50), ReadStep(true, LinkReceive::Got(10))},
         LinkReceive::Kind::Datagram,
         10,
         0,
         {500, 400},
         150},
        {"a datagram for another address is passed over",
         500,
         {WaitStep(0, 120), ReadStep(false), WaitStep(0, 30), ReadStep(true, LinkReceive::Got(204))},
         LinkReceive::Kind::Datagram,
         204,
         0,
         {500, 380},
         150},
        {"passed-over datagrams do not extend the time",
         100,
         {WaitStep(0, 60), ReadStep(false), WaitStep(0, 40), ReadStep(false), WaitStep(1, 0)},
         LinkReceive::Kind::Timeout,
         0,
         0,
         {100, 40, 0},
         100},
        {"a failed wait is reported",
         500,
         {WaitStep(3, 0, LinkReceive::Failed(22, "poll: invalid"))},
         LinkReceive::Kind::Error,
         0,
         22,
         {500},
         0},
        {"a failed read is reported",
         500,
         {WaitStep(0, 5), ReadStep(true, failed)},
         LinkReceive::Kind::Error,
         0,
         13,
         {500},
         5},
        {"no wait at all: only what is queued", 0, {WaitStep(1, 0)}, LinkReceive::Kind::Timeout, 0, 0, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptClock clock;
        ScriptLink link(clock, c.script);
        std::uint8_t buffer[256];
        const std::int64_t start = clock.now;
        const LinkReceive r = link.Receive(buffer, sizeof buffer, c.timeoutMs);
        EXPECT_FALSE(link.overrun);
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == LinkReceive::Kind::Datagram) {
            EXPECT_EQ(r.size, c.size);
        }
        if (c.kind == LinkReceive::Kind::Error) {
            EXPECT_EQ(r.error, c.error);
        }
        EXPECT_EQ(link.waitsAsked, c.waits);
        EXPECT_EQ(clock.now - start, c.elapsed);
    }
}

TEST(SocketLink, ErrorTextOfTheSocketReachesTheCaller) {
    ScriptClock clock;
    ScriptLink link(clock, {WaitStep(0), ReadStep(true, LinkReceive::Failed(10054, "recvfrom error : 10054"))});
    std::uint8_t buffer[16];
    const LinkReceive r = link.Receive(buffer, sizeof buffer, 100);
    EXPECT_EQ(r.kind, LinkReceive::Kind::Error);
    EXPECT_EQ(r.errorText, "recvfrom error : 10054");
}

}  // namespace
