// The configuration datagram exchanged with the modules, in both directions.
//
// A ConfigPacket is always 285 bytes: a 30-byte header (flag, command, module
// MAC, PC MAC, data length) and a 255-byte data area. Requests are assembled
// in a zero-filled buffer; a received datagram is read into a zero-filled
// buffer, so a short datagram reads as if padded with zero bytes. Fields are
// read and written by offset through the helpers below; no struct is ever
// laid over the bytes.
//
// Platform-free core: used by the tool's exchange engine and handlers, by the
// module simulator and by the fuzz target.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace modcfg {

// Request codes (byte 16 of a request). A response carries code + 0x80.
enum class ConfigCommand : std::uint8_t {
    SetAll = 1,
    GetConfig = 2,
    FactoryReset = 3,
    Search = 4,
    SetBasic = 5,
    SetPort1 = 6,
    SetPort2 = 7,
};

using MacAddress = std::array<std::uint8_t, 6>;

namespace packet {
constexpr std::size_t kSize = 285;
constexpr std::size_t kFlagOffset = 0;
constexpr std::size_t kFlagSize = 16;  // 15 characters and a zero byte
constexpr std::size_t kCommandOffset = 16;
constexpr std::size_t kModuleMacOffset = 17;
constexpr std::size_t kPcMacOffset = 23;
constexpr std::size_t kMacSize = 6;
constexpr std::size_t kDataLengthOffset = 29;
constexpr std::size_t kDataOffset = 30;
constexpr std::size_t kDataSize = 255;
constexpr std::size_t kRecordSize = 204;  // the configuration record in set/get packets
constexpr std::uint8_t kResponseBit = 0x80;
}  // namespace packet

// The 15 flag characters; the 16th flag byte is zero.
constexpr char kConfigFlag[] = "ZQ7730_CFG_FLAG";

// The code a module answers a request with: request code plus 0x80.
constexpr std::uint8_t ResponseCodeOf(ConfigCommand command) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(command) + packet::kResponseBit);
}

// Explicit byte helpers over a buffer of known size. Reads outside the buffer
// give zero and writes outside it are dropped, so no caller can step past the
// 285 bytes whatever offset a packet makes it compute.
std::uint8_t ReadU8(const std::uint8_t* buf, std::size_t size, std::size_t offset);
void WriteU8(std::uint8_t* buf, std::size_t size, std::size_t offset, std::uint8_t value);
void ReadBytes(const std::uint8_t* buf, std::size_t size, std::size_t offset, std::uint8_t* out, std::size_t n);
void WriteBytes(std::uint8_t* buf, std::size_t size, std::size_t offset, const std::uint8_t* in, std::size_t n);

class ConfigPacket {
public:
    ConfigPacket() { bytes_.fill(0); }

    // Reads a received datagram: its first min(size, 285) bytes into a
    // zero-filled packet. (A datagram over 285 bytes is a receive error for the
    // exchange; this only reads what fits.)
    static ConfigPacket FromDatagram(const void* data, std::size_t size);

    void Clear() { bytes_.fill(0); }
    bool IsZero() const;

    // Header writers.
    void WriteFlag();
    void SetCommandByte(std::uint8_t code) { bytes_[packet::kCommandOffset] = code; }
    void SetCommand(ConfigCommand command) { SetCommandByte(static_cast<std::uint8_t>(command)); }
    void SetModuleMac(const MacAddress& mac);
    void SetPcMac(const MacAddress& mac);
    void SetDataLength(std::uint8_t length) { bytes_[packet::kDataLengthOffset] = length; }
    // Copies `length` bytes (at most 255) into the data area and sets the data
    // length to match. Returns false (and changes nothing) when length > 255.
    bool SetData(const std::uint8_t* data, std::size_t length);

    // Header readers.
    bool HasFlag() const;  // the 16 flag bytes are exactly the flag and a zero
    std::uint8_t CommandByte() const { return bytes_[packet::kCommandOffset]; }
    MacAddress ModuleMac() const;
    MacAddress PcMac() const;
    std::uint8_t DataLength() const { return bytes_[packet::kDataLengthOffset]; }
    // Byte at a packet offset; zero beyond the 285 bytes.
    std::uint8_t At(std::size_t offset) const { return ReadU8(bytes_.data(), bytes_.size(), offset); }
    // Pointer to the data area (255 bytes).
    const std::uint8_t* Data() const { return bytes_.data() + packet::kDataOffset; }

    const std::uint8_t* Bytes() const { return bytes_.data(); }
    std::uint8_t* MutableBytes() { return bytes_.data(); }
    static constexpr std::size_t Size() { return packet::kSize; }

    bool operator==(const ConfigPacket& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const ConfigPacket& other) const { return !(*this == other); }

private:
    std::array<std::uint8_t, packet::kSize> bytes_;
};

// Request builders; every byte not named stays zero.
// Search: flag and code 4.
ConfigPacket BuildSearchRequest();
// GetConfig, FactoryReset: flag, code, module MAC.
ConfigPacket BuildModuleRequest(ConfigCommand command, const MacAddress& module);
// SetAll, SetBasic, SetPort1, SetPort2: flag, code, module MAC, PC MAC,
// data length 204 and the record.
ConfigPacket BuildSetRequest(ConfigCommand command, const MacAddress& module, const MacAddress& pc,
                             const std::uint8_t* record204);

// "%02X:%02X:%02X:%02X:%02X:%02X", upper case.
std::string FormatMac(const MacAddress& mac);
// "%d.%d.%d.%d" of four bytes, first octet first.
std::string FormatIpv4(const std::uint8_t* four);

// Turns a module list MAC text back into six bytes: byte i is made of the
// characters at positions 3i (high nibble) and 3i + 1 (low nibble); any
// character that is not a hexadecimal digit, and any position past the end of
// the text, counts 0. Only the first 19 characters are read.
MacAddress ParseMacText(std::string_view text);

// What a search reply (code 0x84) carries.
struct SearchReply {
    MacAddress mac{};
    std::string macText;                  // FormatMac(mac): the module's identity in the list
    std::string ipText;                   // data bytes 0..3
    std::string name;                     // bytes from packet offset 34 up to the first zero, never past the packet
                                          // (single-byte text of the system code page, not converted)
    std::optional<std::uint8_t> version;  // packet byte 30 + L; none when L is 255 (the byte
                                          // would lie past the 285-byte packet)
    std::string versionText;              // decimal version, or empty when there is none
};

// Reads a search reply; nullopt when the command byte is not 0x84. Never reads
// past the 285 bytes of the packet.
std::optional<SearchReply> ReadSearchReply(const ConfigPacket& packet);

}  // namespace modcfg
