// Rules of the .cfg file commands (see cfg_file.h).
#include "modcfg/record/cfg_file.h"

namespace modcfg {

std::wstring CfgSaveName(const std::wstring& chosen) { return chosen + L".cfg"; }

void ApplyLoadedBytes(DeviceConfig& record, const std::uint8_t* data, std::size_t count) {
    std::uint8_t whole[DeviceConfig::kSize] = {};
    if (count > DeviceConfig::kSize) count = DeviceConfig::kSize;
    for (std::size_t i = 0; i < count; ++i) whole[i] = data[i];
    record.ReplaceWhole(whole);
}

}  // namespace modcfg
