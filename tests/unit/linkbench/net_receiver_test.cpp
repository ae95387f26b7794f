// The network receive loop against a scripted data socket that changes
// between passes.
#include "linkbench/net/net_receiver.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct Step {
    int socket;   // the data socket at this pass
    long result;  // what recv returns (bytes are 'a' + socket)
};

class ScriptedLink : public NetReceiveLink {
public:
    std::deque<Step> steps;
    int checks = 0;
    std::vector<int> socketsRead;
    std::vector<size_t> requested;
    std::vector<std::string> delivered;
    int idles = 0;

    bool Running() override {
        ++checks;
        return !steps.empty();
    }
    long Receive(uint8_t* buffer, size_t count) override {
        const Step s = steps.front();
        steps.pop_front();
        socketsRead.push_back(s.socket);
        requested.push_back(count);
        for (long i = 0; i < s.result && static_cast<size_t>(i) < count; ++i)
            buffer[i] = static_cast<uint8_t>('a' + s.socket);
        return s.result;
    }
    void Deliver(const uint8_t* bytes, size_t count) override {
        delivered.emplace_back(reinterpret_cast<const char*>(bytes), count);
    }
    void Idle() override { ++idles; }
};

TEST(NetReceiver, FollowsTheDataSocketAndSleepsOnEmptyReads) {
    ScriptedLink l;
    l.steps = {{1, 3}, {1, -1}, {-1, -1}, {2, 0}, {2, 4096}, {3, 5}};
    RunNetReceiver(l);
    EXPECT_EQ(l.socketsRead, (std::vector<int>{1, 1, -1, 2, 2, 3}));
    EXPECT_EQ(l.requested, std::vector<size_t>(6, 4096));
    ASSERT_EQ(l.delivered.size(), 3u);
    EXPECT_EQ(l.delivered[0], "bbb");
    EXPECT_EQ(l.delivered[1], std::string(4096, 'c'));  // a full read is handed on whole
    EXPECT_EQ(l.delivered[2], "ddddd");
    EXPECT_EQ(l.idles, 3);
    EXPECT_EQ(l.checks, 7);  // before the first pass and after each one
}

TEST(NetReceiver, NotRunningMeansNoReceive) {
    ScriptedLink l;
    RunNetReceiver(l);
    EXPECT_TRUE(l.socketsRead.empty());
    EXPECT_EQ(l.checks, 1);
}

}  // namespace
