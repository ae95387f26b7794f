// Rules of the .cfg file commands.
#include <gtest/gtest.h>

#include <vector>

#include "modcfg/record/cfg_file.h"

namespace {

using namespace modcfg;

// The extension is added without looking at the name, so a name that already ends in it, in lower
// or upper case, gets a second one.
TEST(CfgFile, SaveAlwaysAppendsTheExtension) {
    EXPECT_EQ(CfgSaveName(L"T:\\a"), L"T:\\a.cfg");
    EXPECT_EQ(CfgSaveName(L"T:\\a.cfg"), L"T:\\a.cfg.cfg");
    EXPECT_EQ(CfgSaveName(L"b.CFG"), L"b.CFG.cfg");
}

TEST(CfgFile, LoadTakesTheFirst204BytesAndZeroFillsShortFiles) {
    std::vector<std::uint8_t> file(300);
    // Byte i holds i + 1, so offsets 0 to 203 hold 1 to 204 and none is zero. A stale byte can
    // therefore be told from zero fill.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i + 1);
    DeviceConfig r;
    ApplyLoadedBytes(r, file.data(), file.size());
    for (std::size_t i = 0; i < 204; ++i) EXPECT_EQ(r.Bytes()[i], file[i]) << i;

    // A 10-byte file: its bytes, then zeros (not the previous record).
    ApplyLoadedBytes(r, file.data(), 10);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(r.Bytes()[i], file[i]);
    for (std::size_t i = 10; i < 204; ++i) EXPECT_EQ(r.Bytes()[i], 0) << i;
    // A null pointer with size 0 clears the record as well.
    ApplyLoadedBytes(r, nullptr, 0);
    EXPECT_EQ(r.Bytes()[0], 0);
}

}  // namespace
