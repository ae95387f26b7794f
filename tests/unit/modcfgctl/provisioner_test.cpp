// The provisioning loop over a fake network on a virtual clock: batches that
// arrive over time, resuming from a log, an occupied pool address, a module
// that already holds the template, failures retried on later rounds and left
// failed, an exhausted pool, --count, and both interrupts.
#include <gtest/gtest.h>

#include <map>

#include "fake_net.h"
#include "modcfgctl/provisioner.h"
#include "modcfgctl/read_modify_write.h"
#include "test_codecs.h"

namespace {

using modcfgctl_test::Ascii;
using modcfgctl_test::Ip;

using modcfgctl::ProvisionOutcome;
using modcfgctl::ProvisionResult;
using modcfgctl::ProvisionSummary;
using modcfgctl_test::FakeModule;
using modcfgctl_test::FakeNet;
using modcfgctl_test::Mac;

const modcfg::MacAddress kPc = {0x02, 0x7C, 0, 0, 0, 1};

// The line's template: subnet 10.1.0.0/24, gateway 10.1.0.1, and bytes of its own.
modcfg::DeviceConfig LineTemplate() {
    modcfg::DeviceConfig t;
    for (std::size_t i = 0; i < 204; ++i) t[i] = static_cast<std::uint8_t>(0x30 + i % 40);
    std::memcpy(t.data() + 5, "Tpl\0", 4);
    modcfgctl::StoreAddress(t.data() + 32, Ip("10.1.0.200"));
    modcfgctl::StoreAddress(t.data() + 36, Ip("10.1.0.1"));
    modcfgctl::StoreAddress(t.data() + 40, Ip("255.255.255.0"));
    return t;
}

// A module as it comes from the factory: 192.168.1.254, its own settings.
FakeModule Factory(std::uint8_t last, std::int64_t appearAt = 0) {
    FakeModule m;
    m.mac = Mac(last);
    for (int i = 0; i < 204; ++i) m.record[i] = static_cast<std::uint8_t>(i * 7 + last);
    std::memcpy(m.record + 5, "ZQ\0", 3);
    std::memcpy(m.record + 26, m.mac.data(), 6);
    modcfgctl::StoreAddress(m.record + 32, Ip("192.168.1.254"));
    m.record[36] = m.record[40] = 192;
    m.appearAt = appearAt;
    m.rebootMs = 5000;
    return m;
}

// Records the outcomes with their times; interrupts at the given times.
struct Events : modcfgctl::ProvisionEvents {
    explicit Events(FakeNet& n) : net(n) {}
    bool Outcome(const ProvisionOutcome& o) override {
        outcomes.push_back(o);
        at.push_back(net.now);
        return true;
    }
    int Interrupts() override {
        int n = 0;
        for (std::int64_t t : interruptAt) n += net.now >= t ? 1 : 0;
        return n;
    }
    void Note(const std::string& text) override { notes.push_back(text); }
    std::vector<ProvisionOutcome> Of(const modcfg::MacAddress& mac) const {
        std::vector<ProvisionOutcome> r;
        for (const auto& o : outcomes)
            if (o.mac == mac) r.push_back(o);
        return r;
    }
    FakeNet& net;
    std::vector<ProvisionOutcome> outcomes;
    std::vector<std::int64_t> at;
    std::vector<std::int64_t> interruptAt;
    std::vector<std::string> notes;
};

struct Line {
    Line() {
        o.templ = LineTemplate();
        std::string why;
        EXPECT_TRUE(modcfgctl::ParsePool("10.1.0.10-10.1.0.99", &o.pool, &why));
        modcfgctl::NamePattern names;
        EXPECT_TRUE(names.Parse("Line-{n:03}", &why));
        o.names = names;
        o.intervalMs = 1000;
        o.pcMac = kPc;
    }
    ProvisionSummary Run(modcfgctl::ProvisionHistory& history) {
        modcfgctl::Exchanger ex(net, net, kPc);
        return modcfgctl::RunProvision(ex, net, ascii, o, history, events);
    }
    ProvisionSummary Run() { return Run(history); }
    // The module holds the template, its own identity and MAC, the address and the name.
    void ExpectProvisioned(const FakeModule& m, std::uint32_t address, const std::string& name) {
        modcfg::DeviceConfig before;
        before.ReplaceWhole(m.record);
        modcfg::DeviceConfig want = modcfgctl::TargetRecord(before, o.templ, {});
        modcfgctl::StoreAddress(want.data() + 32, address);
        modcfg::WriteFieldText(want.data() + 5, 21, name);
        EXPECT_EQ(before.Bytes(), want.Bytes()) << name;
        EXPECT_EQ(0, std::memcmp(m.record + 26, m.mac.data(), 6));
    }

