// Code-page conversions and measured lead bytes on explicit code pages (GBK,
// 936; Western, 1252; UTF-8), whatever the system's ANSI code page is, and
// the character-safe cut on GBK text taken from Unicode.
#include "platform/codepage_win.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::BytesToWide;
using platform::CutToWholeChars;
using platform::LeadBytes;
using platform::LeadBytesOf;
using platform::WideToBytes;

const std::string kGbkZhongWen = "\xD6\xD0\xCE\xC4";  // 中文 in GBK
const std::string kUtf8ZhongWen = "\xE4\xB8\xAD\xE6\x96\x87";

TEST(CodePage, ConvertsBothWaysOnTheNamedCodePage) {
    struct Case {
        UINT codePage;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {936, kGbkZhongWen, L"中文"},
        {936, "ab" + kGbkZhongWen + "c", L"ab中文c"},
        {CP_UTF8, kUtf8ZhongWen, L"中文"},
        {1252, "caf\xE9", L"café"},
        {936, "", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BytesToWide(c.bytes, c.codePage), c.text) << c.codePage;
        EXPECT_EQ(WideToBytes(c.text, c.codePage), c.bytes) << c.codePage;
    }
    // A zero byte inside the text is converted like any other character.
    EXPECT_EQ(BytesToWide(std::string("a\0b", 3), 936), std::wstring(L"a\0b", 3));
    EXPECT_EQ(WideToBytes(std::wstring(L"a\0b", 3), 936), std::string("a\0b", 3));
    // A character that the code page cannot hold becomes its default character.
    EXPECT_EQ(WideToBytes(L"中", 1252), "?");
}

TEST(CodePage, DefaultIsTheAnsiCodePage) {
    const std::wstring text = L"name 名称";
    EXPECT_EQ(WideToBytes(text), WideToBytes(text, GetACP()));
    const std::string bytes = WideToBytes(text);
    EXPECT_EQ(BytesToWide(bytes), BytesToWide(bytes, GetACP()));
}

TEST(CodePage, LeadBytesAreMeasuredPerCodePage) {
    const LeadBytes gbk = LeadBytesOf(936);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(gbk.IsLead(static_cast<unsigned char>(b)), b >= 0x81 && b <= 0xFE) << b;
    EXPECT_FALSE(LeadBytesOf(1252).Any());
    EXPECT_FALSE(LeadBytesOf(CP_UTF8).Any());
    const LeadBytes acp = LeadBytesOf(GetACP());
    for (int b = 0; b < 256; ++b) EXPECT_EQ(platform::IsAcpLeadByte(static_cast<unsigned char>(b)), acp.IsLead(b));
}

TEST(CodePage, CutOnGbkTextKeepsWholeCharacters) {
    const std::string name = WideToBytes(L"名称中文abc", 936);
    ASSERT_EQ(name.size(), 11u);
    const LeadBytes gbk = LeadBytesOf(936);
    struct Case {
        size_t max;
        std::wstring expected;
    } cases[] = {
        {11, L"名称中文abc"}, {9, L"名称中文a"}, {8, L"名称中文"}, {7, L"名称中"}, {5, L"名称"}, {1, L""}, {0, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(BytesToWide(CutToWholeChars(name, c.max, gbk), 936), c.expected) << c.max;
}

}  // namespace
