// The serial receive loop against a scripted port.
#include "linkbench/serial/serial_reader.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A port whose queue holds the scripted bytes; each pass may add more.
class ScriptedPort : public SerialReadPort {
public:
    std::deque<std::string> arrivals;  // bytes that arrive before each pass
    std::string queue;
    int passesLeft = 0;
    std::vector<size_t> readRequests;
    std::vector<std::string> delivered;
    int idles = 0;
    bool failReads = false;

    bool Running() override {
        if (passesLeft-- <= 0) return false;
        if (!arrivals.empty()) {
            queue += arrivals.front();
            arrivals.pop_front();
        }
        return true;
    }
    size_t Queued() override { return queue.size(); }
    size_t Read(uint8_t* buffer, size_t count) override {
        readRequests.push_back(count);
        if (failReads) return 0;
        const size_t n = count < queue.size() ? count : queue.size();
        queue.copy(reinterpret_cast<char*>(buffer), n);
        queue.erase(0, n);
        return n;
    }
    void Deliver(const uint8_t* bytes, size_t count) override {
        delivered.emplace_back(reinterpret_cast<const char*>(bytes), count);
    }
    void Idle() override { ++idles; }
};

TEST(SerialReader, ReadsOnlyWhatIsQueuedAtMost2048) {
    ScriptedPort p;
    p.arrivals = {std::string("ab\0c", 4), "", std::string(5000, 'x')};
    p.passesLeft = 6;
    RunSerialReader(p);
    // Zero bytes survive; an empty queue is not read but slept on; 5000 bytes
    // come as 2048 + 2048 + 904.
    EXPECT_EQ(p.readRequests, (std::vector<size_t>{4, 2048, 2048, 904}));
    ASSERT_EQ(p.delivered.size(), 4u);
    EXPECT_EQ(p.delivered[0], std::string("ab\0c", 4));
    EXPECT_EQ(p.delivered[1].size(), 2048u);
    EXPECT_EQ(p.delivered[3].size(), 904u);
    EXPECT_EQ(p.idles, 2);  // the empty pass and the last one
}

TEST(SerialReader, FailedReadSleepsAndDeliversNothing) {
    ScriptedPort p;
    p.arrivals = {"data"};
    p.failReads = true;
    p.passesLeft = 3;
    RunSerialReader(p);
    EXPECT_TRUE(p.delivered.empty());
    EXPECT_EQ(p.idles, 3);
}

TEST(SerialReader, StopsBeforeTouchingThePortWhenNotRunning) {
    ScriptedPort p;
    p.queue = "pending";
    p.passesLeft = 0;
    RunSerialReader(p);
    EXPECT_TRUE(p.readRequests.empty());
    EXPECT_EQ(p.idles, 0);
}

}  // namespace
