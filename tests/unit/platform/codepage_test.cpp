// The character-safe cut and the numbered adapter entry on GBK bytes and on
// single-byte text.
#include "platform/adapters.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::CutToWholeChars;
using platform::LeadBytes;
using platform::NumberedAdapterEntry;
using platform::WholeCharsPrefix;

const LeadBytes kGbk = LeadBytes::Range(0x81, 0xFE);
const LeadBytes kSingle;
const std::string kZhong = "\xD6\xD0";  // one GBK character
const std::string kWen = "\xCE\xC4";

TEST(LeadBytes, RangeMarksExactlyItsBytes) {
    EXPECT_FALSE(kGbk.IsLead(0x80));
    EXPECT_TRUE(kGbk.IsLead(0x81));
    EXPECT_TRUE(kGbk(0xD6));
    EXPECT_TRUE(kGbk.IsLead(0xFE));
    EXPECT_FALSE(kGbk.IsLead(0xFF));
    EXPECT_FALSE(kGbk.IsLead('A'));
    EXPECT_TRUE(kGbk.Any());
    EXPECT_FALSE(kSingle.Any());
    LeadBytes t;
    t.Set(0x90, true);
    EXPECT_TRUE(t.IsLead(0x90));
    t.Set(0x90, false);
    EXPECT_FALSE(t.Any());
}

TEST(CutToWholeChars, NeverSplitsADoubleByteCharacter) {
    struct Case {
        std::string text;
        size_t max;
        const LeadBytes* lead;
        std::string expected;
    } cases[] = {
        {"abcdef", 4, &kGbk, "abcd"},
        {"abc", 10, &kGbk, "abc"},
        {"", 3, &kGbk, ""},
        {"abc", 0, &kGbk, ""},
        {kZhong + kWen, 4, &kGbk, kZhong + kWen},
        {kZhong + kWen, 3, &kGbk, kZhong},  // the second character would straddle the cut
        {kZhong + kWen, 1, &kGbk, ""},
        {"a" + kZhong + kWen, 4, &kGbk, "a" + kZhong},
        {"ab" + kZhong, 3, &kGbk, "ab"},
        {"abcdef" + kZhong, 7, &kGbk, "abcdef"},
        {"abcdef" + kZhong, 7, &kSingle, "abcdef\xD6"},  // single-byte text cuts at the byte
        {"\xD6"
         "A"
         "\xD6",
         2, &kGbk,
         "\xD6"
         "A"},                           // a lead byte takes any second byte
        {"ab\xD6", 3, &kGbk, "ab\xD6"},  // a lone last lead byte is a character of its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutToWholeChars(c.text, c.max, *c.lead), c.expected) << c.text << " / " << c.max;
        EXPECT_EQ(WholeCharsPrefix(c.text.data(), c.text.size(), c.max, *c.lead), c.expected.size());
    }
}

TEST(NumberedAdapterEntry, NumberDotDescriptionWithin127Bytes) {
    EXPECT_EQ(NumberedAdapterEntry(1, "Intel(R) Ethernet", kGbk), "1.Intel(R) Ethernet");
    EXPECT_EQ(NumberedAdapterEntry(8, "", kGbk), "8.");
    EXPECT_EQ(NumberedAdapterEntry(12, "", kGbk), "12.");
    const std::string e = NumberedAdapterEntry(2, std::string(131, 'x'), kSingle);
    EXPECT_EQ(e.size(), 127u);
    EXPECT_EQ(e.substr(0, 3), "2.x");
    EXPECT_EQ(NumberedAdapterEntry(1, std::string(125, 'e'), kGbk).size(), 127u);
}

TEST(NumberedAdapterEntry, CutKeepsOrDropsATwoByteCharacterWhole) {
    // "1." + 124 ASCII bytes = 126; the next character would end at byte 128.
    const std::string straddles = std::string(124, 'd') + kZhong + kWen;
    EXPECT_EQ(NumberedAdapterEntry(1, straddles, kGbk), "1." + std::string(124, 'd'));
    EXPECT_EQ(NumberedAdapterEntry(1, straddles, kSingle).size(), 127u);  // byte cut without lead bytes
    // With 123 ASCII the first character ends at byte 127 and stays.
    const std::string fits = std::string(123, 'd') + kZhong + kWen;
    EXPECT_EQ(NumberedAdapterEntry(1, fits, kGbk), "1." + std::string(123, 'd') + kZhong);
}

}  // namespace
