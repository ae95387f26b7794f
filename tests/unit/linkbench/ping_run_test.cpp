// The passes of a Ping run over a scripted network with a virtual clock:
// output texts, counters, timing, stopping, and which packets count as the
// reply.
#include "linkbench/ping/ping_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "linkbench/ping/icmp.h"
#include "tests/unit/linkbench/english_ui.h"

using namespace ping;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t Addr(int a, int b, int c, int d) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(c) << 8) |
           static_cast<uint32_t>(d);
}

struct Arrival {
    uint32_t at;  // virtual tick at which the packet reaches the socket
    Bytes packet;
    uint32_t source;
};

// The network as seen through a raw socket, with a clock that only moves
// when the run waits, pauses, or a scripted delay passes.
class ScriptedNet : public PingPlatform {
public:
    // 1003 ms before the 32-bit tick count wraps to 0: in a run that starts
    // here, the second time-out, and a reply that comes 7 ms or more after
    // the second request (sent 1000 ms after the first), are measured across
    // the wrap.
    uint32_t now = 0xFFFFFC15u;
    std::vector<Arrival> queue;
    std::vector<Bytes> sent;
    std::vector<uint32_t> sentAt;
    std::vector<uint32_t> pauses;
    std::string output;
    bool running = true;
    bool receiveFails = false;
    // Decides whether send number n (0-based) succeeds.
    std::function<bool(size_t)> sendOk = [](size_t) { return true; };
    // Called after each send with the request; schedules what comes back.
    std::function<void(ScriptedNet&, const Bytes&)> answer = [](ScriptedNet&, const Bytes&) {};
    // Called after each Append, to stop the run from "the dialog".
    std::function<void(ScriptedNet&)> afterAppend = [](ScriptedNet&) {};

    bool Send(const uint8_t* message, size_t length) override {
        const size_t n = attempts++;
        if (!sendOk(n)) return false;
        sent.emplace_back(message, message + length);
        sentAt.push_back(now);
        answer(*this, sent.back());
        return true;
    }
    bool Receive(uint32_t timeoutMs, uint8_t* buffer, size_t capacity, size_t& length, uint32_t& source) override {
        EXPECT_LE(timeoutMs, kReceiveTimeoutMs);
        if (receiveFails) return false;
        // Earliest arrival first (ticks compared relative to now, so the
        // order holds across a wrap); equal times keep their order.
        auto next = std::min_element(queue.begin(), queue.end(),
                                     [this](const Arrival& a, const Arrival& b) { return a.at - now < b.at - now; });
        if (next == queue.end() || next->at - now > timeoutMs) {
            now += timeoutMs;
            return false;
        }
        now = next->at;
        length = std::min(capacity, next->packet.size());
        std::memcpy(buffer, next->packet.data(), length);
        source = next->source;
        queue.erase(next);
        return true;
    }
    uint32_t TickCount() override { return now; }
    void Pause(uint32_t ms) override {
        pauses.push_back(ms);
        now += ms;
    }
    void Append(const std::string& text) override {
        output += text;
        afterAppend(*this);
    }
    bool Running() override { return running; }

    void Deliver(uint32_t delay, Bytes packet, uint32_t source) {
        queue.push_back({now + delay, std::move(packet), source});
    }

private:
    size_t attempts = 0;
};

// The packet a raw socket delivers for an ICMP message from `from` to `to`.
Bytes Datagram(uint32_t from, uint32_t to, const Bytes& icmp) {
    const size_t total = 20 + icmp.size();
    Bytes p = {0x45, 0, static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total), 0, 0, 0, 0, 64, 1, 0, 0};
    for (uint32_t a : {from, to})
        for (int s = 24; s >= 0; s -= 8) p.push_back(static_cast<uint8_t>(a >> s));
    p.insert(p.end(), icmp.begin(), icmp.end());
    return p;
}

// The echo reply to `request`, with its type changed to 0.
Bytes Reply(const Bytes& request) {
    Bytes r = request;
    r[0] = kIcmpEchoReply;
    return r;
}

