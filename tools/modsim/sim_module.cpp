// Simulated module: record, replies and faults.
#include "tools/modsim/sim_module.h"

#include <cstdio>
#include <cstring>

namespace modsim {

using modcfg::ConfigCommand;
using modcfg::ConfigPacket;
namespace pk = modcfg::packet;

namespace {

// Low byte first, the order PutU32 also uses: 8800 is 0x2260 and is stored as 0x60, 0x22. The
// caller keeps off + 1 inside the record.
void PutU16(Record& r, std::size_t off, unsigned v) {
    r[off] = static_cast<std::uint8_t>(v);
    r[off + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(Record& r, std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) r[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Fills the whole field, so nothing of an earlier value stays behind the text. The last byte is
// zero whatever the text: with width 8, "admin" gives five letters and three zeros, and a longer
// text is cut to seven.
void PutText(Record& r, std::size_t off, std::size_t width, const std::string& text) {
    for (std::size_t i = 0; i < width; ++i) r[off + i] = i < text.size() && i + 1 < width ? text[i] : 0;
}

void DefaultPort(Record& r, int index, unsigned localPort) {
    // A port block is 65 bytes: index 0 covers 74..138 and index 1 covers 139..203, the end of the
    // record. Byte b + 1 is left to the caller, which sets it at 75 and 140.
    const std::size_t b = 74 + 65 * static_cast<std::size_t>(index);
    r[b + 0] = static_cast<std::uint8_t>(index);  // portNumber
    r[b + 2] = 0;                                 // TCP SERVER
    r[b + 3] = 0;                                 // fixed local port
    PutU16(r, b + 4, localPort);
    const std::uint8_t dest[4] = {192, 168, 1, 100};
    std::memcpy(&r[b + 6], dest, 4);
    PutU16(r, b + 10, 8800);
    PutU32(r, b + 12, 115200);
    r[b + 16] = 8;  // data bits
    r[b + 17] = 1;  // one stop bit
    r[b + 18] = 4;  // no parity
    r[b + 19] = 1;  // close on link loss
    PutU32(r, b + 20, 256);
    PutU32(r, b + 24, 5);
    r[b + 28] = 3;  // retries
    r[b + 29] = 0;
    r[b + 30] = 0;  // by address, not domain
    PutText(r, b + 31, 34, "");
}

// Expects the code of the request, not of the reply, which has the response bit added.
bool InScope(const Faults& f, std::uint8_t code) {
    switch (f.scope) {
    case FaultScope::Any: return true;
    case FaultScope::Search: return code == 4;
    case FaultScope::Get: return code == 2;
    case FaultScope::Reset: return code == 3;
    case FaultScope::Set: return code == 1 || code == 5 || code == 6 || code == 7;
    }
    return false;
}

// Applies the record of a set request the way the simulated firmware does:
// identity bytes (0..4) and the hardware address (26..31) are the module's
// own and never taken from a request.
void Apply(Record& record, std::uint8_t code, const std::uint8_t* data) {
    // Source and target offsets are the same, so the data must be laid out as a whole record even
    // when one port is set. Answer checks the length before it calls Apply.
    auto copy = [&](std::size_t from, std::size_t to) {  // inclusive range
        std::memcpy(record.data() + from, data + from, to - from + 1);
    };
    switch (code) {
    case 1:
        copy(5, 25);
        copy(32, 203);
        break;  // SetAll
    case 5:
        copy(5, 25);
        // Stops at 73, just before the first port block, so both ports keep their settings.
        copy(32, 73);
        break;                      // SetBasic
    case 6: copy(139, 203); break;  // SetPort1: ports[1]
    case 7: copy(74, 138); break;   // SetPort2: ports[0]
    default: break;
    }
}

}  // namespace

std::string Module::Name() const {
    std::string name;
    // The bound matters because a set request copies bytes 5..25 unchecked and may leave no zero
    // among them; the name is then 21 characters long.
    for (std::size_t i = 5; i < 26 && record[i] != 0; ++i) name.push_back(static_cast<char>(record[i]));
    return name;
}

Record DefaultRecord(const std::string& name, const MacAddress& mac, const std::uint8_t ip[4], int version,
                     bool twoPorts) {
    Record r{};
    r[0] = 0x21;  // type
    r[1] = 0x01;  // subtype
    r[2] = static_cast<std::uint8_t>(mac[5]);
    r[3] = 0x10;
    r[4] = static_cast<std::uint8_t>(version);
    PutText(r, 5, 21, name);
    std::memcpy(&r[26], mac.data(), 6);
    std::memcpy(&r[32], ip, 4);
    const std::uint8_t gw[4] = {ip[0], ip[1], ip[2], 1};
    std::memcpy(&r[36], gw, 4);
    const std::uint8_t mask[4] = {255, 255, 255, 0};
    std::memcpy(&r[40], mask, 4);
    r[44] = 0;     // no DHCP
    r[45] = 0xA5;  // reserved bytes carry something, so a tool that loses them is seen
    r[46] = 0x5A;
    PutText(r, 47, 8, "admin");
    r[55] = 0;
    PutText(r, 56, 8, "admin");
    r[64] = 0x3C;
    r[65] = 1;
    for (std::size_t i = 66; i < 74; ++i) r[i] = static_cast<std::uint8_t>(0x60 + i - 66);
    DefaultPort(r, 0, 20108);
    DefaultPort(r, 1, 20105);
    r[75] = twoPorts ? 1 : 0;
    r[140] = 0x77;  // not interpreted by the tool
    return r;
}

std::vector<Outgoing> Answer(Module& m, const std::uint8_t* request, std::size_t size, bool* recordChanged) {
    *recordChanged = false;
    std::vector<Outgoing> out;
    if (size < pk::kDataOffset) return out;
    const ConfigPacket req = ConfigPacket::FromDatagram(request, size);
    if (!req.HasFlag()) return out;
    const std::uint8_t code = req.CommandByte();
    if (code < 1 || code > 7) return out;
    if (code != static_cast<std::uint8_t>(ConfigCommand::Search) && req.ModuleMac() != m.mac) return out;

    const bool faulty = InScope(m.faults, code);
    const Faults none;
    const Faults& f = faulty ? m.faults : none;

    ConfigPacket reply;
    reply.WriteFlag();
    reply.SetCommandByte(static_cast<std::uint8_t>(code + pk::kResponseBit));
    reply.SetModuleMac(m.mac);
    std::uint8_t* data = reply.MutableBytes() + pk::kDataOffset;
    std::size_t length = 0;
    switch (code) {
    case 4: {  // Search: address, name, zero, then the version after the declared data
        const std::string name = m.Name();
        std::memcpy(data, m.Ip(), 4);
        std::memcpy(data + 4, name.data(), name.size());
        length = 4 + name.size() + 1;
        break;
    }
    case 2:  // GetConfig: the record
        std::memcpy(data, m.record.data(), m.record.size());
        length = m.record.size();
        break;
    case 3:  // FactoryReset
        m.record = m.factory;
        *recordChanged = true;
        break;
    default: {  // the set commands: echo the data, then apply it
        reply.SetPcMac(req.PcMac());
        length = req.DataLength();
        std::memcpy(data, req.Data(), length);
        if (f.corrupt && *f.corrupt < length) data[*f.corrupt] ^= 0x01;
        if (length == pk::kRecordSize) {
            Apply(m.record, code, data);
            *recordChanged = true;
        }
        break;
    }
    }
    reply.SetDataLength(static_cast<std::uint8_t>(length));

    if (f.silent) return out;
    if (f.dataLength) {
        length = static_cast<std::size_t>(*f.dataLength) & 0xFF;
        reply.SetDataLength(static_cast<std::uint8_t>(length));
    }
    if (code == 4 && length < pk::kDataSize) data[length] = static_cast<std::uint8_t>(m.version);
    if (f.code) reply.SetCommandByte(static_cast<std::uint8_t>(*f.code));
    if (f.wrongMac) {
        MacAddress other = m.mac;
        other[5] ^= 0xFF;
        reply.SetModuleMac(other);
    }
    if (f.pcMac) reply.SetPcMac(*f.pcMac);
    if (f.flip && *f.flip < pk::kDataSize) data[*f.flip] ^= 0x01;

    std::vector<std::uint8_t> bytes(reply.Bytes(), reply.Bytes() + reply.Size());
    if (f.truncate && *f.truncate < bytes.size()) bytes.resize(*f.truncate);
    if (f.overLong && *f.overLong > bytes.size()) bytes.resize(*f.overLong, 0);

    if (f.stray) out.push_back({ForeignDatagram(0xF00Du), f.delayMs, m.replyTo});
    for (int i = 0; i < (f.copies > 0 ? f.copies : 1); ++i) out.push_back({bytes, f.delayMs, m.replyTo});
    return out;
}

std::vector<std::uint8_t> ForeignDatagram(unsigned serial) {
    char text[48];
    // At most 28 characters and ten digits, so the text fits and n is its true length. The closing
    // zero is not part of the datagram.
    const int n = std::snprintf(text, sizeof text, "not a configuration packet #%u", serial);
    return std::vector<std::uint8_t>(text, text + n);
}

bool ParseMac(const std::string& text, MacAddress* mac) {
    unsigned v[6];
    char sep[5];
    if (text.size() != 17) return false;
    // Six bytes and five separators make 11 conversions. *mac is written only after the checks, so
    // it keeps its value on failure.
    if (std::sscanf(text.c_str(), "%2x%c%2x%c%2x%c%2x%c%2x%c%2x", &v[0], &sep[0], &v[1], &sep[1], &v[2], &sep[2], &v[3],
                    &sep[3], &v[4], &sep[4], &v[5]) != 11)
        return false;
    for (char c : sep)
        if (c != ':' && c != '-') return false;
    for (int i = 0; i < 6; ++i) (*mac)[i] = static_cast<std::uint8_t>(v[i]);
    return true;
}

bool ParseIpv4(const std::string& text, std::uint8_t out[4]) {
    unsigned a, b, c, d;
    char tail;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return false;
    if (a > 255 || b > 255 || c > 255 || d > 255) return false;
    out[0] = static_cast<std::uint8_t>(a);
    out[1] = static_cast<std::uint8_t>(b);
    out[2] = static_cast<std::uint8_t>(c);
    out[3] = static_cast<std::uint8_t>(d);
    return true;
}

}  // namespace modsim
