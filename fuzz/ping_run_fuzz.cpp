// Fuzzes a Ping run with whatever a raw socket might deliver: the input
// scripts where the clock starts (so that round trips cross the 32-bit tick
// wrap), when the run is stopped, and for each request whether the send
// works and which packets arrive when (arbitrary bytes, or the real reply
// with some bytes flipped).
// Checks that a run always prints the header; that a run left alone prints
// exactly one line per request and the statistics, never counts more
// replies than requests, and counts a packet only if it is this request's
// echo reply; that a reply with its time stamp intact shows a round trip
// within the receive time-out; and that a stopped run ends at the next check
// of its flag: no statistics, one line per pass it finished, and no send,
// receive, pause or output after the flag was found cleared.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "linkbench/ping/icmp.h"
#include "linkbench/ping/ping_run.h"

namespace {

struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

class FuzzNet : public ping::PingPlatform {
public:
    // stopAt: the check of the run flag (0 before the first pass, n after the
    // n-th) from which on the flag reads cleared; beyond the last check the
    // run is never stopped.
    FuzzNet(Input in, uint32_t start, int stopAt) : now(start), in_(in), stopAt_(stopAt) {}
    uint32_t now;
    int counted = 0;
    int intactReplies = 0;  // counted replies whose time stamp came back unchanged
    int flagChecks = 0;
    std::string output;
    std::vector<uint8_t> lastRequest;

    bool Send(const uint8_t* m, size_t len) override {
        AfterStopIsFault();
        if (len != ping::kEchoRequestSize || ping::IcmpChecksum(m, len) != 0) std::abort();
        lastRequest.assign(m, m + len);
        pending_ = in_.Byte() % 4;  // packets scripted for this request
        return (in_.Byte() & 7) != 0;
    }
    bool Receive(uint32_t timeoutMs, uint8_t* buf, size_t cap, size_t& length, uint32_t& source) override {
        AfterStopIsFault();
        if (pending_ == 0) {
            now += timeoutMs;
            return false;
        }
        --pending_;
        const uint32_t delay = in_.Byte() * 8u;
        if (delay > timeoutMs) {
            now += timeoutMs;
            return false;
        }
        now += delay;
        std::vector<uint8_t> pkt;
        const uint8_t kind = in_.Byte();
        if (kind & 1) {  // the real reply, possibly damaged
            pkt = {0x45, 0, 0, 64, 0, 0, 0, 0, 64, 1, 0, 0, 10, 0, 0, 2, 10, 0, 0, 1};
            pkt.insert(pkt.end(), lastRequest.begin(), lastRequest.end());
            pkt[20] = ping::kIcmpEchoReply;
            for (int flips = kind >> 5; flips > 0; --flips) pkt[in_.Byte() % pkt.size()] ^= in_.Byte() | 1;
        } else {
            const size_t len = in_.Byte() % 80;
            for (size_t i = 0; i < len; ++i) pkt.push_back(in_.Byte());
        }
        length = pkt.size() < cap ? pkt.size() : cap;
        if (length > 0) std::memcpy(buf, pkt.data(), length);
        source = 0x0A000002;
        const bool isReply =
            pkt.size() == 64 && pkt[0] == 0x45 && pkt[20] == 0 && std::memcmp(&pkt[24], &lastRequest[4], 4) == 0;
        if (isReply != ping::IsEchoReplyTo(buf, length, static_cast<uint16_t>(lastRequest[4] | lastRequest[5] << 8),
                                           static_cast<uint16_t>(lastRequest[6] | lastRequest[7] << 8)))
            std::abort();
        if (isReply) {
            pending_ = 0;
            ++counted;
            const size_t stamp = ping::kIpHeaderSize + ping::kOffTimeStamp;
            if (std::memcmp(&pkt[stamp], &lastRequest[ping::kOffTimeStamp], 4) == 0) ++intactReplies;
        }
        return true;
    }
    uint32_t TickCount() override { return now; }
    void Pause(uint32_t ms) override {
        AfterStopIsFault();
        now += ms;
    }
    void Append(const std::string& text) override {
        AfterStopIsFault();
        output += text;
    }
    bool Running() override {
        if (flagChecks++ >= stopAt_) stopped_ = true;
        return !stopped_;
    }
    bool Stopped() const { return stopped_; }

private:
    void AfterStopIsFault() const {
        if (stopped_) std::abort();
    }
    Input in_;
    int stopAt_;
    bool stopped_ = false;
    int pending_ = 0;
};

size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The checksum of any message, stored in its first two bytes, verifies.
    if (size >= 2) {
        std::vector<uint8_t> m(data, data + size);
        m[0] = m[1] = 0;
        const uint16_t c = ping::IcmpChecksum(m.data(), m.size());
        m[0] = static_cast<uint8_t>(c);
        m[1] = static_cast<uint8_t>(c >> 8);
        if (ping::IcmpChecksum(m.data(), m.size()) != 0) std::abort();
    }

    // The first byte places the stop (values past the last check of the run
    // flag leave the run alone), the next four the clock's start: most inputs
    // start it within a few seconds of the 32-bit wrap.
    Input in{data, size};
    const int stopAt = in.Byte() % 8;
    uint32_t start = 0;
    for (int i = 0; i < 4; ++i) start = (start << 8) | in.Byte();
    if (start & 1) start = 0xFFFFFFFFu - (start >> 20);
    FuzzNet net(in, start, stopAt);
    const ping::PingTally t = ping::RunPasses(net, 0x0A000002, 0x1234);
    const std::string& out = net.output;
    if (out.rfind(ping::HeaderText(0x0A000002), 0) != 0) std::abort();
    if (t.received > t.sent || t.sent > 4 || t.received != net.counted) std::abort();
    const size_t replies = Count(out, "来自 ");
    const size_t lines = replies + Count(out, ping::kTimeoutText) + Count(out, ping::kSendFailedText);
    if (replies != static_cast<size_t>(t.received)) std::abort();
    // Every counted reply with its time stamp intact came within the time-out.
    if (net.intactReplies == t.received) {
        for (size_t p = out.find(" 时间="); p != std::string::npos; p = out.find(" 时间=", p + 1)) {
            if (std::strtoul(out.c_str() + p + std::strlen(" 时间="), nullptr, 10) > ping::kReceiveTimeoutMs)
                std::abort();
        }
    }
    if (!net.Stopped()) {
        if (!t.finished || lines != 4 || Count(out, "统计信息") != 1 || net.flagChecks != 5) std::abort();
    } else {
        // Stopped at check n: the passes before it ran, nothing after it.
        if (t.finished || Count(out, "统计信息") != 0) std::abort();
        if (net.flagChecks != stopAt + 1 || lines != static_cast<size_t>(stopAt)) std::abort();
    }
    return 0;
}