const uint32_t kLoopback = Addr(127, 0, 0, 1);
const uint32_t kPeer = Addr(10, 77, 0, 2);
const uint32_t kHost = Addr(10, 77, 0, 1);
const uint16_t kId = 0x4D2;

std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l;
    return s;
}

const std::string kStats4of4Loopback =
    "\r\n127.0.0.1 的 统计信息：\r\n\t数据包：已发送 = 4，已接收 = 4，丢包 = 0\r\n\r\n\r\n";

TEST(PingTexts, ExactLines) {
    EXPECT_EQ(HeaderText(Addr(192, 168, 1, 254)), "正在 ping 192.168.1.254 具有 64 字节的数据：\r\n");
    EXPECT_EQ(ReplyText(kLoopback, 64, 0), "来自 127.0.0.1 的回复：字节=64  时间<1 ms\r\n");
    EXPECT_EQ(ReplyText(Addr(255, 0, 10, 0), 64, 1), "来自 255.0.10.0 的回复：字节=64  时间=1 ms\r\n");
    EXPECT_EQ(ReplyText(kPeer, 64, 999), "来自 10.77.0.2 的回复：字节=64  时间=999 ms\r\n");
    EXPECT_EQ(std::string(kTimeoutText), "请求超时，接收失败。\r\n");
    EXPECT_EQ(std::string(kSendFailedText), "发送失败。\r\n");
    EXPECT_EQ(StatisticsText(Addr(0, 0, 0, 0), 0, 0),
              "\r\n0.0.0.0 的 统计信息：\r\n\t数据包：已发送 = 0，已接收 = 0，丢包 = 0\r\n\r\n\r\n");
    EXPECT_EQ(StatisticsText(kPeer, 4, 1),
              "\r\n10.77.0.2 的 统计信息：\r\n\t数据包：已发送 = 4，已接收 = 1，丢包 = 3\r\n\r\n\r\n");
}

// In English the lines take the words of an English system's ping; the
// structure, the line breaks and the figures stay those of the Chinese ones.
TEST(PingTexts, EnglishLines) {
    EnglishUi english;
    EXPECT_EQ(HeaderText(Addr(192, 168, 1, 254)), "Pinging 192.168.1.254 with 64 bytes of data:\r\n");
    EXPECT_EQ(ReplyText(kLoopback, 64, 0), "Reply from 127.0.0.1: bytes=64 time<1ms\r\n");
    EXPECT_EQ(ReplyText(Addr(255, 0, 10, 0), 64, 1), "Reply from 255.0.10.0: bytes=64 time=1ms\r\n");
    EXPECT_EQ(ReplyText(kPeer, 64, 999), "Reply from 10.77.0.2: bytes=64 time=999ms\r\n");
    EXPECT_EQ(std::string(kTimeoutText), "Request timed out.\r\n");
    EXPECT_EQ(std::string(kSendFailedText), "Send failed.\r\n");
    EXPECT_EQ(StatisticsText(kPeer, 4, 1),
              "\r\nPing statistics for 10.77.0.2:\r\n\tPackets: Sent = 4, Received = 1, Lost = 3\r\n\r\n\r\n");
}

TEST(PingRun, EnglishRunWithRepliesTimeOutsAndFailedSends) {
    EnglishUi english;
    ScriptedNet net;
    net.sendOk = [](size_t n) { return n != 3; };
    net.answer = [](ScriptedNet& n, const Bytes& req) {
        const uint16_t seq = static_cast<uint16_t>(req[6] | (req[7] << 8));
        if (seq == 0) n.Deliver(0, Datagram(kPeer, kHost, Reply(req)), kPeer);
        if (seq == 1) n.Deliver(12, Datagram(kPeer, kHost, Reply(req)), kPeer);
    };
    const PingTally t = RunPasses(net, kPeer, kId);
    EXPECT_EQ(net.output,
              "Pinging 10.77.0.2 with 64 bytes of data:\r\n"
              "Reply from 10.77.0.2: bytes=64 time<1ms\r\n"
              "Reply from 10.77.0.2: bytes=64 time=12ms\r\n"
              "Request timed out.\r\n"
              "Send failed.\r\n"
              "\r\nPing statistics for 10.77.0.2:\r\n\tPackets: Sent = 3, Received = 2, Lost = 1\r\n\r\n\r\n");
    EXPECT_EQ(t.sent, 3);
    EXPECT_EQ(t.received, 2);
}

