// The decisions of the get, set and reset reply handlers: pure judges of one
// received 285-byte packet against the request that is out. They return the
// exchange result (0 complete, 1 keep listening, -1 failed) and what the
// dialog is to do; the glue carries that out.
#pragma once
#include <cstdint>

#include "modcfg/record/config_texts.h"
#include "modcfg/record/device_config.h"
#include "modcfg/wire/config_packet.h"

namespace modcfg {

struct ReplyVerdict {
    int result = 1;                              // 0, 1 or -1
    const platform::TextPair* status = nullptr;  // status line text, or none
    bool takeRecord = false;                     // get: copy data bytes 30..233 into the record and show it
    bool rebootLock = false;                     // set: lock the command controls for one timer period
};

// The length of that lock: the time the module takes to restart.
constexpr int kRebootLockMs = 5000;

// Get reply: code 0x82 from the requested module; anything else is not the
// reply awaited. A data length other than 204 fails the exchange.
ReplyVerdict JudgeGetReply(const std::uint8_t* reply, const std::uint8_t* request);

// Set reply: any of 0x81, 0x85, 0x86, 0x87 from the requested module for our
// adapter's MAC. Its data must echo the request's data over the request's
// data length; the status (and the lock for 0x81 / 0x85) follow the reply's
// own code, whichever set was sent.
ReplyVerdict JudgeSetReply(const std::uint8_t* reply, const std::uint8_t* request, const MacAddress& localMac);

// Reset reply: 0x83 from the requested module completes; any other datagram
// ends the exchange at once without a message.
ReplyVerdict JudgeResetReply(const std::uint8_t* reply, const std::uint8_t* request);

}  // namespace modcfg
