// A simulated network for the orchestration tests: a virtual clock, a fake
// datagram link and simple fake modules that answer searches, GetConfig and
// the set commands after a delay, arrive at a given time, restart after
// SetAll / SetBasic, and show a few faults. Time only moves when the code
// under test waits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "modcfg/wire/config_packet.h"
#include "modcfgctl/datagram_link.h"

namespace modcfgctl_test {

using modcfg::ConfigPacket;
using modcfg::MacAddress;

struct FakeModule {
    MacAddress mac{};
    std::uint8_t record[204] = {};
    int delayMs = 5;
    int rebootMs = 0;
    bool silent = false;
    bool badEcho = false;
    bool otherPcMac = false;
    bool shortGet = false;
    bool silentGet = false;     // answers searches and sets, not GetConfig
    bool corrupt = false;       // keeps (and echoes) a set's record with one byte changed
    std::int64_t appearAt = 0;  // hears nothing before
    std::int64_t deafUntil = -1;
    int requests = 0;
    int sets = 0;
};

inline MacAddress Mac(std::uint8_t last, std::uint8_t hi = 0) { return {0x02, 0x5A, 0x51, 0x00, hi, last}; }

class FakeNet : public modcfgctl::DatagramLink, public modcfgctl::Clock {
public:
    std::int64_t NowMs() override { return now; }

    int Broadcast(const std::uint8_t* data, std::size_t size, std::string*) override {
        const ConfigPacket req = ConfigPacket::FromDatagram(data, size);
        sent.push_back({now, req});
        for (FakeModule& m : modules) Answer(m, req);
        return 0;
    }

    modcfgctl::LinkReceive Receive(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        auto it = std::min_element(queue.begin(), queue.end(), [](const Pending& a, const Pending& b) {
            return a.at != b.at ? a.at < b.at : a.seq < b.seq;
        });
        if (it == queue.end() || it->at > now + timeoutMs) {
            now += timeoutMs;
            return {};
        }
        now = std::max(now, it->at);
        const std::size_t n = std::min(capacity, it->bytes.size());
        std::memcpy(buffer, it->bytes.data(), n);
        modcfgctl::LinkReceive r;
        r.kind = modcfgctl::LinkReceive::Kind::Datagram;
        r.size = it->bytes.size();
        queue.erase(it);
        return r;
    }

    // Puts a datagram on the wire `afterMs` from now.
    void Inject(std::vector<std::uint8_t> bytes, int afterMs) {
        queue.push_back({now + afterMs, seq++, std::move(bytes)});
    }

    // Every request broadcast, with the time it went out.
    struct Sent {
        std::int64_t at;
        ConfigPacket packet;
    };

    std::int64_t now = 0;
    std::vector<FakeModule> modules;
    std::vector<Sent> sent;

private:
    struct Pending {
        std::int64_t at;
        unsigned long seq;
        std::vector<std::uint8_t> bytes;
    };

    void Answer(FakeModule& m, const ConfigPacket& req) {
        const std::uint8_t code = req.CommandByte();
        if (now < m.appearAt) return;
        if (code != 4 && req.ModuleMac() != m.mac) return;
        ++m.requests;
        if (m.silent || now < m.deafUntil) return;
        if (code == 2 && m.silentGet) return;
        ConfigPacket reply;
        reply.WriteFlag();
        reply.SetCommandByte(static_cast<std::uint8_t>(code + 0x80));
        reply.SetModuleMac(m.mac);
        std::size_t size = reply.Size();
        if (code == 4) {
            std::uint8_t data[32] = {};
            std::memcpy(data, m.record + 32, 4);
            std::size_t n = 0;
            while (n < 20 && m.record[5 + n] != 0) ++n;
            std::memcpy(data + 4, m.record + 5, n);
            reply.SetData(data, 4 + n + 1);
        } else if (code == 2) {
            reply.SetData(m.record, 204);
            if (m.shortGet) size = 100;
        } else if (code == 1 || (code >= 5 && code <= 7)) {
            ++m.sets;
            reply.SetPcMac(m.otherPcMac ? MacAddress{9, 9, 9, 9, 9, 9} : req.PcMac());
            reply.SetData(req.Data(), 204);
            if (m.badEcho) reply.MutableBytes()[30 + 50] ^= 1;
            std::memcpy(m.record, req.Data(), 204);
            if (m.corrupt) {
                m.record[100] ^= 1;
                reply.MutableBytes()[30 + 100] ^= 1;
            }
            if ((code == 1 || code == 5) && m.rebootMs > 0) m.deafUntil = now + m.delayMs + m.rebootMs;
        } else if (code == 3) {
            // reset: empty reply
        } else {
            return;
        }
        queue.push_back({now + m.delayMs, seq++, std::vector<std::uint8_t>(reply.Bytes(), reply.Bytes() + size)});
    }

    std::vector<Pending> queue;
    unsigned long seq = 0;
};

}  // namespace modcfgctl_test
