// Judges of the get, set and reset replies.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "modcfg/wire/config_handlers.h"

namespace {

using namespace modcfg;

using Packet = std::array<std::uint8_t, 285>;
const MacAddress kModule = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const MacAddress kPc = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};

// Builds the 285-byte request by hand instead of with the packet class, so the judges are tested
// against fixed offsets: flag at 0 to 15, code at 16, module MAC at 17 to 22, PC MAC at 23 to 28,
// data length at 29 and data from 30.
Packet Request(std::uint8_t code, bool withRecord) {
    Packet p{};
    // The text has 15 characters; the 16th byte copied is its terminating zero, which belongs to
    // the flag.
    std::memcpy(p.data(), "ZQ7730_CFG_FLAG", 16);
    p[16] = code;
    std::memcpy(p.data() + 17, kModule.data(), 6);
    if (withRecord) {
        std::memcpy(p.data() + 23, kPc.data(), 6);
        p[29] = 204;
        // Since 7 is odd, the 204 values differ from each other modulo 256, so a shifted or
        // repeated part of the record would be noticed.
        for (int i = 0; i < 204; ++i) p[30 + i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return p;
}

// The module's echo of a request, with the reply code.
Packet Reply(const Packet& request, std::uint8_t code) {
    Packet p = request;
    p[16] = code;
    return p;
}

// A verdict without a status gives an empty text, so a missing status fails the text comparison
// instead of dereferencing null.
std::string Text(const ReplyVerdict& v, bool chinese) { return v.status ? v.status->In(chinese) : ""; }

TEST(GetReply, AcceptsOnlyTheRequestedModulesRecord) {
    const Packet req = Request(2, false);
    Packet good = Reply(req, 0x82);
    // The get request carries length 0 and its echo does too; the judge takes the record only when
    // the reply declares 204 bytes.
    good[29] = 204;
    ReplyVerdict v = JudgeGetReply(good.data(), req.data());
    EXPECT_EQ(v.result, 0);
    EXPECT_TRUE(v.takeRecord);
    EXPECT_EQ(Text(v, false), "Get Config Success!");
    EXPECT_EQ(Text(v, true), "获取配置成功");

    Packet other = good;
    // One flipped bit in the last module MAC byte, 0x55 to 0x54, is enough to make the reply
    // foreign: result 1 and no status text, as opposed to -1 for a failure.
    other[22] ^= 1;
    v = JudgeGetReply(other.data(), req.data());
    EXPECT_EQ(v.result, 1);
    EXPECT_FALSE(v.takeRecord);
    EXPECT_EQ(v.status, nullptr);

    // 0x02 is the request's own code without the reply bit; the others are reply codes of other
    // commands.
    for (std::uint8_t code : {0x02, 0x81, 0x84, 0x83}) {
        Packet wrong = good;
        wrong[16] = code;
        EXPECT_EQ(JudgeGetReply(wrong.data(), req.data()).result, 1) << int(code);
    }
    // A flag that differs is not looked at.
    Packet noFlag = good;
    std::memset(noFlag.data(), 0, 16);
    EXPECT_EQ(JudgeGetReply(noFlag.data(), req.data()).result, 0);
}

TEST(GetReply, WrongLengthFailsWithoutTakingTheRecord) {
    const Packet req = Request(2, false);
    // 203 and 205 lie directly beside the accepted 204, so the length must match exactly. Code and
    // module MAC are right here, which is why the verdict is the failure -1 with a text and not
    // the silent 1.
    for (int length : {0, 203, 205, 255}) {
        Packet p = Reply(req, 0x82);
        p[29] = static_cast<std::uint8_t>(length);
        ReplyVerdict v = JudgeGetReply(p.data(), req.data());
        EXPECT_EQ(v.result, -1) << length;
        EXPECT_FALSE(v.takeRecord);
        EXPECT_EQ(Text(v, false), "Get Config Failed!");
        EXPECT_EQ(Text(v, true), "获取配置失败");
    }
}

TEST(SetReply, AnySetCodeIsAcceptedAndNamesTheResult) {
    const struct {
        std::uint8_t code;
        const char* english;
        const char* chinese;
        bool lock;
    } cases[] = {
        {0x81, "Config Success,device is rebooting,please operate later!", "配置成功,设备正在复位中,请稍后操作!", true},
        {0x85, "Basic Setting success,rebooting,please opearate later!", "基础配置成功,设备正在复位中,请稍后操作!",
         true},
        {0x86, "Port 1 Config Success!", "端口1配置成功!", false},
        {0x87, "Port 2 Config Success!", "端口2配置成功!", false},
    };
    // Every sent code is paired with every reply code. Request 6 answered with 0x81, for example,
    // still gives result 0, the 0x81 text and the reboot lock, because text and lock follow the
    // reply's code and not the request's.
    for (std::uint8_t sent : {1, 5, 6, 7}) {
        const Packet req = Request(sent, true);
        for (const auto& c : cases) {
            Packet rep = Reply(req, c.code);
            ReplyVerdict v = JudgeSetReply(rep.data(), req.data(), kPc);
            EXPECT_EQ(v.result, 0);
            EXPECT_EQ(v.rebootLock, c.lock);
            EXPECT_EQ(Text(v, false), c.english);
            EXPECT_EQ(Text(v, true), c.chinese);
        }
    }
}

TEST(SetReply, ForeignRepliesAreIgnored) {
    const Packet req = Request(1, true);
    // Each of the three packets breaks one condition and keeps the others, so each check is proved
    // on its own: 0x82 is no set code, offset 17 is the first module MAC byte and offset 28 the
    // last PC MAC byte.
    Packet otherCode = Reply(req, 0x82);
    Packet otherModule = Reply(req, 0x81);
    otherModule[17] ^= 0x80;
    Packet otherPc = Reply(req, 0x81);
    otherPc[28] ^= 0x01;
    for (const Packet* p : {&otherCode, &otherModule, &otherPc}) {
        ReplyVerdict v = JudgeSetReply(p->data(), req.data(), kPc);
        EXPECT_EQ(v.result, 1);
        EXPECT_EQ(v.status, nullptr);
        EXPECT_FALSE(v.rebootLock);
    }
    // The PC MAC is compared with the adapter's, not with the request's.
    Packet rep = Reply(req, 0x81);
    // The reply echoes kPc exactly as the request holds it. It is ignored only because the MAC
    // passed as third argument has changed since the request was built.
    const MacAddress refreshed = {0x02, 0, 0, 0, 0, 1};
    EXPECT_EQ(JudgeSetReply(rep.data(), req.data(), refreshed).result, 1);
}

TEST(SetReply, ChangedEchoFails) {
    const Packet req = Request(1, true);
    // Offsets 30, 130 and 233 are the first, a middle and the last byte of the 204-byte record, so
    // a comparison that starts late or stops early would be caught.
    for (int at : {30, 30 + 100, 30 + 203}) {
        Packet rep = Reply(req, 0x81);
        rep[at] ^= 0x01;
        ReplyVerdict v = JudgeSetReply(rep.data(), req.data(), kPc);
        // Code and both MACs match, so the reply counts as the module's own answer and the altered
        // record is a failure, -1, not a foreign datagram, 1. The reboot lock stays off although
        // 0x81 would otherwise set it.
        EXPECT_EQ(v.result, -1) << at;
        EXPECT_FALSE(v.rebootLock);
        EXPECT_EQ(Text(v, false), "Get Config Failed");
        EXPECT_EQ(Text(v, true), "配置失败");
    }
    // Bytes beyond the request's data length and the reply's own length byte
    // are not compared.
    Packet rep = Reply(req, 0x86);
    // The request's length byte limits the comparison to offsets 30 to 233, so offset 234 is the
    // first one outside it.
    rep[30 + 204] = 0x77;
    rep[29] = 10;
    EXPECT_EQ(JudgeSetReply(rep.data(), req.data(), kPc).result, 0);
}

// Reset has no result 1: a datagram that does not match gives -1 here, where the get and set
// judges would ignore it. The null status tells this case from a failure that has a text.
TEST(ResetReply, FirstForeignDatagramEndsTheExchange) {
    const Packet req = Request(3, false);
    Packet ok = Reply(req, 0x83);
    ReplyVerdict v = JudgeResetReply(ok.data(), req.data());
    EXPECT_EQ(v.result, 0);
    EXPECT_EQ(Text(v, false), "Reset Success");
    EXPECT_EQ(Text(v, true), "复位成功");

    Packet stray{};
    v = JudgeResetReply(stray.data(), req.data());
    EXPECT_EQ(v.result, -1);
    EXPECT_EQ(v.status, nullptr);
    Packet otherModule = ok;
    // Offset 20 is the fourth module MAC byte, 0x33 in the request. The code is still 0x83, so the
    // MAC alone causes the rejection.
    otherModule[20] = 0;
    EXPECT_EQ(JudgeResetReply(otherModule.data(), req.data()).result, -1);
    EXPECT_EQ(JudgeResetReply(otherModule.data(), req.data()).status, nullptr);
}

}  // namespace
