// Concurrent exchanges and the read-modify-write phases over a fake network
// on a virtual clock: matching by MAC, the bound on exchanges in flight, the
// reboot lock before verification, verification retries for up to 15 s, and
// the reasons a module fails.
#include <gtest/gtest.h>

#include "fake_net.h"
#include "modcfgctl/exchanger.h"
#include "modcfgctl/read_modify_write.h"
#include "modcfgctl/record_fields.h"

namespace {

using modcfgctl::Exchanger;
using modcfgctl::ModuleJob;
using modcfgctl::Transaction;
using modcfgctl::WriteOptions;
using modcfgctl_test::FakeModule;
using modcfgctl_test::FakeNet;
using modcfgctl_test::Mac;

// Runs Exchanger and RunReadModifyWrite against FakeNet, which serves as both link and clock, so
// seconds of waiting pass at once and times can be compared exactly. A test sets up fake modules
// and their faults, builds transactions or jobs, runs them, and then reads the results, the log of
// sent requests and the virtual time. Exchanger tests look at single transactions; the
// read-modify-write tests follow a job through reading, writing, the reboot lock and verification.
// FakeNet starts at time 0, so the expected times count from the start of the run.
const modcfg::MacAddress kPc = {0x02, 0x7C, 0, 0, 0, 1};

// Each record byte depends on the module's number, so a record delivered to the wrong transaction
// shows up in a comparison: byte 50 is 51 in Module(1) and 52 in Module(2).
FakeModule Module(std::uint8_t last) {
    FakeModule m;
    m.mac = Mac(last);
    for (int i = 0; i < 204; ++i) m.record[i] = static_cast<std::uint8_t>(i + last);
    m.record[32] = m.record[36] = m.record[40] = 10;  // passes the address check
    return m;
}

// Builds the full-size answer to GetConfig: the reply code is the command plus 0x80, here 2 + 0x80
// = 0x82.
std::vector<std::uint8_t> GetReply(const modcfg::MacAddress& mac, const std::uint8_t* record) {
    modcfg::ConfigPacket p;
    p.WriteFlag();
    p.SetCommandByte(0x82);
    p.SetModuleMac(mac);
    p.SetData(record, 204);
    return {p.Bytes(), p.Bytes() + p.Size()};
}

TEST(Exchanger, RepliesGoToTheTransactionOfTheirModule) {
    FakeNet net;
    net.modules = {Module(1), Module(2), Module(3)};
    net.modules[0].delayMs = 300;  // the first asked answers last
    // With the second module at its default 5 ms, the answers come back in the order 3, 2, 1, the
    // reverse of the requests, so matching by order of arrival would mix up the records.
    net.modules[2].delayMs = 1;
    Exchanger ex(net, net, kPc);
    std::vector<Transaction> t = {modcfgctl::MakeGet(Mac(1)), modcfgctl::MakeGet(Mac(2)), modcfgctl::MakeGet(Mac(3))};
    ASSERT_EQ(ex.Run({&t[0], &t[1], &t[2]}, 8), "");
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(t[k].state, Transaction::State::Done) << k;
        EXPECT_EQ(0, std::memcmp(t[k].reply.Data(), net.modules[k].record, 204)) << k;
    }
    EXPECT_LT(net.now, 400);  // concurrent: the slowest one's delay, not the sum
}

TEST(Exchanger, AReplyOfAnotherModuleNeverCompletesATransaction) {
    FakeNet net;
    FakeModule other = Module(7);
    Exchanger ex(net, net, kPc);
    Transaction t = modcfgctl::MakeGet(Mac(1));
    // No fake module exists in this test, so this well-formed reply from module 7 is the only
    // datagram that arrives.
    net.Inject(GetReply(other.mac, other.record), 100);
    ASSERT_EQ(ex.Run({&t}, 1), "");
    EXPECT_EQ(t.state, Transaction::State::Failed);
    EXPECT_NE(t.error.find("no answer from 02:5A:51:00:00:01 to GetConfig"), std::string::npos) << t.error;
    EXPECT_EQ(ex.Unmatched(), 1u);
    // The stray reply at 100 ms does not lengthen the wait either: the clock still stops at 2000
    // ms, not at 2100.
    EXPECT_EQ(net.now, 2000);  // four silent 500 ms waits after the send
}

