// Checksums appended on send (see checksum.h).
#include "linkbench/sendtools/checksum.h"

#include <array>

namespace sendtools {

namespace {

const char* const kFileNames[kChecksumCount] = {"none", "modbus", "xmodem", "crc32", "sum8", "xor8"};

// The table of the reflected IEEE polynomial, made once.
const std::array<uint32_t, 256>& Crc32Table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

}  // namespace

uint16_t Crc16Modbus(const uint8_t* bytes, size_t count) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

uint16_t Crc16Xmodem(const uint8_t* bytes, size_t count) {
    uint16_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        crc ^= static_cast<uint16_t>(bytes[i] << 8);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

uint32_t Crc32Ieee(const uint8_t* bytes, size_t count) {
    const std::array<uint32_t, 256>& t = Crc32Table();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) crc = t[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

uint8_t Sum8(const uint8_t* bytes, size_t count) {
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<uint8_t>(sum);
}

uint8_t Xor8(const uint8_t* bytes, size_t count) {
    uint8_t x = 0;
    for (size_t i = 0; i < count; ++i) x ^= bytes[i];
    return x;
}

size_t ChecksumSize(Checksum kind) {
    switch (kind) {
    case Checksum::None: return 0;
    case Checksum::Modbus:
    case Checksum::Xmodem: return 2;
    case Checksum::Crc32: return 4;
    case Checksum::Sum8:
    case Checksum::Xor8: return 1;
    }
    return 0;
}

std::string ChecksumBytes(Checksum kind, std::string_view data) {
    const auto* b = reinterpret_cast<const uint8_t*>(data.data());
    const size_t n = data.size();
    std::string out;
    switch (kind) {
    case Checksum::None: break;
    case Checksum::Modbus: {
        const uint16_t c = Crc16Modbus(b, n);
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
        break;
    }
    case Checksum::Xmodem: {
        const uint16_t c = Crc16Xmodem(b, n);
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
        break;
    }
    case Checksum::Crc32: {
        const uint32_t c = Crc32Ieee(b, n);
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
        break;
    }
    case Checksum::Sum8: out.push_back(static_cast<char>(Sum8(b, n))); break;
    case Checksum::Xor8: out.push_back(static_cast<char>(Xor8(b, n))); break;
    }
    return out;
}

const char* ChecksumFileName(Checksum kind) {
    const auto i = static_cast<size_t>(kind);
    return i < kChecksumCount ? kFileNames[i] : kFileNames[0];
}

bool ChecksumFromFileName(std::string_view name, Checksum* kind) {
    for (size_t i = 0; i < kChecksumCount; ++i) {
        if (name == kFileNames[i]) {
            *kind = static_cast<Checksum>(i);
            return true;
        }
    }
    return false;
}

bool ChecksumFromIndex(int index, Checksum* kind) {
    if (index < 0 || index >= static_cast<int>(kChecksumCount)) return false;
    *kind = static_cast<Checksum>(index);
    return true;
}

}  // namespace sendtools
