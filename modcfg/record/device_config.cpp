// The configuration record: byte access by offset (see device_config.h).
#include "modcfg/record/device_config.h"

#include "platform/codepage.h"

namespace modcfg {

std::optional<NetMode> NetModeFromByte(std::uint8_t value) {
    if (value <= static_cast<std::uint8_t>(NetMode::UdpClient)) return static_cast<NetMode>(value);
    return std::nullopt;
}

std::optional<Parity> ParityFromByte(std::uint8_t value) {
    if (value <= static_cast<std::uint8_t>(Parity::None)) return static_cast<Parity>(value);
    return std::nullopt;
}

std::uint16_t LoadLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t LoadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void StoreLe16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

void StoreLe32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

std::string BoundedFieldText(const std::uint8_t* field, std::size_t width) {
    std::size_t n = 0;
    while (n < width && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

std::size_t WriteFieldText(std::uint8_t* field, std::size_t width, std::string_view text) {
    if (width == 0) return 0;
    std::size_t n = text.size() < width - 1 ? text.size() : width - 1;
    for (std::size_t i = 0; i < n; ++i) field[i] = static_cast<std::uint8_t>(text[i]);
    field[n] = 0;
    return n;
}

std::string DeviceConfig::deviceName() const {
    return BoundedFieldText(bytes_.data() + RecordLayout::kDeviceName, RecordLayout::kDeviceNameWidth);
}

void DeviceConfig::SetDeviceName(std::string_view text) {
    WriteFieldText(bytes_.data() + RecordLayout::kDeviceName, RecordLayout::kDeviceNameWidth, text);
}

MacBytes DeviceConfig::mac() const {
    MacBytes m{};
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = bytes_[RecordLayout::kMac + i];
    return m;
}

void DeviceConfig::SetMac(const MacBytes& mac) {
    for (std::size_t i = 0; i < mac.size(); ++i) bytes_[RecordLayout::kMac + i] = mac[i];
}

std::string DeviceConfig::userName() const {
    return BoundedFieldText(bytes_.data() + RecordLayout::kUserName, RecordLayout::kUserNameWidth);
}

std::string DeviceConfig::password() const {
    return BoundedFieldText(bytes_.data() + RecordLayout::kPassword, RecordLayout::kPasswordWidth);
}

Ipv4Bytes DeviceConfig::Address(std::size_t offset) const {
    Ipv4Bytes a{};
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = bytes_[offset + i];
    return a;
}

void DeviceConfig::SetAddress(std::size_t offset, const Ipv4Bytes& a) {
    for (std::size_t i = 0; i < a.size(); ++i) bytes_[offset + i] = a[i];
}

static std::size_t BlockOffset(int portIndex) {
    return RecordLayout::kPorts + RecordLayout::kPortSize * (portIndex == 0 ? 0 : 1);
}

PortConfig DeviceConfig::Port(int portIndex) { return PortConfig(bytes_.data() + BlockOffset(portIndex)); }

ConstPortConfig DeviceConfig::Port(int portIndex) const {
    return ConstPortConfig(bytes_.data() + BlockOffset(portIndex));
}

Ipv4Bytes ConstPortConfig::destIp() const {
    return Ipv4Bytes{b_[PortLayout::kDestIp], b_[PortLayout::kDestIp + 1], b_[PortLayout::kDestIp + 2],
                     b_[PortLayout::kDestIp + 3]};
}

void PortConfig::SetDestIp(const Ipv4Bytes& a) {
    for (std::size_t i = 0; i < a.size(); ++i) w_[PortLayout::kDestIp + i] = a[i];
}

std::string CutToWholeCharacters(std::string_view bytes, std::size_t maxBytes, bool (*isLeadByte)(std::uint8_t)) {
    platform::LeadBytes lead;
    if (isLeadByte)
        for (unsigned b = 0; b < 256; ++b)
            lead.Set(static_cast<unsigned char>(b), isLeadByte(static_cast<std::uint8_t>(b)));
    return platform::CutToWholeChars(bytes, maxBytes, lead);
}

std::array<std::uint8_t, 8> CredentialBuffer(std::string_view text) {
    std::array<std::uint8_t, 8> buf{};
    std::size_t n = text.size() < 7 ? text.size() : 7;
    for (std::size_t i = 0; i < n; ++i) buf[i] = static_cast<std::uint8_t>(text[i]);
    return buf;
}

std::uint8_t ParseMacBox(std::string_view text) {
    if (text.size() > 4) text = text.substr(0, 4);
    unsigned value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            return 0;
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::string MacBoxText(std::uint8_t value) {
    static const char kHex[] = "0123456789ABCDEF";
    return std::string{kHex[value >> 4], kHex[value & 0x0F]};
}

bool AddressesValid(const DeviceConfig& record) {
    const auto& b = record.Bytes();
    return b[RecordLayout::kIpAddress] != 0 && b[RecordLayout::kSubnetMask] != 0 && b[RecordLayout::kGateway] != 0;
}

}  // namespace modcfg
