// A simulated module of the simulator: its identity, its 204-byte record,
// the faults it shows on demand, and the datagrams it answers a request with.
// No I/O here; modsim.cpp receives, schedules and sends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modcfg/wire/config_packet.h"

namespace modsim {

using modcfg::MacAddress;
using Record = std::array<std::uint8_t, modcfg::packet::kRecordSize>;

// Which requests a fault applies to.
enum class FaultScope { Any, Search, Get, Set, Reset };

struct Faults {
    FaultScope scope = FaultScope::Any;
    bool silent = false;                  // send nothing
    int delayMs = 0;                      // wait before replying
    int copies = 1;                       // send the reply this many times
    bool wrongMac = false;                // module MAC of the reply altered
    std::optional<int> code;              // response code instead of request + 0x80
    std::optional<int> dataLength;        // data length byte instead of the true one
    std::optional<std::size_t> truncate;  // send only this many bytes
    std::optional<std::size_t> overLong;  // send this many bytes (over 285), zero padded
    std::optional<std::size_t> flip;      // data byte whose low bit is flipped (get record, set echo)
    std::optional<std::size_t> corrupt;   // set: the module keeps (and echoes) the record with this byte's low bit
                                          // flipped, as a module that stores a wrong record
    std::optional<MacAddress> pcMac;      // PC MAC of a set reply instead of the request's
    bool stray = false;                   // send a foreign datagram before the reply
};

enum class ReplyTo { Sender, Broadcast };

struct Module {
    MacAddress mac{};
    int version = 0;
    Record record{};
    Record factory{};  // restored by FactoryReset
    Faults faults;
    ReplyTo replyTo = ReplyTo::Sender;
    // After a SetAll or SetBasic it answers, the module restarts and hears
    // nothing for this long (0: it answers at once).
    int rebootMs = 0;
    // Milliseconds after the simulator's start at which the module arrives
    // (is switched on at the line); before it, it hears nothing.
    int appearMs = 0;

    std::string Name() const;  // record bytes 5..25 up to the first zero
    const std::uint8_t* Ip() const { return record.data() + 32; }
};

// A plausible record for a module (name at most 20 bytes).
Record DefaultRecord(const std::string& name, const MacAddress& mac, const std::uint8_t ip[4], int version,
                     bool twoPorts);

// One datagram to send, after `delayMs`, to the sender or the broadcast address.
struct Outgoing {
    std::vector<std::uint8_t> bytes;
    int delayMs = 0;
    ReplyTo to = ReplyTo::Sender;
};

// What the module sends for one request datagram (possibly nothing), and
// whether its record changed. Requests without the flag, of unknown codes or
// addressed to another module get no answer.
std::vector<Outgoing> Answer(Module& module, const std::uint8_t* request, std::size_t size, bool* recordChanged);

// A datagram that is no configuration packet (foreign traffic).
std::vector<std::uint8_t> ForeignDatagram(unsigned serial);

// Parses "02:5A:51:00:00:01" (also with '-'); false when malformed.
bool ParseMac(const std::string& text, MacAddress* mac);
// Parses a dotted IPv4 address; false when malformed.
bool ParseIpv4(const std::string& text, std::uint8_t out[4]);

}  // namespace modsim
