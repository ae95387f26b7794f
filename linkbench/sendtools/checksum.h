// Checksums appended to a message on send: the six choices of the send
// tools, their algorithms, the bytes each appends in the order they go on
// the wire, and the names the tools' files give them.
//
// A checksum is computed over a message's data bytes only: never over the
// CR LF that "发送新行" puts before them.
//
// Platform-free core; nothing here holds state.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sendtools {

// In the order of the dialogs' lists.
enum class Checksum : uint8_t {
    None,    // nothing appended
    Modbus,  // CRC16, poly 0xA001 reflected, init 0xFFFF; low byte first
    Xmodem,  // CRC16-CCITT, poly 0x1021, init 0; high byte first
    Crc32,   // IEEE (reflected 0xEDB88320, init and final XOR 0xFFFFFFFF); little-endian
    Sum8,    // sum of the bytes mod 256; one byte
    Xor8,    // XOR of the bytes; one byte
};
constexpr size_t kChecksumCount = 6;

uint16_t Crc16Modbus(const uint8_t* bytes, size_t count);
uint16_t Crc16Xmodem(const uint8_t* bytes, size_t count);
uint32_t Crc32Ieee(const uint8_t* bytes, size_t count);
uint8_t Sum8(const uint8_t* bytes, size_t count);
uint8_t Xor8(const uint8_t* bytes, size_t count);

// How many bytes the checksum appends (0, 1, 2 or 4).
size_t ChecksumSize(Checksum kind);
// The bytes appended to `data`, in wire order (empty for None).
std::string ChecksumBytes(Checksum kind, std::string_view data);

// The name in the tools' files: none, modbus, xmodem, crc32, sum8, xor8.
const char* ChecksumFileName(Checksum kind);
// Reads a file name back; false (kind untouched) for any other text.
bool ChecksumFromFileName(std::string_view name, Checksum* kind);
// The choice at `index` of a dialog list (0 to kChecksumCount - 1); false
// for an index out of range.
bool ChecksumFromIndex(int index, Checksum* kind);

}  // namespace sendtools
