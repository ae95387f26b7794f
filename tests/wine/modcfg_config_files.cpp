// .cfg file access under Wine: a new file holds exactly the record, a longer
// file keeps its tail when saved over, a load reads at most the record.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "modcfg/record/cfg_io_win.h"

namespace {

using namespace modcfg;

// GetTempPathW ends its result with a backslash, so the name can follow directly.
std::wstring TempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

// A file that cannot be opened gives an empty result, the same as an empty file.
std::vector<std::uint8_t> FileBytes(const std::wstring& path) {
    std::vector<std::uint8_t> out;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    std::uint8_t buf[1024];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.insert(out.end(), buf, buf + got);
    CloseHandle(h);
    return out;
}

// CREATE_ALWAYS cuts an existing file to nothing first, so leftovers of an earlier run cannot add
// a tail.
void WriteRaw(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

// 204 bytes counting up from the seed: seed 3 runs from 3 to 206. Two different seeds differ at
// every position.
std::vector<std::uint8_t> Record(std::uint8_t seed) {
    std::vector<std::uint8_t> r(204);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(seed + i);
    return r;
}

TEST(CfgFiles, NewFileHoldsExactlyTheRecord) {
    const std::wstring path = TempPath(L"mc_new.cfg");
    // A leftover file would turn this into the case of saving over an existing one.
    DeleteFileW(path.c_str());
    const auto rec = Record(3);
    ASSERT_TRUE(WriteCfgFile(path, rec.data(), rec.size()));
    EXPECT_EQ(FileBytes(path), rec);
    DeleteFileW(path.c_str());
}

TEST(CfgFiles, SavingOverALongerFileKeepsItsTail) {
    const std::wstring path = TempPath(L"mc_long.cfg");
    std::vector<std::uint8_t> old(300);
    // The cast keeps the low byte: position 204, the first of the tail, holds 0xF0 ^ 0xCC = 0x3C.
    for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(0xF0 ^ i);
    WriteRaw(path, old);
    const auto rec = Record(9);
    ASSERT_TRUE(WriteCfgFile(path, rec.data(), rec.size()));
    const auto now = FileBytes(path);
    ASSERT_EQ(now.size(), 300u);
    EXPECT_TRUE(std::equal(rec.begin(), rec.end(), now.begin()));
    // The 96 bytes behind the record, 204 to 299, are still the old ones.
    EXPECT_TRUE(std::equal(old.begin() + 204, old.end(), now.begin() + 204));

    std::uint8_t buf[204] = {};
    std::size_t read = 0;
    // The file holds 300 bytes, but the load stops at the buffer's 204.
    ASSERT_TRUE(ReadCfgFile(path, buf, sizeof buf, &read));
    EXPECT_EQ(read, 204u);
    EXPECT_TRUE(std::equal(rec.begin(), rec.end(), buf));
    DeleteFileW(path.c_str());
}

TEST(CfgFiles, ShortFileReadsWhatItHolds) {
    const std::wstring path = TempPath(L"mc_short.cfg");
    WriteRaw(path, {1, 2, 3, 4, 5});
    std::uint8_t buf[204];
    // Starts at a wrong count, so a load that leaves it unset is noticed.
    std::size_t read = 99;
    ASSERT_TRUE(ReadCfgFile(path, buf, sizeof buf, &read));
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(buf[4], 5);
    EXPECT_EQ(FileBytes(path).size(), 5u) << "a load never changes the file";
    DeleteFileW(path.c_str());
}

TEST(CfgFiles, UnopenablePathFails) {
    // The directory does not exist, and opening a file does not create one, so both saving and
    // loading fail.
    const std::wstring path = TempPath(L"no_such_dir_mc\\x.cfg");
    const auto rec = Record(1);
    EXPECT_FALSE(WriteCfgFile(path, rec.data(), rec.size()));
    std::uint8_t buf[204];
    // Not 0, so the check below proves that a failed load resets the count.
    std::size_t read = 7;
    EXPECT_FALSE(ReadCfgFile(path, buf, sizeof buf, &read));
    EXPECT_EQ(read, 0u);
}

}  // namespace
