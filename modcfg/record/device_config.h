// The module's configuration record: 204 bytes, byte-packed, with two 65-byte
// port blocks. One layout everywhere: the data area of a get reply and of
// every set request, and the whole of a .cfg file.
//
// The record is kept as plain bytes and read and written by offset with
// explicit little-endian helpers; no struct is laid over it. Bytes that no
// accessor writes keep exactly what the last read or load delivered.
//
// Text fields hold bytes of the system ANSI code page, ended by a zero byte
// inside the field. Reading a field never goes past its last byte, also when
// the field holds no zero byte (the whole field is then the text).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace modcfg {

// Network mode of a port (the order of the page's mode list).
enum class NetMode : std::uint8_t { TcpServer = 0, TcpClient = 1, UdpServer = 2, UdpClient = 3 };

// Serial parity of a port (the order of the page's parity list).
enum class Parity : std::uint8_t { Odd = 0, Even = 1, Mark = 2, Space = 3, None = 4 };

// The mode / parity a stored byte names, or nothing for any other value.
std::optional<NetMode> NetModeFromByte(std::uint8_t value);
std::optional<Parity> ParityFromByte(std::uint8_t value);

// Offsets and widths of the record's fields.
namespace RecordLayout {
constexpr std::size_t kSize = 204;
constexpr std::size_t kDeviceType = 0;
constexpr std::size_t kDeviceSubtype = 1;
constexpr std::size_t kSerialNumber = 2;
constexpr std::size_t kHardwareVersion = 3;
constexpr std::size_t kSoftwareVersion = 4;
constexpr std::size_t kDeviceName = 5, kDeviceNameWidth = 21;
constexpr std::size_t kMac = 26;
constexpr std::size_t kIpAddress = 32;
constexpr std::size_t kGateway = 36;
constexpr std::size_t kSubnetMask = 40;
constexpr std::size_t kDhcpEnabled = 44;
constexpr std::size_t kUserName = 47, kUserNameWidth = 8;
constexpr std::size_t kPasswordEnabled = 55;
constexpr std::size_t kPassword = 56, kPasswordWidth = 8;
constexpr std::size_t kSerialNegotiation = 65;
constexpr std::size_t kPorts = 74;
constexpr std::size_t kPortSize = 65;
}  // namespace RecordLayout

// Offsets and widths inside one port block.
namespace PortLayout {
constexpr std::size_t kPortNumber = 0;
constexpr std::size_t kPortEnabled = 1;
constexpr std::size_t kNetMode = 2;
constexpr std::size_t kRandomLocalPort = 3;
constexpr std::size_t kLocalPort = 4;
constexpr std::size_t kDestIp = 6;
constexpr std::size_t kDestPort = 10;
constexpr std::size_t kBaudRate = 12;
constexpr std::size_t kDataBits = 16;
constexpr std::size_t kStopBits = 17;
constexpr std::size_t kParity = 18;
constexpr std::size_t kCloseOnLinkLoss = 19;
constexpr std::size_t kPackLength = 20;
constexpr std::size_t kPackTimeout = 24;
constexpr std::size_t kRetryCount = 28;
constexpr std::size_t kClearOnConnect = 29;
constexpr std::size_t kUseDomain = 30;
constexpr std::size_t kDomainName = 31, kDomainNameWidth = 34;
}  // namespace PortLayout

using Ipv4Bytes = std::array<std::uint8_t, 4>;  // first octet first
using MacBytes = std::array<std::uint8_t, 6>;   // first octet first

// Little-endian access to a byte buffer.
std::uint16_t LoadLe16(const std::uint8_t* p);
std::uint32_t LoadLe32(const std::uint8_t* p);
void StoreLe16(std::uint8_t* p, std::uint16_t value);
void StoreLe32(std::uint8_t* p, std::uint32_t value);

// The text of a field of `width` bytes: its bytes up to the first zero byte,
// or all `width` bytes when it holds none.
std::string BoundedFieldText(const std::uint8_t* field, std::size_t width);

// Writes `text` into a field of `width` bytes: at most width - 1 bytes of it
// and one zero byte. Bytes of the field after that zero byte keep their
// values. Returns the number of text bytes written.
std::size_t WriteFieldText(std::uint8_t* field, std::size_t width, std::string_view text);

class PortConfig;
class ConstPortConfig;

class DeviceConfig {
public:
    static constexpr std::size_t kSize = RecordLayout::kSize;

    // All zero until the first read or load.
    DeviceConfig() { bytes_.fill(0); }

