// The serial receive loop against a simulated port on a clock of its own:
// bytes arrive at a set rate into a driver queue of a set size (bytes that
// find it full are lost, as a driver loses them), every port call takes a
// little time, and a sleep lasts whole timer ticks (15.6 ms by default on
// Windows). The port can fail its calls for a while, leave the port list, or
// end every event wait at once (a pty under Wine).
#include "linkbench/serial/serial_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {

class SimPort : public SerialReadPort {
public:
    // ---- the port
    double bytesPerMs = 921600.0 / 10 / 1000;  // 921,600 baud, 10 bits per byte
    size_t capacity = 1024;                    // the driver's input queue
    double callMs = 0.005;                     // what one port call takes
    double tickMs = 15.6;                      // a sleep lasts whole ticks
    double arrivalsEndMs = 1000;               // no bytes arrive after this
    double runUntilMs = 1100;                  // Running() answers false from here on
    bool eventsEndAtOnce = false;              // every event wait ends at once without an event
    double failFromMs = -1, failUntilMs = -1;  // status and read calls fail in [from, until)
    double unlistedFromMs = -1;                // the port is gone from the port list from here on
    std::string scripted;                      // bytes queued at the start (before the stream)

    // ---- what happened
    double now = 0;
    size_t produced = 0, lost = 0;
    std::string delivered;
    std::vector<size_t> reads;
    int eventWaits = 0, byteWaits = 0, pauses = 0;

    bool Running() override { return now < runUntilMs; }
    void Deliver(const uint8_t* bytes, size_t count) override {
        delivered.append(reinterpret_cast<const char*>(bytes), count);
    }
    bool Queued(size_t* count) override {
        Spend(callMs);
        if (Failing()) return false;
        *count = queue_.size();
        return true;
    }
    bool Read(uint8_t* buffer, size_t count, size_t* got) override {
        Spend(callMs);
        reads.push_back(count);
        if (Failing()) return false;
        *got = std::min(count, queue_.size());
        for (size_t i = 0; i < *got; ++i) {
            buffer[i] = static_cast<uint8_t>(queue_.front());
            queue_.pop_front();
        }
        return true;
    }
    PortWait WaitForEvent(uint32_t ms) override {
        ++eventWaits;
        Spend(callMs);
        if (eventsEndAtOnce) return PortWait::Empty;
        if (!queue_.empty()) return PortWait::Event;
        return WaitForArrival(ms) ? PortWait::Event : PortWait::Timeout;
    }
    PortWait WaitForByte(uint8_t* byte, uint32_t ms) override {
        ++byteWaits;
        Spend(callMs);
        if (queue_.empty() && !WaitForArrival(ms)) return PortWait::Timeout;
        *byte = static_cast<uint8_t>(queue_.front());
        queue_.pop_front();
        return PortWait::Byte;
    }
    bool Listed() override { return unlistedFromMs < 0 || now < unlistedFromMs; }
    uint64_t NowMs() override { return static_cast<uint64_t>(now); }
    void Pause(uint32_t ms) override {
        ++pauses;
        Spend(std::max(1.0, std::ceil(ms / tickMs)) * tickMs);
    }

    void Start() {
        for (char c : scripted) queue_.push_back(c);
    }
    // The byte stream the port produced, in order, for a comparison with what
    // was delivered.
    std::string Stream() const {
        std::string s;
        for (size_t i = 0; i < produced; ++i) s.push_back(Byte(i));
        return s;
    }

private:
    static char Byte(size_t i) { return static_cast<char>((i * 7 + 3) & 0xFF); }
    bool Failing() const { return now >= failFromMs && now < failUntilMs; }
    // Time passes: the bytes due by then arrive, or are lost when the queue
    // is full.
    void Spend(double ms) {
        now += ms;
        const double until = std::min(now, arrivalsEndMs);
        const size_t due = until > 0 ? static_cast<size_t>(until * bytesPerMs) : 0;
        for (; produced < due; ++produced) {
            if (queue_.size() < capacity)
                queue_.push_back(Byte(produced));
            else
                ++lost;
        }
    }
    // Waits until the next byte arrives, at most ms; true when one did.
    bool WaitForArrival(uint32_t ms) {
        const double next = (produced + 1) / bytesPerMs;
        if (next > arrivalsEndMs || next - now > ms) {
            Spend(ms);
            return !queue_.empty();
        }
        Spend(std::max(0.0, next - now));
        return !queue_.empty();
    }

    std::deque<char> queue_;
};

