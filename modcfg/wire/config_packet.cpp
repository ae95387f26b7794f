// Configuration datagram: building requests and reading replies by offset.
#include "modcfg/wire/config_packet.h"

#include <cstdio>
#include <cstring>

namespace modcfg {

std::uint8_t ReadU8(const std::uint8_t* buf, std::size_t size, std::size_t offset) {
    return offset < size ? buf[offset] : 0;
}

void WriteU8(std::uint8_t* buf, std::size_t size, std::size_t offset, std::uint8_t value) {
    if (offset < size) buf[offset] = value;
}

void ReadBytes(const std::uint8_t* buf, std::size_t size, std::size_t offset, std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = (offset < size && i < size - offset) ? buf[offset + i] : 0;
}

void WriteBytes(std::uint8_t* buf, std::size_t size, std::size_t offset, const std::uint8_t* in, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (offset >= size || i >= size - offset) return;
        buf[offset + i] = in[i];
    }
}

ConfigPacket ConfigPacket::FromDatagram(const void* data, std::size_t size) {
    ConfigPacket p;
    if (data != nullptr && size > 0) std::memcpy(p.bytes_.data(), data, size < packet::kSize ? size : packet::kSize);
    return p;
}

bool ConfigPacket::IsZero() const {
    for (std::uint8_t b : bytes_)
        if (b != 0) return false;
    return true;
}

void ConfigPacket::WriteFlag() {
    // 15 characters followed by the zero byte that the zero-filled buffer holds;
    // written explicitly so the flag is whole even over a used buffer.
    WriteBytes(bytes_.data(), bytes_.size(), packet::kFlagOffset, reinterpret_cast<const std::uint8_t*>(kConfigFlag),
               packet::kFlagSize);
}

bool ConfigPacket::HasFlag() const {
    return std::memcmp(bytes_.data() + packet::kFlagOffset, kConfigFlag, packet::kFlagSize) == 0;
}

void ConfigPacket::SetModuleMac(const MacAddress& mac) {
    WriteBytes(bytes_.data(), bytes_.size(), packet::kModuleMacOffset, mac.data(), mac.size());
}

void ConfigPacket::SetPcMac(const MacAddress& mac) {
    WriteBytes(bytes_.data(), bytes_.size(), packet::kPcMacOffset, mac.data(), mac.size());
}

bool ConfigPacket::SetData(const std::uint8_t* data, std::size_t length) {
    if (length > packet::kDataSize) return false;
    if (length > 0) WriteBytes(bytes_.data(), bytes_.size(), packet::kDataOffset, data, length);
    SetDataLength(static_cast<std::uint8_t>(length));
    return true;
}

MacAddress ConfigPacket::ModuleMac() const {
    MacAddress mac{};
    ReadBytes(bytes_.data(), bytes_.size(), packet::kModuleMacOffset, mac.data(), mac.size());
    return mac;
}

MacAddress ConfigPacket::PcMac() const {
    MacAddress mac{};
    ReadBytes(bytes_.data(), bytes_.size(), packet::kPcMacOffset, mac.data(), mac.size());
    return mac;
}

ConfigPacket BuildSearchRequest() {
    ConfigPacket p;
    p.WriteFlag();
    p.SetCommand(ConfigCommand::Search);
    return p;
}

ConfigPacket BuildModuleRequest(ConfigCommand command, const MacAddress& module) {
    ConfigPacket p;
    p.WriteFlag();
    p.SetCommand(command);
    p.SetModuleMac(module);
    return p;
}

ConfigPacket BuildSetRequest(ConfigCommand command, const MacAddress& module, const MacAddress& pc,
                             const std::uint8_t* record204) {
    ConfigPacket p = BuildModuleRequest(command, module);
    p.SetPcMac(pc);
    p.SetData(record204, packet::kRecordSize);
    return p;
}

std::string FormatMac(const MacAddress& mac) {
    char text[24];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

std::string FormatIpv4(const std::uint8_t* four) {
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", four[0], four[1], four[2], four[3]);
    return text;
}

namespace {
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}
}  // namespace

MacAddress ParseMacText(std::string_view text) {
    constexpr std::size_t kMaxRead = 19;
    if (text.size() > kMaxRead) text = text.substr(0, kMaxRead);
    auto charAt = [&](std::size_t i) -> char { return i < text.size() ? text[i] : '\0'; };
    MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i)
        mac[i] = static_cast<std::uint8_t>(HexDigitValue(charAt(3 * i)) << 4 | HexDigitValue(charAt(3 * i + 1)));
    return mac;
}

std::optional<SearchReply> ReadSearchReply(const ConfigPacket& p) {
    if (p.CommandByte() != ResponseCodeOf(ConfigCommand::Search)) return std::nullopt;
    constexpr std::size_t kIpOffset = packet::kDataOffset;
    constexpr std::size_t kNameOffset = packet::kDataOffset + 4;
    SearchReply r;
    r.mac = p.ModuleMac();
    r.macText = FormatMac(r.mac);
    std::uint8_t ip[4];
    ReadBytes(p.Bytes(), p.Size(), kIpOffset, ip, sizeof ip);
    r.ipText = FormatIpv4(ip);
    for (std::size_t i = kNameOffset; i < p.Size() && p.At(i) != 0; ++i) r.name.push_back(static_cast<char>(p.At(i)));
    const std::size_t versionOffset = packet::kDataOffset + p.DataLength();
    if (versionOffset < p.Size()) {
        r.version = p.At(versionOffset);
        r.versionText = std::to_string(*r.version);
    }
    return r;
}

}  // namespace modcfg