TEST(PingRun, LoopbackSeesItsOwnRequestFirstAndStillCountsFourReplies) {
    ScriptedNet net;
    net.answer = [](ScriptedNet& n, const Bytes& req) {
        n.Deliver(0, Datagram(kLoopback, kLoopback, req), kLoopback);         // own request
        n.Deliver(0, Datagram(kLoopback, kLoopback, Reply(req)), kLoopback);  // the reply
    };
    const PingTally t = RunPasses(net, kLoopback, kId);

    const std::string reply = "来自 127.0.0.1 的回复：字节=64  时间<1 ms\r\n";
    EXPECT_EQ(net.output,
              Lines({"正在 ping 127.0.0.1 具有 64 字节的数据：\r\n", reply, reply, reply, reply, kStats4of4Loopback}));
    EXPECT_EQ(t.sent, 4);
    EXPECT_EQ(t.received, 4);
    EXPECT_TRUE(t.finished);
    ASSERT_EQ(net.sent.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EchoRequest expected;
        expected.Init(kId);
        expected.Stamp(static_cast<uint16_t>(i), net.sentAt[i]);
        EXPECT_EQ(net.sent[i], Bytes(expected.bytes.begin(), expected.bytes.end())) << "request " << i;
        if (i > 0) {
            EXPECT_EQ(net.sentAt[i] - net.sentAt[i - 1], 1000u) << "reply, then the 1000 ms pause";
        }
    }
    EXPECT_EQ(net.pauses, std::vector<uint32_t>(4, kReplyPauseMs));
}

TEST(PingRun, RoundTripIsTickMinusEchoedStamp) {
    ScriptedNet net;
    uint32_t delay = 0;
    net.answer = [&delay](ScriptedNet& n, const Bytes& req) {
        n.Deliver(delay, Datagram(kPeer, kHost, Reply(req)), kPeer);
        delay = delay == 0 ? 7 : delay * 10;  // 0, 7, 70, 700 ms
    };
    RunPasses(net, kPeer, kId);
    EXPECT_EQ(net.output,
              Lines({"正在 ping 10.77.0.2 具有 64 字节的数据：\r\n", "来自 10.77.0.2 的回复：字节=64  时间<1 ms\r\n",
                     "来自 10.77.0.2 的回复：字节=64  时间=7 ms\r\n", "来自 10.77.0.2 的回复：字节=64  时间=70 ms\r\n",
                     "来自 10.77.0.2 的回复：字节=64  时间=700 ms\r\n", StatisticsText(kPeer, 4, 4)}));
    // The 7 ms round trip was stamped before the tick count wrapped and
    // measured after it.
    ASSERT_EQ(net.sentAt.size(), 4u);
    EXPECT_GT(net.sentAt[1], 0xFFFFFFFFu - 7u);
}

TEST(PingRun, SilentAddressTimesOutFourTimesOneSecondApart) {
    ScriptedNet net;
    const uint32_t dead = Addr(10, 77, 0, 9);
    const PingTally t = RunPasses(net, dead, kId);
    EXPECT_EQ(
        net.output,
        Lines({"正在 ping 10.77.0.9 具有 64 字节的数据：\r\n", kTimeoutText, kTimeoutText, kTimeoutText, kTimeoutText,
               "\r\n10.77.0.9 的 统计信息：\r\n\t数据包：已发送 = 4，已接收 = 0，丢包 = 4\r\n\r\n\r\n"}));
    EXPECT_EQ(t.sent, 4);
    EXPECT_EQ(t.received, 0);
    ASSERT_EQ(net.sentAt.size(), 4u);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(net.sentAt[i] - net.sentAt[i - 1], 1000u);
    EXPECT_LT(net.sentAt[2], net.sentAt[1]) << "the second time-out runs across the wrap of the tick count";
    EXPECT_TRUE(net.pauses.empty()) << "a time-out is followed by the next request at once";
}

