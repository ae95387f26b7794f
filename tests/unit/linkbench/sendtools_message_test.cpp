// Messages of the send tools: strict hex tokens, their canonical form, the
// bytes of a message (CR LF, data, checksum over the data only), the
// escapes of one-line text, and finding a pattern in a stream that comes in
// pieces.
#include "linkbench/sendtools/matcher.h"
#include "linkbench/sendtools/message.h"

#include <gtest/gtest.h>

#include "piece_control.h"

#include <string>
#include <vector>

using namespace sendtools;
using panes_test::Bytes;

TEST(HexTokens, StrictTokensOfOneOrTwoDigits) {
    struct Case {
        const char* text;
        bool ok;
        std::string bytes;
    } cases[] = {
        {"01 03 00 00 00 01", true, Bytes({1, 3, 0, 0, 0, 1})},
        {"1 a Ff", true, Bytes({1, 0x0A, 0xFF})},
        {"  41   42  ", true, "AB"},
        {"", true, ""},
        {"   ", true, ""},
        {"123", false, ""},    // three digits
        {"0G", false, ""},     // not a hex digit
        {"41,42", false, ""},  // only spaces separate
        {"41\t42", false, ""},
        {"0x41", false, ""},
        {"-1", false, ""},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(ParseHexTokens(c.text, &out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.bytes : "untouched") << c.text;
    }
}

TEST(HexTokens, CanonicalFormRoundTripsEveryByte) {
    EXPECT_EQ(FormatHexTokens(Bytes({1, 3, 0, 0, 0, 1, 0x84, 0x0A})), "01 03 00 00 00 01 84 0A");
    EXPECT_EQ(FormatHexTokens(""), "");
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string text = FormatHexTokens(all);
    EXPECT_EQ(text.size(), 256u * 3 - 1);
    std::string back;
    ASSERT_TRUE(ParseHexTokens(text, &back));
    EXPECT_EQ(back, all);
}

TEST(BuildMessage, NewLineDataAndChecksumOverTheDataOnly) {
    const std::string modbus = Bytes({1, 3, 0, 0, 0, 1});
    EXPECT_EQ(BuildMessage(modbus, false, Checksum::Modbus), modbus + Bytes({0x84, 0x0A}));
    // CR LF goes first and is not part of the checksum.
    EXPECT_EQ(BuildMessage(modbus, true, Checksum::Modbus), "\r\n" + modbus + Bytes({0x84, 0x0A}));
    EXPECT_EQ(BuildMessage("AB", true, Checksum::None), "\r\nAB");
    EXPECT_EQ(BuildMessage("AB", false, Checksum::Sum8), "AB" + Bytes({0x83}));
    // No data: no message at all, neither CR LF nor a checksum.
    EXPECT_EQ(BuildMessage("", true, Checksum::Crc32), "");
}

TEST(EscapeText, FourEscapesBothWays) {
    const std::string text = "a\tb\nc\rd\\e \"f\"";
    EXPECT_EQ(EscapeText(text), "a\\tb\\nc\\rd\\\\e \"f\"");
    std::string back;
    ASSERT_TRUE(UnescapeText(EscapeText(text), &back));
    EXPECT_EQ(back, text);
    for (const char* bad : {"\\", "a\\x41", "\\0", "end\\"}) {
        std::string out = "untouched";
        EXPECT_FALSE(UnescapeText(bad, &out)) << bad;
        EXPECT_EQ(out, "untouched");
    }
    Payload hex{true, Bytes({0xAB, 0})};
    Payload plain{false, "x\r\n"};
    EXPECT_EQ(PayloadDisplay(hex), "AB 00");
    EXPECT_EQ(PayloadDisplay(plain), "x\\r\\n");
}

TEST(StreamMatcher, FindsPatternsAcrossPieces) {
    struct Case {
        std::string pattern;
        std::vector<std::string> pieces;
        int foundAt;  // index of the piece that completes the match, -1 for none
    } cases[] = {
        {"OK", {"O", "K"}, 1},       {"OK", {"xxO", "Kyy"}, 1},
        {"OK", {"OOK"}, 0},          {"abab", {"aba", "bab"}, 1},  // a partial match that must fall back
        {"aab", {"aa", "ab"}, 1},    {"abc", {"ab", "xc", "abc"}, 2},
        {"abc", {"acb", "bca"}, -1}, {std::string("\0\1", 2), {std::string("\0", 1), std::string("\1", 1)}, 1},
    };
    for (const Case& c : cases) {
        StreamMatcher m(c.pattern);
        int at = -1;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const bool found = m.Feed(reinterpret_cast<const uint8_t*>(c.pieces[i].data()), c.pieces[i].size());
            if (found && at < 0) at = static_cast<int>(i);
        }
        EXPECT_EQ(at, c.foundAt) << c.pattern;
        EXPECT_EQ(m.Found(), c.foundAt >= 0);
    }
}

TEST(StreamMatcher, ResetForgetsWhatCameBefore) {
    StreamMatcher m("OK");
    const std::string o = "O", k = "K";
    m.Feed(reinterpret_cast<const uint8_t*>(o.data()), 1);
    m.Reset();
    EXPECT_FALSE(m.Feed(reinterpret_cast<const uint8_t*>(k.data()), 1));
    EXPECT_FALSE(StreamMatcher("").Feed(reinterpret_cast<const uint8_t*>(k.data()), 1));
}
