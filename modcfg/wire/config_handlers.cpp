// Get, set and reset reply judges (see config_handlers.h).
#include "modcfg/wire/config_handlers.h"

#include <cstring>

namespace modcfg {

static bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

static bool SameModule(const std::uint8_t* reply, const std::uint8_t* request) {
    return SameBytes(reply + packet::kModuleMacOffset, request + packet::kModuleMacOffset, 6);
}

ReplyVerdict JudgeGetReply(const std::uint8_t* reply, const std::uint8_t* request) {
    ReplyVerdict v;
    if (reply[packet::kCommandOffset] != 0x82 || !SameModule(reply, request)) return v;
    if (reply[packet::kDataLengthOffset] != DeviceConfig::kSize) {
        v.result = -1;
        v.status = &ConfigTexts::kGetFailed;
        return v;
    }
    v.result = 0;
    v.takeRecord = true;
    v.status = &ConfigTexts::kGetSuccess;
    return v;
}

ReplyVerdict JudgeSetReply(const std::uint8_t* reply, const std::uint8_t* request, const MacAddress& localMac) {
    ReplyVerdict v;
    const std::uint8_t code = reply[packet::kCommandOffset];
    if (code != 0x81 && code != 0x85 && code != 0x86 && code != 0x87) return v;
    if (!SameModule(reply, request)) return v;
    if (!SameBytes(reply + packet::kPcMacOffset, localMac.data(), localMac.size())) return v;
    // The request's data length is at most 255, so the comparison stays
    // inside both 285-byte buffers.
    const std::size_t length = request[packet::kDataLengthOffset];
    if (!SameBytes(reply + packet::kDataOffset, request + packet::kDataOffset, length)) {
        v.result = -1;
        v.status = &ConfigTexts::kSetFailed;
        return v;
    }
    v.result = 0;
    switch (code) {
    case 0x81:
        v.status = &ConfigTexts::kSetAllSuccess;
        v.rebootLock = true;
        break;
    case 0x85:
        v.status = &ConfigTexts::kSetBasicSuccess;
        v.rebootLock = true;
        break;
    case 0x86: v.status = &ConfigTexts::kSetPort1Success; break;
    default: v.status = &ConfigTexts::kSetPort2Success; break;
    }
    return v;
}

ReplyVerdict JudgeResetReply(const std::uint8_t* reply, const std::uint8_t* request) {
    ReplyVerdict v;
    if (reply[packet::kCommandOffset] != 0x83 || !SameModule(reply, request)) {
        v.result = -1;
        return v;
    }
    v.result = 0;
    v.status = &ConfigTexts::kResetSuccess;
    return v;
}

}  // namespace modcfg
