// One run of the Ping tool without the platform (see ping_run.h).
#include "linkbench/ping/ping_run.h"

#include <cstdio>

#include "linkbench/ping/icmp.h"

namespace ping {

// Carries out one ping run against an abstract platform and builds the text it shows. RunPasses
// stamps and sends one request at a time, and AwaitReply reads packets until one matches that
// request or the time is up. One request and one receive buffer serve the whole run, so a reply
// must be evaluated before the next pass overwrites it.
const char kTimeoutText[] = "请求超时，接收失败。\r\n";
const char kSendFailedText[] = "发送失败。\r\n";

std::string DottedAddress(uint32_t a) {
    char text[16];
    // The highest byte comes first, so 0xC0A80001 gives 192.168.0.1.
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (a >> 24) & 0xFFu, (a >> 16) & 0xFFu, (a >> 8) & 0xFFu, a & 0xFFu);
    return text;
}

std::string HeaderText(uint32_t destination) {
    return "正在 ping " + DottedAddress(destination) + " 具有 64 字节的数据：\r\n";
}

std::string ReplyText(uint32_t source, size_t bytes, uint32_t elapsedMs) {
    std::string text = "来自 " + DottedAddress(source) + " 的回复：字节=" + std::to_string(bytes) + " ";
    if (elapsedMs == 0) return text + " 时间<1 ms\r\n";
    return text + " 时间=" + std::to_string(elapsedMs) + " ms\r\n";
}

std::string StatisticsText(uint32_t address, int sent, int received) {
    return "\r\n" + DottedAddress(address) + " 的 统计信息：\r\n\t数据包：已发送 = " + std::to_string(sent) +
           "，已接收 = " + std::to_string(received) + "，丢包 = " + std::to_string(sent - received) + "\r\n\r\n\r\n";
}

namespace {

// Waits for the echo reply to the request just sent, within one time-out
// counted from the start of the wait. Packets that are not that reply are
// dropped and the wait goes on with the time that is left.
bool AwaitReply(PingPlatform& platform, const EchoRequest& request, uint8_t* buffer, size_t& length, uint32_t& source) {
    const uint32_t start = platform.TickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32.
        const uint32_t waited = platform.TickCount() - start;
        // Ends the wait even under steady unrelated traffic, and keeps the subtraction below from
        // wrapping to a huge time-out.
        if (waited >= kReceiveTimeoutMs) return false;
        if (!platform.Receive(kReceiveTimeoutMs - waited, buffer, kReceiveBufferSize, length, source)) return false;
        if (IsEchoReplyTo(buffer, length, request.Identifier(), request.Sequence())) return true;
    }
}

}  // namespace

PingTally RunPasses(PingPlatform& platform, uint32_t destination, uint16_t identifier) {
    PingTally tally;
    EchoRequest request;
    request.Init(identifier);
    uint16_t sequence = 0;
    bool replied = false;
    uint32_t lastSource = 0;
    uint8_t buffer[kReceiveBufferSize];

    platform.Append(HeaderText(destination));
    if (!platform.Running()) return tally;
    // The extra last pass sends nothing; it only appends the statistics and marks the run
    // finished.
    for (int pass = 0; pass <= kRequestsPerRun; ++pass) {
        if (pass == kRequestsPerRun) {
            platform.Append(StatisticsText(replied ? lastSource : destination, tally.sent, tally.received));
            tally.finished = true;
            return tally;
        }
        // The sequence advances even when the send fails, so a late reply to an earlier request
        // does not match this one.
        request.Stamp(sequence++, platform.TickCount());
        if (!platform.Send(request.bytes.data(), request.bytes.size())) {
            platform.Append(kSendFailedText);
        } else {
            // Failed sends are not counted, so they do not show as lost packets either.
            ++tally.sent;
            size_t length = 0;
            uint32_t source = 0;
            if (!AwaitReply(platform, request, buffer, length, source)) {
                platform.Append(kTimeoutText);
            } else {
                ++tally.received;
                replied = true;
                lastSource = source;
                const uint32_t now = platform.TickCount();
                platform.Append(ReplyText(source, length, now - EchoedTimeStamp(buffer)));
                platform.Pause(kReplyPauseMs);
            }
        }
        // A run stopped here returns its counts so far, without statistics and with finished not
        // set.
        if (!platform.Running()) return tally;
    }
    return tally;
}

}  // namespace ping