TEST(Exchanger, JobsBoundTheExchangesInFlight) {
    FakeNet net;
    for (std::uint8_t k = 1; k <= 10; ++k) {
        net.modules.push_back(Module(k));
        net.modules.back().delayMs = 100;
    }
    Exchanger ex(net, net, kPc);
    std::vector<Transaction> t;
    for (std::uint8_t k = 1; k <= 10; ++k) t.push_back(modcfgctl::MakeGet(Mac(k)));
    std::vector<Transaction*> p;
    // Pointers are taken only after the vector is complete, because a push_back that reallocates
    // would leave earlier ones dangling.
    for (auto& x : t) p.push_back(&x);
    ASSERT_EQ(ex.Run(p, 3), "");
    for (auto& x : t) EXPECT_EQ(x.state, Transaction::State::Done);
    // With each answer 100 ms away, at most three requests go out per 100 ms.
    for (const auto& s : net.sent) {
        int inFlight = 0;
        // Counts the requests still unanswered when s went out, s included: one sent at 0 counts
        // up to 99 ms and no longer at 100, when its answer is due.
        for (const auto& o : net.sent)
            if (o.at <= s.at && o.at + 100 > s.at) ++inFlight;
        EXPECT_LE(inFlight, 3) << "at " << s.at;
    }
    // Ten requests, three at a time, need four rounds of 100 ms.
    EXPECT_GE(net.now, 400);
}

TEST(Exchanger, FailureReasonsOfASet) {
    struct Case {
        const char* name;
        void (*fault)(FakeModule&);
        const char* words;
    };
    // Each fault is set on a fresh module through a lambda without captures, which converts to the
    // plain function pointer. The echo fault flips one bit of packet byte 80, which is record byte
    // 80 - 30 = 50, the number the message must name.
    const Case cases[] = {
        {"pc mac", [](FakeModule& m) { m.otherPcMac = true; }, "PC MAC 09:09:09:09:09:09 is not this adapter's"},
        {"echo", [](FakeModule& m) { m.badEcho = true; }, "does not echo the record sent (record byte 50 differs)"},
        {"silent", [](FakeModule& m) { m.silent = true; }, "no answer from 02:5A:51:00:00:01 to SetAll"},
    };
    for (const Case& c : cases) {
        FakeNet net;
        net.modules = {Module(1)};
        c.fault(net.modules[0]);
        Exchanger ex(net, net, kPc);
        // The module's own record is sent back to it, so nothing but the injected fault can make
        // the set fail.
        Transaction t = modcfgctl::MakeSet(modcfg::ConfigCommand::SetAll, Mac(1), kPc, net.modules[0].record);
        ex.Run({&t}, 1);
        EXPECT_EQ(t.state, Transaction::State::Failed) << c.name;
        EXPECT_NE(t.error.find(c.words), std::string::npos) << c.name << ": " << t.error;
    }
}

TEST(Exchanger, AGetReplyCutShortIsRefused) {
    FakeNet net;
    net.modules = {Module(1)};
    // The reply is cut to 100 bytes: 30 before the data and only 70 of the record's 204.
    net.modules[0].shortGet = true;
    Exchanger ex(net, net, kPc);
    Transaction t = modcfgctl::MakeGet(Mac(1));
    ex.Run({&t}, 1);
    EXPECT_EQ(t.state, Transaction::State::Failed);
    EXPECT_NE(t.error.find("100 bytes, too short"), std::string::npos) << t.error;
}

TEST(Exchanger, AResetEndsOnAForeignDatagramAsTheWindowsDoes) {
    FakeNet net;
    net.modules = {Module(1)};
    net.modules[0].delayMs = 200;
    Exchanger ex(net, net, kPc);
    Transaction t = modcfgctl::MakeReset(Mac(1));
    const char text[] = "not a configuration packet";
    // The text arrives at 50 ms, ahead of the module's answer at 200 ms, and sizeof text - 1
    // leaves out the terminating zero to give the 26 bytes named in the error. A get passes over
    // another module's reply, but a reset ends here.
    net.Inject({text, text + sizeof text - 1}, 50);
    ex.Run({&t}, 1);
    EXPECT_EQ(t.state, Transaction::State::Failed);
    EXPECT_NE(t.error.find("no configuration packet (26 bytes) ended the reset"), std::string::npos) << t.error;
}

// Gives one job per MAC ending, each with the same single assignment. The codec can copy texts
// unchanged because the callers pass ASCII only.
std::vector<ModuleJob> Jobs(std::initializer_list<std::uint8_t> lasts, const char* assignment) {
    std::vector<ModuleJob> jobs;
    struct Ascii : modcfgctl::TextCodec {
        unsigned CodePage() const override { return 20127; }
        bool Encode(std::string_view u, std::string* b) const override {
            *b = std::string(u);
            return true;
        }
        bool Decode(std::string_view b, std::string* u) const override {
            *u = std::string(b);
            return true;
        }
    } codec;
    for (std::uint8_t k : lasts) {
        ModuleJob j;
        j.mac = Mac(k);
        modcfgctl::FieldValue v;
        std::string why;
        // EXPECT is needed here: ASSERT returns without a value, which does not compile in a
        // function that returns a vector.
        EXPECT_TRUE(modcfgctl::ParseAssignment(assignment, codec, &v, &why)) << why;
        j.values.push_back(v);
        jobs.push_back(j);
    }
    return jobs;
}