TEST(PingRun, PacketsThatAreNotTheReplyAreIgnoredWithinTheSameTimeOut) {
    // Before each real reply: the own request, another program's reply, a
    // late reply to the previous sequence, a host-unreachable report and an
    // 84-byte echo reply. None of them counts, none ends the wait early, and
    // the real reply still arrives within the 1000 ms.
    ScriptedNet net;
    net.answer = [](ScriptedNet& n, const Bytes& req) {
        Bytes other = Reply(req);
        other[4] ^= 0xFF;
        Bytes late = Reply(req);
        late[6] = static_cast<uint8_t>(late[6] - 1);
        Bytes unreachable = {3, 1, 0, 0, 0, 0, 0, 0};
        const Bytes quoted = Datagram(kHost, kPeer, req);
        unreachable.insert(unreachable.end(), quoted.begin(), quoted.begin() + 28);
        Bytes big = Reply(req);
        big.insert(big.end(), 20, 0x45);
        n.Deliver(0, Datagram(kHost, kPeer, req), kHost);
        n.Deliver(100, Datagram(kPeer, kHost, other), kPeer);
        n.Deliver(200, Datagram(kPeer, kHost, late), kPeer);
        n.Deliver(300, Datagram(Addr(10, 77, 0, 254), kHost, unreachable), Addr(10, 77, 0, 254));
        n.Deliver(400, Datagram(kPeer, kHost, big), kPeer);
        n.Deliver(999, Datagram(kPeer, kHost, Reply(req)), kPeer);
    };
    const PingTally t = RunPasses(net, kPeer, kId);
    const std::string reply = "来自 10.77.0.2 的回复：字节=64  时间=999 ms\r\n";
    EXPECT_EQ(net.output, Lines({HeaderText(kPeer), reply, reply, reply, reply, StatisticsText(kPeer, 4, 4)}));
    EXPECT_EQ(t.received, 4);
}

TEST(PingRun, NoiseOnlyMeansTimeOutAfterTheFullSecond) {
    // Only other traffic arrives; the wait ends 1000 ms after it began, not
    // at the first foreign packet, and nothing counts as a reply.
    ScriptedNet net;
    const uint32_t dead = Addr(10, 77, 0, 9);
    net.answer = [](ScriptedNet& n, const Bytes& req) {
        n.Deliver(0, Datagram(kHost, Addr(10, 77, 0, 9), req), kHost);  // an own request seen on the socket
        Bytes other = Reply(req);
        other[5] ^= 0x80;
        n.Deliver(500, Datagram(kPeer, kHost, other), kPeer);
        // The real reply, too late: it arrives during the next request's wait.
        n.Deliver(1500, Datagram(Addr(10, 77, 0, 9), kHost, Reply(req)), Addr(10, 77, 0, 9));
    };
    const PingTally t = RunPasses(net, dead, kId);
    EXPECT_EQ(t.sent, 4);
    EXPECT_EQ(t.received, 0);
    EXPECT_EQ(net.output, Lines({HeaderText(dead), kTimeoutText, kTimeoutText, kTimeoutText, kTimeoutText,
                                 StatisticsText(dead, 4, 0)}));
    ASSERT_EQ(net.sentAt.size(), 4u);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(net.sentAt[i] - net.sentAt[i - 1], 1000u);
}

TEST(PingRun, FailedSendsFollowEachOtherAtOnceAndAreNotCounted) {
    ScriptedNet net;
    net.sendOk = [](size_t) { return false; };
    const uint32_t start = net.now;
    const PingTally t = RunPasses(net, kPeer, kId);
    EXPECT_EQ(net.output, Lines({HeaderText(kPeer), kSendFailedText, kSendFailedText, kSendFailedText, kSendFailedText,
                                 StatisticsText(kPeer, 0, 0)}));
    EXPECT_EQ(t.sent, 0);
    EXPECT_EQ(net.now, start) << "no waiting at all";
}

