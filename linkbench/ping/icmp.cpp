// ICMP echo messages of the Ping tool (see icmp.h).
#include "linkbench/ping/icmp.h"

namespace ping {

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

uint16_t IcmpChecksum(const uint8_t* bytes, size_t length) {
    // A 64-bit accumulator cannot overflow for any message that fits in
    // memory; the carries are folded back until the sum fits in 16 bits
    // (twice for any message shorter than 128 KiB).
    uint64_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2) sum += Get16(bytes + i);
    if (i < length) sum += bytes[i];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

void EchoRequest::Init(uint16_t identifier) {
    bytes.fill(0);
    bytes[kOffType] = kIcmpEchoRequest;
    bytes[kOffCode] = 0;
    Put16(&bytes[kOffIdentifier], identifier);
    for (size_t i = 0; i < kEchoDataSize; ++i) bytes[kOffData + i] = kEchoData;
}

void EchoRequest::Stamp(uint16_t sequence, uint32_t tickCount) {
    Put16(&bytes[kOffChecksum], 0);
    Put32(&bytes[kOffTimeStamp], tickCount);
    Put16(&bytes[kOffSequence], sequence);
    Put16(&bytes[kOffChecksum], IcmpChecksum(bytes.data(), bytes.size()));
}

uint16_t EchoRequest::Identifier() const { return Get16(&bytes[kOffIdentifier]); }
uint16_t EchoRequest::Sequence() const { return Get16(&bytes[kOffSequence]); }
uint32_t EchoRequest::TimeStamp() const { return Get32(&bytes[kOffTimeStamp]); }

bool IsEchoReplyTo(const uint8_t* packet, size_t length, uint16_t identifier, uint16_t sequence) {
    if (packet == nullptr || length != kReplyPacketSize) return false;
    // Version 4 with a 20-byte header: only then does the echo start at 20.
    if (packet[0] != 0x45) return false;
    const uint8_t* icmp = packet + kIpHeaderSize;
    return icmp[kOffType] == kIcmpEchoReply && Get16(icmp + kOffIdentifier) == identifier &&
           Get16(icmp + kOffSequence) == sequence;
}

uint32_t EchoedTimeStamp(const uint8_t* packet) { return Get32(packet + kIpHeaderSize + kOffTimeStamp); }

}  // namespace ping
