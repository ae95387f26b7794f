// ICMP echo messages: the Internet checksum, the 44 request bytes and the
// test that picks the echo reply out of what a raw socket receives.
#include "linkbench/ping/icmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace ping;

namespace {

using Bytes = std::vector<uint8_t>;

// Wire bytes of a checksum value returned by IcmpChecksum (stored least
// significant byte first).
Bytes Wire(uint16_t value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }

// RFC 1071 written the textbook way, over big-endian words with the odd
// byte padded by a zero byte; returns the two checksum bytes on the wire.
Bytes ReferenceWire(const Bytes& message) {
    uint32_t sum = 0;
    for (size_t i = 0; i < message.size(); i += 2) {
        const uint32_t hi = message[i];
        const uint32_t lo = i + 1 < message.size() ? message[i + 1] : 0;
        sum += (hi << 8) | lo;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    const uint16_t c = static_cast<uint16_t>(~sum);
    return {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

struct ChecksumVector {
    const char* name;
    Bytes message;
    Bytes wire;  // the checksum bytes as they go on the wire
};

TEST(IcmpChecksum, KnownVectors) {
    const ChecksumVector vectors[] = {
        {"RFC 1071 worked example", {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, {0x22, 0x0D}},
        {"IPv4 header with zero checksum field",
         {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11,
          0x00, 0x00, 0xC0, 0xA8, 0x00, 0x01, 0xC0, 0xA8, 0x00, 0xC7},
         {0xB8, 0x61}},
        {"odd length: last byte is the first half of a zero-padded word", {0x12, 0x34, 0x56}, {0x97, 0xCB}},
        {"single byte", {0x01}, {0xFE, 0xFF}},
        {"empty message", {}, {0xFF, 0xFF}},
        {"all ones sum to negative zero", {0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00}},
        // 0xFFFF + 0xFFFF + 0x0001 = 0x1FFFF: the first fold gives 0x10000,
        // only the second fold brings the carry back in.
        {"carry needs the second fold", {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00}, {0xFE, 0xFF}},
        {"odd length with carries", {0xFF, 0xFF, 0xFF}, {0x00, 0xFF}},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(Wire(IcmpChecksum(v.message.data(), v.message.size())), v.wire) << v.name;
        EXPECT_EQ(ReferenceWire(v.message), v.wire) << "reference disagrees: " << v.name;
    }
}

TEST(IcmpChecksum, MatchesReferenceAndVerifiesToZeroForRandomMessages) {
    std::mt19937 rng(7730);
    for (size_t length = 2; length <= 300; ++length) {
        Bytes m(length);
        for (auto& b : m) b = static_cast<uint8_t>(rng());
        m[0] = m[1] = 0;  // the checksum field, zero while computing
        const uint16_t c = IcmpChecksum(m.data(), m.size());
        ASSERT_EQ(Wire(c), ReferenceWire(m)) << "length " << length;
        m[0] = static_cast<uint8_t>(c);
        m[1] = static_cast<uint8_t>(c >> 8);
        // A message carrying its checksum sums to all ones.
        ASSERT_EQ(IcmpChecksum(m.data(), m.size()), 0) << "length " << length;
    }
}

TEST(EchoRequest, BytesOfAStampedRequest) {
    EchoRequest r;
    r.Init(0x1234);
    r.Stamp(2, 0x11223344);
    Bytes expected = {0x08, 0x00, 0x07, 0x55, 0x34, 0x12, 0x02, 0x00, 0x44, 0x33, 0x22, 0x11};
    expected.insert(expected.end(), 32, 0x45);
    ASSERT_EQ(r.bytes.size(), 44u);
    EXPECT_EQ(Bytes(r.bytes.begin(), r.bytes.end()), expected);
    EXPECT_EQ(r.Identifier(), 0x1234);
    EXPECT_EQ(r.Sequence(), 2);
    EXPECT_EQ(r.TimeStamp(), 0x11223344u);
}

TEST(EchoRequest, RestampingRecomputesTheChecksumFromZero) {
    EchoRequest reused;
    reused.Init(0xBEEF);
    for (uint16_t seq = 0; seq < 4; ++seq) {
        const uint32_t tick = 0xFFFFFF00u + seq * 1000u;
        reused.Stamp(seq, tick);
        EchoRequest fresh;
        fresh.Init(0xBEEF);
        fresh.Stamp(seq, tick);
        EXPECT_EQ(reused.bytes, fresh.bytes) << "sequence " << seq;
        EXPECT_EQ(IcmpChecksum(reused.bytes.data(), reused.bytes.size()), 0) << "sequence " << seq;
        Bytes payload(reused.bytes.begin(), reused.bytes.end());
        payload[2] = payload[3] = 0;
        EXPECT_EQ(Bytes(reused.bytes.begin() + 2, reused.bytes.begin() + 4), ReferenceWire(payload));
    }
}

// A 64-byte packet as a raw socket delivers the answer to `request`: IPv4
// header (no options) followed by the echoed message with type 0.
Bytes ReplyPacket(const EchoRequest& request) {
    Bytes p = {0x45, 0x00, 0x00, 0x40, 0x12, 0x34, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00, 127, 0, 0, 1, 127, 0, 0, 1};
    p.insert(p.end(), request.bytes.begin(), request.bytes.end());
    p[20] = kIcmpEchoReply;
    p[22] = p[23] = 0;
    const uint16_t c = IcmpChecksum(p.data() + 20, 44);
    p[22] = static_cast<uint8_t>(c);
    p[23] = static_cast<uint8_t>(c >> 8);
    return p;
}

TEST(IsEchoReplyTo, OnlyThisRequestsEchoReplyCounts) {
    EchoRequest request;
    request.Init(0x0A0B);
    request.Stamp(1, 5000);
    const Bytes reply = ReplyPacket(request);

    struct Case {
        const char* name;
        Bytes packet;
        bool counts;
    };
    std::vector<Case> cases;
    cases.push_back({"the echo reply", reply, true});
    {
        Bytes own = reply;  // on 127.0.0.1 the socket sees its own request first
        own[20] = kIcmpEchoRequest;
        cases.push_back({"own echo request looped back", own, false});
    }
    {
        Bytes other = reply;
        other[24] ^= 0x01;
        cases.push_back({"reply to another program (identifier)", other, false});
    }
    {
        Bytes late = reply;
        late[26] = 0;  // sequence 0: a late answer to the previous request
        cases.push_back({"late reply to an earlier request", late, false});
    }
    {
        Bytes high = reply;
        high[27] = 0x01;  // sequence 0x0101: identifier and sequence are little-endian
        cases.push_back({"sequence differs in its high byte", high, false});
    }
    {
        Bytes unreachable(reply.begin(), reply.begin() + 20);  // type 3 quoting the request
        Bytes icmp = {3, 1, 0, 0, 0, 0, 0, 0};
        unreachable.insert(unreachable.end(), icmp.begin(), icmp.end());
        unreachable.insert(unreachable.end(), reply.begin(), reply.begin() + 28);
        cases.push_back({"host unreachable quoting the request", unreachable, false});
    }
    {
        Bytes shorter(reply.begin(), reply.end() - 1);
        cases.push_back({"63 bytes", shorter, false});
    }
    {
        Bytes longer = reply;
        longer.push_back(0x45);
        cases.push_back({"65 bytes", longer, false});
    }
    {
        Bytes options = reply;  // IHL 6: the echo would not start at offset 20
        options[0] = 0x46;
        cases.push_back({"IP header with options", options, false});
    }
    for (const auto& c : cases)
        EXPECT_EQ(IsEchoReplyTo(c.packet.data(), c.packet.size(), 0x0A0B, 1), c.counts) << c.name;
    EXPECT_FALSE(IsEchoReplyTo(nullptr, 64, 0x0A0B, 1));
    EXPECT_EQ(EchoedTimeStamp(reply.data()), 5000u);
}

}  // namespace