TEST(PingRun, MixedPassesAndStatisticsNameTheLastReplysSource) {
    // Pass 0 fails to send, pass 1 is answered from one address, pass 2 from
    // another (say, a reply to a broadcast ping), pass 3 times out.
    ScriptedNet net;
    const uint32_t dest = Addr(10, 77, 0, 255);
    net.sendOk = [](size_t n) { return n != 0; };
    net.answer = [](ScriptedNet& n, const Bytes& req) {
        const uint16_t seq = static_cast<uint16_t>(req[6] | (req[7] << 8));
        if (seq == 1) n.Deliver(3, Datagram(kPeer, kHost, Reply(req)), kPeer);
        if (seq == 2) n.Deliver(4, Datagram(Addr(10, 77, 0, 3), kHost, Reply(req)), Addr(10, 77, 0, 3));
    };
    const PingTally t = RunPasses(net, dest, kId);
    EXPECT_EQ(
        net.output,
        Lines({HeaderText(dest), kSendFailedText, ReplyText(kPeer, 64, 3), ReplyText(Addr(10, 77, 0, 3), 64, 4),
               kTimeoutText, "\r\n10.77.0.3 的 统计信息：\r\n\t数据包：已发送 = 3，已接收 = 2，丢包 = 1\r\n\r\n\r\n"}));
    EXPECT_EQ(t.sent, 3);
    EXPECT_EQ(t.received, 2);
    ASSERT_EQ(net.sent.size(), 3u);
    EXPECT_EQ(net.sent[0][6], 1) << "the failed send still used sequence 0";
}

TEST(PingRun, FailingReceivePrintsTimeOutAtOnce) {
    ScriptedNet net;
    net.receiveFails = true;
    const uint32_t start = net.now;
    const PingTally t = RunPasses(net, kPeer, kId);
    EXPECT_EQ(net.output, Lines({HeaderText(kPeer), kTimeoutText, kTimeoutText, kTimeoutText, kTimeoutText,
                                 StatisticsText(kPeer, 4, 0)}));
    EXPECT_EQ(t.sent, 4);
    EXPECT_EQ(net.now, start);
}

TEST(PingRun, StopEndsAfterThePassInProgressWithoutStatistics) {
    for (int stopAfterLines : {1, 2, 4}) {  // header only, header and one pass, three passes
        ScriptedNet net;
        int lines = 0;
        net.answer = [](ScriptedNet& n, const Bytes& req) { n.Deliver(0, Datagram(kPeer, kHost, Reply(req)), kPeer); };
        net.afterAppend = [&lines, stopAfterLines](ScriptedNet& n) {
            if (++lines == stopAfterLines) n.running = false;
        };
        const PingTally t = RunPasses(net, kPeer, kId);
        EXPECT_FALSE(t.finished);
        EXPECT_EQ(t.sent, stopAfterLines - 1);
        EXPECT_EQ(net.output.find("统计信息"), std::string::npos);
        size_t replies = 0;
        for (size_t p = net.output.find("来自"); p != std::string::npos; p = net.output.find("来自", p + 1)) ++replies;
        EXPECT_EQ(replies, static_cast<size_t>(stopAfterLines - 1)) << net.output;
    }
}

TEST(PingRun, EachRunStartsAtSequenceZero) {
    ScriptedNet net;
    net.answer = [](ScriptedNet& n, const Bytes& req) { n.Deliver(1, Datagram(kPeer, kHost, Reply(req)), kPeer); };
    RunPasses(net, kPeer, kId);
    RunPasses(net, kPeer, kId);
    ASSERT_EQ(net.sent.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(net.sent[i][6] | (net.sent[i][7] << 8), static_cast<int>(i % 4));
    EXPECT_EQ(net.output, Lines({HeaderText(kPeer), ReplyText(kPeer, 64, 1), ReplyText(kPeer, 64, 1),
                                 ReplyText(kPeer, 64, 1), ReplyText(kPeer, 64, 1), StatisticsText(kPeer, 4, 4),
                                 HeaderText(kPeer), ReplyText(kPeer, 64, 1), ReplyText(kPeer, 64, 1),
                                 ReplyText(kPeer, 64, 1), ReplyText(kPeer, 64, 1), StatisticsText(kPeer, 4, 4)}));
}

}  // namespace