    // Replace whole / copy out whole.
    void ReplaceWhole(const std::uint8_t* src) {
        for (std::size_t i = 0; i < kSize; ++i) bytes_[i] = src[i];
    }
    void CopyOut(std::uint8_t* dst) const {
        for (std::size_t i = 0; i < kSize; ++i) dst[i] = bytes_[i];
    }
    const std::array<std::uint8_t, kSize>& Bytes() const { return bytes_; }
    std::array<std::uint8_t, kSize>& Bytes() { return bytes_; }
    // Plain byte access, so the record reads like the 204-byte buffer it is.
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }
    static constexpr std::size_t size() { return kSize; }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    void fill(std::uint8_t value) { bytes_.fill(value); }

    std::uint8_t deviceType() const { return bytes_[RecordLayout::kDeviceType]; }
    std::uint8_t deviceSubtype() const { return bytes_[RecordLayout::kDeviceSubtype]; }
    std::uint8_t serialNumber() const { return bytes_[RecordLayout::kSerialNumber]; }
    std::uint8_t hardwareVersion() const { return bytes_[RecordLayout::kHardwareVersion]; }
    std::uint8_t softwareVersion() const { return bytes_[RecordLayout::kSoftwareVersion]; }

    std::string deviceName() const;
    // At most 20 bytes of text and the zero byte; the rest of the field stays.
    void SetDeviceName(std::string_view text);

    MacBytes mac() const;
    void SetMac(const MacBytes& mac);
    Ipv4Bytes ipAddress() const { return Address(RecordLayout::kIpAddress); }
    Ipv4Bytes gateway() const { return Address(RecordLayout::kGateway); }
    Ipv4Bytes subnetMask() const { return Address(RecordLayout::kSubnetMask); }
    void SetIpAddress(const Ipv4Bytes& a) { SetAddress(RecordLayout::kIpAddress, a); }
    void SetGateway(const Ipv4Bytes& a) { SetAddress(RecordLayout::kGateway, a); }
    void SetSubnetMask(const Ipv4Bytes& a) { SetAddress(RecordLayout::kSubnetMask, a); }

    std::uint8_t dhcpEnabled() const { return bytes_[RecordLayout::kDhcpEnabled]; }
    void SetDhcpEnabled(bool on) { bytes_[RecordLayout::kDhcpEnabled] = on ? 1 : 0; }
    std::string userName() const;
    std::string password() const;
    std::uint8_t passwordEnabled() const { return bytes_[RecordLayout::kPasswordEnabled]; }
    void SetPasswordEnabled(bool on) { bytes_[RecordLayout::kPasswordEnabled] = on ? 1 : 0; }
    std::uint8_t serialNegotiation() const { return bytes_[RecordLayout::kSerialNegotiation]; }
    void SetSerialNegotiation(bool on) { bytes_[RecordLayout::kSerialNegotiation] = on ? 1 : 0; }

    // Byte 75 (portEnabled of ports[0]): nonzero shows both ports.
    bool secondPortEnabled() const { return bytes_[RecordLayout::kPorts + PortLayout::kPortEnabled] != 0; }

    // The block of port index 0 or 1 (any other index is treated as 1).
    PortConfig Port(int portIndex);
    ConstPortConfig Port(int portIndex) const;

    Ipv4Bytes Address(std::size_t offset) const;
    void SetAddress(std::size_t offset, const Ipv4Bytes& a);

private:
    std::array<std::uint8_t, kSize> bytes_;
};

// Read access to one port block in place.
class ConstPortConfig {
public:
    explicit ConstPortConfig(const std::uint8_t* block) : b_(block) {}
    std::uint8_t portNumber() const { return b_[PortLayout::kPortNumber]; }
    std::uint8_t portEnabled() const { return b_[PortLayout::kPortEnabled]; }
    std::uint8_t netMode() const { return b_[PortLayout::kNetMode]; }
    std::uint8_t randomLocalPort() const { return b_[PortLayout::kRandomLocalPort]; }
    std::uint16_t localPort() const { return LoadLe16(b_ + PortLayout::kLocalPort); }
    Ipv4Bytes destIp() const;
    std::uint16_t destPort() const { return LoadLe16(b_ + PortLayout::kDestPort); }
    std::uint32_t baudRate() const { return LoadLe32(b_ + PortLayout::kBaudRate); }
    std::uint8_t dataBits() const { return b_[PortLayout::kDataBits]; }
    std::uint8_t stopBits() const { return b_[PortLayout::kStopBits]; }
    std::uint8_t parity() const { return b_[PortLayout::kParity]; }
    std::uint8_t closeOnLinkLoss() const { return b_[PortLayout::kCloseOnLinkLoss]; }
    std::uint32_t packLength() const { return LoadLe32(b_ + PortLayout::kPackLength); }
    std::uint32_t packTimeout() const { return LoadLe32(b_ + PortLayout::kPackTimeout); }
    std::uint8_t retryCount() const { return b_[PortLayout::kRetryCount]; }
    std::uint8_t clearOnConnect() const { return b_[PortLayout::kClearOnConnect]; }
    std::uint8_t useDomain() const { return b_[PortLayout::kUseDomain]; }
    std::string domainName() const {
        return BoundedFieldText(b_ + PortLayout::kDomainName, PortLayout::kDomainNameWidth);
    }

protected:
    const std::uint8_t* b_;
};

