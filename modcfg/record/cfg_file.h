// .cfg files: the raw 204-byte record at offset 0, nothing else. The file
// access is in cfg_io_win.h; these are its platform-free rules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "modcfg/record/device_config.h"

namespace modcfg {

// The name a save writes: the chosen path with ".cfg" always appended (also
// when it already ends in .cfg).
std::wstring CfgSaveName(const std::wstring& chosen);

// Replaces the record with what a load read: the first `count` bytes (at most
// 204) from `data`; a file shorter than a record leaves the bytes it does
// not cover zero, so the loaded record depends on the file alone.
void ApplyLoadedBytes(DeviceConfig& record, const std::uint8_t* data, std::size_t count);

}  // namespace modcfg