// The loop as it was before it waited for the port's events: ask, read what
// is queued, and sleep "1 ms" when nothing came.
void PollingLoop(SimPort& port) {
    uint8_t buffer[kSerialReadChunk + 1];
    while (port.Running()) {
        size_t queued = 0, got = 0;
        port.Queued(&queued);
        const size_t want = std::min(kSerialReadChunk, queued);
        if (want) port.Read(buffer, want, &got);
        if (got == 0)
            port.Pause(1);
        else
            port.Deliver(buffer, got);
    }
}

TEST(SerialReader, AFullSpeedStreamIntoA1024ByteQueueLosesNothingWhereSleepingLost) {
    SimPort polling;
    polling.Start();
    PollingLoop(polling);
    // A tick brings about 1,440 bytes at 921,600 baud: the queue overflows
    // between two looks.
    EXPECT_GT(polling.lost, polling.produced / 10) << "the old loop should lose bytes on this port";

    for (bool wineLike : {false, true}) {
        SCOPED_TRACE(wineLike ? "event waits end at once" : "event waits work");
        SimPort port;
        port.eventsEndAtOnce = wineLike;
        port.Start();
        EXPECT_EQ(RunSerialReader(port), ReaderEnd::Stopped);
        EXPECT_GT(port.produced, 90000u);
        EXPECT_EQ(port.lost, 0u);
        EXPECT_EQ(port.delivered, port.Stream()) << "bytes lost, doubled or reordered";
        EXPECT_LE(*std::max_element(port.reads.begin(), port.reads.end()), kSerialReadChunk);
        if (wineLike) {
            // Two empty event waits, then every wait is a one-byte read.
            EXPECT_EQ(port.eventWaits, kSerialEmptyWaits);
            EXPECT_GT(port.byteWaits, 0);
        } else {
            EXPECT_EQ(port.byteWaits, 0);
        }
    }
}

TEST(SerialReader, ReadsOnlyWhatIsQueuedAtMost2048AndKeepsZeroBytes) {
    SimPort port;
    port.arrivalsEndMs = 0;  // only the scripted bytes
    port.runUntilMs = 2000;
    port.scripted = std::string("ab\0c", 4) + std::string(5000, 'x');
    port.Start();
    EXPECT_EQ(RunSerialReader(port), ReaderEnd::Stopped);
    EXPECT_EQ(port.reads, (std::vector<size_t>{2048, 2048, 908}));
    EXPECT_EQ(port.delivered, port.scripted);
    // Idle afterwards: it waits on the port, a wait at a time, without
    // sleeping and without reading.
    EXPECT_EQ(port.pauses, 0);
    EXPECT_LE(port.eventWaits, 5);
}

TEST(SerialReader, IdleWhenNothingComesAndStopsBeforeTouchingThePortWhenNotRunning) {
    SimPort idle;
    idle.arrivalsEndMs = 0;
    idle.runUntilMs = 10000;
    idle.Start();
    EXPECT_EQ(RunSerialReader(idle), ReaderEnd::Stopped);
    EXPECT_TRUE(idle.reads.empty());
    // Ten seconds cost one wait per look at the port list.
    EXPECT_LE(idle.eventWaits, 21);

    SimPort stopped;
    stopped.runUntilMs = 0;
    stopped.scripted = "pending";
    stopped.Start();
    EXPECT_EQ(RunSerialReader(stopped), ReaderEnd::Stopped);
    EXPECT_TRUE(stopped.reads.empty());
    EXPECT_EQ(stopped.eventWaits, 0);
}

TEST(SerialReader, FailingCallsAreALossOnlyWhenTheyLast200Ms) {
    struct Case {
        const char* what;
        double failFrom, failUntil, unlistedFrom;
        ReaderEnd end;
        double endAtLeast, endAtMost;  // when the loop returned
    } cases[] = {
        {"failing for good", 100, 1e9, -1, ReaderEnd::Lost, 300, 340},
        {"failing for 150 ms", 100, 250, -1, ReaderEnd::Stopped, 1100, 1700},
        {"failing for 190 ms", 100, 290, -1, ReaderEnd::Stopped, 1100, 1700},
        {"gone from the port list", -1, -1, 600, ReaderEnd::Lost, 600, 1050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimPort port;
        port.bytesPerMs = 1;  // a trickle, so that every failure meets a read
        port.failFromMs = c.failFrom;
        port.failUntilMs = c.failUntil;
        port.unlistedFromMs = c.unlistedFrom;
        port.Start();
        EXPECT_EQ(RunSerialReader(port), c.end);
        EXPECT_GE(port.now, c.endAtLeast);
        EXPECT_LE(port.now, c.endAtMost);
        if (c.end == ReaderEnd::Stopped) {
            // Bytes that waited through the failure are delivered after it.
            EXPECT_EQ(port.lost, 0u);
            EXPECT_EQ(port.delivered, port.Stream());
        }
    }
}

}  // namespace