// Read and write access to one port block in place.
class PortConfig : public ConstPortConfig {
public:
    explicit PortConfig(std::uint8_t* block) : ConstPortConfig(block), w_(block) {}
    void SetPortNumber(std::uint8_t v) { w_[PortLayout::kPortNumber] = v; }
    void SetNetMode(std::uint8_t v) { w_[PortLayout::kNetMode] = v; }
    void SetRandomLocalPort(bool on) { w_[PortLayout::kRandomLocalPort] = on ? 1 : 0; }
    void SetLocalPort(std::uint16_t v) { StoreLe16(w_ + PortLayout::kLocalPort, v); }
    void SetDestIp(const Ipv4Bytes& a);
    void SetDestPort(std::uint16_t v) { StoreLe16(w_ + PortLayout::kDestPort, v); }
    void SetBaudRate(std::uint32_t v) { StoreLe32(w_ + PortLayout::kBaudRate, v); }
    void SetDataBits(std::uint8_t v) { w_[PortLayout::kDataBits] = v; }
    void SetStopBits(std::uint8_t v) { w_[PortLayout::kStopBits] = v; }
    void SetParity(std::uint8_t v) { w_[PortLayout::kParity] = v; }
    void SetCloseOnLinkLoss(bool on) { w_[PortLayout::kCloseOnLinkLoss] = on ? 1 : 0; }
    void SetPackLength(std::uint32_t v) { StoreLe32(w_ + PortLayout::kPackLength, v); }
    void SetPackTimeout(std::uint32_t v) { StoreLe32(w_ + PortLayout::kPackTimeout, v); }
    void SetRetryCount(std::uint8_t v) { w_[PortLayout::kRetryCount] = v; }
    void SetClearOnConnect(bool on) { w_[PortLayout::kClearOnConnect] = on ? 1 : 0; }
    void SetUseDomain(bool on) { w_[PortLayout::kUseDomain] = on ? 1 : 0; }
    // At most 33 bytes of text and the zero byte; longer names are cut to
    // their first 33 bytes. The rest of the field stays.
    void SetDomainName(std::string_view text) {
        WriteFieldText(w_ + PortLayout::kDomainName, PortLayout::kDomainNameWidth, text);
    }

private:
    std::uint8_t* w_;
};

// The login user name and password kept by the main dialog: 8 bytes each,
// all zero until the user-info dialog is accepted.
struct LoginCredentials {
    std::array<std::uint8_t, 8> userName{};
    std::array<std::uint8_t, 8> password{};
};

// The longest prefix of `bytes` (ANSI code-page text) of at most `maxBytes`
// bytes that ends on a character boundary: a double-byte character that
// would straddle the limit is dropped whole. `isLeadByte` tells the first
// byte of a double-byte character (nullptr: single-byte text).
std::string CutToWholeCharacters(std::string_view bytes, std::size_t maxBytes, bool (*isLeadByte)(std::uint8_t));

// A credential buffer from a typed text: its first 7 bytes at most, then
// zero bytes up to 8.
std::array<std::uint8_t, 8> CredentialBuffer(std::string_view text);

// The value of one hardware-address box of the panel: its first 4 characters
// at most, read as hexadecimal (0-9, A-F, a-f), reduced to 8 bits. An empty
// box, or one with any other character among those read, gives 0.
std::uint8_t ParseMacBox(std::string_view text);

// "%02X" of one byte (upper case), as shown in the hardware-address boxes.
std::string MacBoxText(std::uint8_t value);

// The record may be sent only when the first octets of the module address,
// the subnet mask and the gateway (bytes 32, 40, 36) are all nonzero.
bool AddressesValid(const DeviceConfig& record);

}  // namespace modcfg
