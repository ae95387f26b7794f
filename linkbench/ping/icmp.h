// ICMP echo messages of the Ping tool: the 44-byte echo request it sends,
// the Internet checksum, and the test that decides whether a packet read
// from a raw ICMP socket is the answer to the request just sent.
//
// Multi-byte fields of the request are written least significant byte
// first; the checksum is computed so that this layout is correct on the
// wire (the one's-complement sum does not depend on the byte order in which
// the words are summed, as long as the result is stored the same way).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace ping {

constexpr size_t kEchoRequestSize = 44;  // 12-byte header and time stamp, 32 data bytes
constexpr size_t kEchoDataSize = 32;
constexpr uint8_t kEchoData = 0x45;
constexpr size_t kIpHeaderSize = 20;                                   // IPv4 header without options
constexpr size_t kReplyPacketSize = kIpHeaderSize + kEchoRequestSize;  // 64
constexpr uint8_t kIcmpEchoRequest = 8;
constexpr uint8_t kIcmpEchoReply = 0;

// Field offsets inside the ICMP message.
constexpr size_t kOffType = 0;
constexpr size_t kOffCode = 1;
constexpr size_t kOffChecksum = 2;
constexpr size_t kOffIdentifier = 4;
constexpr size_t kOffSequence = 6;
constexpr size_t kOffTimeStamp = 8;
constexpr size_t kOffData = 12;

// The Internet checksum (RFC 1071) of `length` bytes: the message is summed
// as 16-bit words read least significant byte first, a trailing odd byte
// counting as a word with that byte in its low half; the carries are folded
// back twice and the sum is complemented. Storing the result least
// significant byte first gives the correct checksum field on the wire.
// An empty message yields 0xFFFF.
uint16_t IcmpChecksum(const uint8_t* bytes, size_t length);

// The echo request of one run. Init sets type 8, code 0, the identifier and
// the 32 data bytes; Stamp prepares the request for one send.
struct EchoRequest {
    std::array<uint8_t, kEchoRequestSize> bytes{};

    void Init(uint16_t identifier);
    // Checksum field to 0, time stamp and sequence stored, then the checksum
    // over the 44 bytes computed and stored.
    void Stamp(uint16_t sequence, uint32_t tickCount);

    uint16_t Identifier() const;
    uint16_t Sequence() const;
    uint32_t TimeStamp() const;
};

// Whether `packet` (an IPv4 datagram as a raw ICMP socket delivers it, IP
// header first) is the echo reply to the request with `identifier` and
// `sequence`: 64 bytes long, a 20-byte IPv4 header, ICMP type 0 and the
// request's identifier and sequence echoed. Everything else that reaches a
// raw socket is not the answer: the request itself looped back (type 8),
// replies to other programs or to earlier requests, error reports.
bool IsEchoReplyTo(const uint8_t* packet, size_t length, uint16_t identifier, uint16_t sequence);

// The time stamp echoed in a reply packet accepted by IsEchoReplyTo
// (offset 28 of the packet, least significant byte first).
uint32_t EchoedTimeStamp(const uint8_t* packet);

}  // namespace ping
