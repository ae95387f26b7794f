// File access of the .cfg commands: one open per operation, binary, for
// reading and writing, creating a missing file and never truncating an
// existing one, sharing every access with other processes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace modcfg {

// Writes `count` bytes at offset 0 of the file (bytes after them stay).
// Returns false when the file cannot be opened; a short write is not
// reported.
bool WriteCfgFile(const std::wstring& path, const std::uint8_t* data, std::size_t count);

// Reads up to `capacity` bytes from offset 0. Returns false when the file
// cannot be opened (for instance a read-only file, since it is opened for
// writing too); otherwise *read holds the count read.
bool ReadCfgFile(const std::wstring& path, std::uint8_t* buffer, std::size_t capacity, std::size_t* read);

}  // namespace modcfg