    FakeNet net;
    Ascii ascii;
    modcfgctl::ProvisionOptions o;
    modcfgctl::ProvisionHistory history;
    Events events{net};
};

TEST(Provisioner, BatchesGetConsecutiveAddressesAndNamesWithinARestartAndTwoRounds) {
    Line line;
    for (std::uint8_t k = 1; k <= 12; ++k) line.net.modules.push_back(Factory(k, (k - 1) / 4 * 3000));
    line.o.count = 12;
    const ProvisionSummary s = line.Run();
    EXPECT_EQ(s.stop, ProvisionSummary::Stop::Count);
    EXPECT_EQ(s.ok, 12u);
    EXPECT_TRUE(s.leftFailed.empty());
    ASSERT_EQ(line.events.outcomes.size(), 12u);
    std::vector<std::uint32_t> addresses;
    for (std::size_t i = 0; i < 12; ++i) {
        const ProvisionOutcome& out = line.events.outcomes[i];
        EXPECT_EQ(out.result, ProvisionResult::Ok) << out.detail;
        EXPECT_EQ(out.detail, "written and verified");
        addresses.push_back(out.address);
        const FakeModule& m = line.net.modules[out.mac[5] - 1];
        // Done within one restart and two search rounds of its arrival.
        EXPECT_LE(line.events.at[i] - m.appearAt, 5000 + 2 * line.o.intervalMs) << i;
        EXPECT_EQ(m.sets, 1);
    }
    std::sort(addresses.begin(), addresses.end());
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(addresses[i], Ip("10.1.0.10") + i);
    // Numbers follow the addresses: Line-001 has the pool's first address.
    for (const ProvisionOutcome& out : line.events.outcomes) {
        const std::uint64_t n = out.address - Ip("10.1.0.10") + 1;
        EXPECT_EQ(out.number, n);
        char name[16];
        std::snprintf(name, sizeof name, "Line-%03u", static_cast<unsigned>(n));
        EXPECT_EQ(out.name, name);
        line.ExpectProvisioned(line.net.modules[out.mac[5] - 1], out.address, name);
    }
    EXPECT_EQ(line.history.done.size(), 12u);
}

TEST(Provisioner, ALoggedRunIsResumedWithoutTouchingWhatIsDone) {
    Line first;
    for (std::uint8_t k = 1; k <= 8; ++k) first.net.modules.push_back(Factory(k));
    first.o.count = 3;
    EXPECT_EQ(first.Run().ok, 3u);
    // The second run reads the first one's log.
    std::string log = modcfgctl::kLogHeader;
    for (const ProvisionOutcome& o : first.events.outcomes)
        log += modcfgctl::FormatLogLine({"t", o.mac, modcfgctl::AddressText(o.address), o.name, o.result, o.detail});
    Line second;
    second.net.modules.assign(first.net.modules.begin(), first.net.modules.end());
    std::map<modcfg::MacAddress, int> setsBefore;
    for (FakeModule& m : second.net.modules) setsBefore[m.mac] = m.sets;
    std::string why;
    ASSERT_TRUE(modcfgctl::ParseLog(log, &second.history, &why)) << why;
    second.o.count = 5;
    EXPECT_EQ(second.Run().ok, 5u);
    for (const ProvisionOutcome& o : first.events.outcomes) EXPECT_TRUE(second.events.Of(o.mac).empty());
    for (const FakeModule& m : second.net.modules) {
        const bool doneBefore = !first.events.Of(m.mac).empty();
        EXPECT_EQ(m.sets, setsBefore[m.mac] + (doneBefore ? 0 : 1));
    }
    std::set<std::uint64_t> numbers;
    std::set<std::uint32_t> addresses;
    for (const ProvisionOutcome& o : second.events.outcomes) {
        numbers.insert(o.number);
        addresses.insert(o.address);
    }
    EXPECT_EQ(numbers, (std::set<std::uint64_t>{4, 5, 6, 7, 8}));
    EXPECT_EQ(*addresses.begin(), Ip("10.1.0.13"));
    EXPECT_EQ(*addresses.rbegin(), Ip("10.1.0.17"));
}

TEST(Provisioner, AnOccupiedAddressIsSkippedAndATemplatedModuleIsLeftAlready) {
    Line line;
    FakeModule occupied = Factory(1);
    modcfgctl::StoreAddress(occupied.record + 32, Ip("10.1.0.10"));  // the pool's first address
    FakeModule templated = Factory(2);
    const modcfg::DeviceConfig t = line.o.templ;
    modcfg::DeviceConfig own;
    own.ReplaceWhole(templated.record);
    modcfg::DeviceConfig holds = modcfgctl::TargetRecord(own, t, {});
    modcfgctl::StoreAddress(holds.data() + 32, Ip("10.1.0.50"));
    std::memcpy(holds.data() + 5, "Kept\0", 5);
    holds.CopyOut(templated.record);
    line.net.modules = {occupied, templated, Factory(3), Factory(4)};
    line.o.count = 4;
    const ProvisionSummary s = line.Run();
    EXPECT_EQ(s.ok, 3u);
    EXPECT_EQ(s.already, 1u);
    const auto kept = line.events.Of(Mac(2));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].result, ProvisionResult::Already);
    EXPECT_EQ(kept[0].address, Ip("10.1.0.50"));
    EXPECT_EQ(kept[0].name, "Kept");
    EXPECT_EQ(line.net.modules[1].sets, 0);  // never rewritten
    std::set<std::uint32_t> given;
    for (const ProvisionOutcome& o : line.events.outcomes)
        if (o.result == ProvisionResult::Ok) given.insert(o.address);
    // 10.1.0.10 was answered at in the round: not handed out, also not to
    // the module that held it.
    EXPECT_EQ(given, (std::set<std::uint32_t>{Ip("10.1.0.11"), Ip("10.1.0.12"), Ip("10.1.0.13")}));
    EXPECT_EQ(line.events.Of(Mac(1))[0].result, ProvisionResult::Ok);
}