TEST(ReadModifyWrite, VerificationWaitsForEveryRebootLockAndRetries) {
    FakeNet net;
    for (std::uint8_t k = 1; k <= 4; ++k) net.modules.push_back(Module(k));
    net.modules[3].rebootMs = 12000;  // still restarting long after the lock
    Exchanger ex(net, net, kPc);
    std::vector<ModuleJob> jobs = Jobs({1, 2, 3, 4}, "port1.baudRate=9600");
    WriteOptions o;
    o.pcMac = kPc;
    ASSERT_EQ(modcfgctl::RunReadModifyWrite(ex, net, jobs, o), "");
    for (const ModuleJob& j : jobs) EXPECT_TRUE(j.ok && j.verified) << j.error;
    // No verification read before the lock of the last write ended.
    std::int64_t lastSet = 0, firstVerify = -1;
    for (const auto& s : net.sent) {
        // Command 1 is the write and 2 the read. The reads of the first phase go out before any
        // write, so lastSet > 0 skips them and the first read after a write counts as
        // verification.
        if (s.packet.CommandByte() == 1) lastSet = std::max(lastSet, s.at);
        if (s.packet.CommandByte() == 2 && lastSet > 0 && firstVerify < 0) firstVerify = s.at;
    }
    EXPECT_GE(firstVerify, lastSet + 5000);
    // The restarting module was asked again once a second until it answered.
    EXPECT_GE(net.modules[3].requests, 1 + 1 + 7);
    // The bound adds the reply delay, the restart, one retry interval and 10 ms of slack to the
    // write. For a write sent at 5 ms the module is deaf until 12010, and the limit is 13020.
    EXPECT_LT(net.now, lastSet + 5 + 12000 + 1000 + 10);
    EXPECT_EQ(modcfg::LoadLe32(net.modules[0].record + 151), 9600u);
}

TEST(ReadModifyWrite, VerificationGivesUpAfterFifteenSeconds) {
    FakeNet net;
    net.modules = {Module(1)};
    // The restart outlasts the 5 s lock and the 15 s of retries together, so no verification read
    // can succeed.
    net.modules[0].rebootMs = 30000;
    Exchanger ex(net, net, kPc);
    std::vector<ModuleJob> jobs = Jobs({1}, "port1.baudRate=9600");
    WriteOptions o;
    o.pcMac = kPc;
    modcfgctl::RunReadModifyWrite(ex, net, jobs, o);
    EXPECT_FALSE(jobs[0].ok);
    // The write itself was acknowledged before the restart began, so the job keeps written
    // although it fails as a whole.
    EXPECT_TRUE(jobs[0].written);
    EXPECT_NE(jobs[0].error.find("verifying: no answer"), std::string::npos) << jobs[0].error;
    // Set reply at 10 ms, lock to 5010, then 15 reads a second apart.
    EXPECT_EQ(net.modules[0].requests, 2 + 15);
    EXPECT_GE(net.now, 5000 + 15000);
    EXPECT_LE(net.now, 5000 + 15000 + 100);
}

TEST(ReadModifyWrite, PortCommandsStartNoLockAndASilentModuleFailsOnlyItsRow) {
    FakeNet net;
    for (std::uint8_t k = 1; k <= 3; ++k) net.modules.push_back(Module(k));
    // This module fails in the reading phase already, and its neighbours must still be written and
    // verified.
    net.modules[1].silent = true;
    Exchanger ex(net, net, kPc);
    std::vector<ModuleJob> jobs = Jobs({1, 2, 3}, "port1.localPort=1000");
    WriteOptions o;
    o.pcMac = kPc;
    o.command = modcfg::ConfigCommand::SetPort1;
    ASSERT_EQ(modcfgctl::RunReadModifyWrite(ex, net, jobs, o), "");
    EXPECT_TRUE(jobs[0].ok);
    EXPECT_FALSE(jobs[1].ok);
    EXPECT_NE(jobs[1].error.find("reading the record: no answer"), std::string::npos);
    EXPECT_TRUE(jobs[2].ok);
    EXPECT_LT(net.now, 5000);  // no reboot lock for a port command; the silent read took 2 s
    ASSERT_EQ(jobs[0].changes.size(), 1u);
    EXPECT_EQ(jobs[0].changes[0].name, "port1.localPort");
}

TEST(ReadModifyWrite, ATemplateKeepsEachModulesIdentityAndMac) {
    modcfg::DeviceConfig module, base;
    for (std::size_t i = 0; i < 204; ++i) {
        module[i] = 0x11;
        base[i] = 0x22;
    }
    const modcfg::DeviceConfig t = modcfgctl::TargetRecord(module, base, {});
    for (std::size_t i = 0; i < 204; ++i) {
        // Bytes 0 to 4 and the six MAC bytes 26 to 31 stay the module's own; the other 193 come
        // from the base, as no assigned values are passed.
        const bool own = i <= 4 || (i >= 26 && i < 32);
        EXPECT_EQ(t[i], own ? 0x11 : 0x22) << i;
    }
}

}  // namespace