TEST(Provisioner, FailedModulesAreRetriedOnLaterRoundsAndLeftFailed) {
    Line line;
    FakeModule silent = Factory(1), corrupt = Factory(2);
    silent.silentGet = true;
    corrupt.corrupt = true;
    line.net.modules = {silent, corrupt, Factory(3)};
    line.o.retries = 1;
    line.events.interruptAt = {40000};
    const ProvisionSummary s = line.Run();
    EXPECT_EQ(s.stop, ProvisionSummary::Stop::Interrupted);
    EXPECT_EQ(s.ok, 1u);
    EXPECT_EQ(s.failures, 4u);
    EXPECT_EQ(s.leftFailed, (std::vector<modcfg::MacAddress>{Mac(1), Mac(2)}));
    for (std::uint8_t k : {1, 2}) {
        const auto tries = line.events.Of(Mac(k));
        ASSERT_EQ(tries.size(), 2u) << int(k);  // the first attempt and one retry
        EXPECT_EQ(tries[0].attempt, 1);
        EXPECT_EQ(tries[1].attempt, 2);
        for (const auto& t : tries) EXPECT_EQ(t.result, ProvisionResult::Failed);
    }
    EXPECT_NE(line.events.Of(Mac(1))[0].detail.find("reading the record: no answer"), std::string::npos);
    EXPECT_FALSE(line.events.Of(Mac(1))[0].hasAddress);  // failed before it got an address
    const auto bad = line.events.Of(Mac(2));
    EXPECT_NE(bad[0].detail.find("writing the record: the SetAll reply does not echo"), std::string::npos)
        << bad[0].detail;
    // The retry keeps the address and the name of the first attempt.
    EXPECT_EQ(bad[1].address, bad[0].address);
    EXPECT_EQ(bad[1].name, bad[0].name);
    EXPECT_EQ(line.net.modules[1].sets, 2);
}

TEST(Provisioner, AnExhaustedPoolStopsTheRun) {
    Line line;
    std::string why;
    ASSERT_TRUE(modcfgctl::ParsePool("10.1.0.10-10.1.0.11", &line.o.pool, &why));
    line.net.modules = {Factory(1), Factory(2), Factory(3)};
    const ProvisionSummary s = line.Run();
    EXPECT_EQ(s.stop, ProvisionSummary::Stop::PoolExhausted);
    EXPECT_NE(s.why.find("the pool 10.1.0.10-10.1.0.11 is exhausted"), std::string::npos) << s.why;
    EXPECT_EQ(s.ok, 2u);
    EXPECT_EQ(s.freeAddresses, 0u);
    EXPECT_EQ(line.events.outcomes.size(), 2u);  // the third module was not touched
    EXPECT_EQ(line.net.modules[2].sets, 0);
}

TEST(Provisioner, AnInterruptLetsWrittenModulesFinishAndASecondOneAbandonsThem) {
    for (const bool twice : {false, true}) {
        Line line;
        line.net.modules = {Factory(1), Factory(2, 3000)};
        line.events.interruptAt = {1500};  // module 1 is restarting, module 2 not yet there
        if (twice) line.events.interruptAt.push_back(2500);
        const ProvisionSummary s = line.Run();
        EXPECT_EQ(s.stop, ProvisionSummary::Stop::Interrupted);
        ASSERT_EQ(line.events.outcomes.size(), 1u) << twice;
        const ProvisionOutcome& o = line.events.outcomes[0];
        EXPECT_EQ(o.mac, Mac(1));
        if (twice) {
            EXPECT_EQ(o.result, ProvisionResult::Failed);
            EXPECT_NE(o.detail.find("interrupted after the write"), std::string::npos);
            EXPECT_LT(line.events.at[0], 3000);
        } else {
            EXPECT_EQ(o.result, ProvisionResult::Ok);  // waited out and verified
        }
        EXPECT_EQ(line.net.modules[1].requests, 0);  // no module starts after the interrupt
        EXPECT_EQ(line.events.notes.size(), 1u);
    }
}

}  // namespace
