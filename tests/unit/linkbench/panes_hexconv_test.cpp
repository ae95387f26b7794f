// Hex rendering, the send parser and the whole-area conversions.
#include "linkbench/panes/hexconv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace panes;

namespace {

// Checks the conversions between bytes, hex text and the text of an area, each against fixed
// examples and then against its reverse. A zero byte stands in area text as 0x07 with its offset
// kept in a separate list, so text and list have to be passed on together or zeros and real 0x07
// bytes can no longer be told apart. The small helpers join the pieces a conversion hands to its
// sink into one string, and Collected also keeps the piece sizes for the tests on limits.
std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

struct Collected {
    std::string text;
    std::vector<size_t> pieces;
    PieceSink Sink() {
        return [this](const char* p, size_t n) {
            text.append(p, n);
            pieces.push_back(n);
        };
    }
};

std::string ToHex(const std::string& text, const NulPositionList& list) {
    Collected c;
    ConvertTextToHex(text.data(), text.size(), list, c.Sink());
    return c.text;
}

// The list is an output here: the conversion empties it and fills it with the offsets of the zeros
// in the text it produces.
std::string ToText(const std::string& hex, NulPositionList* list) {
    Collected c;
    ConvertHexToText(hex.data(), hex.size(), *list, c.Sink());
    return c.text;
}

std::string Parse(const std::string& text, bool* flag) {
    std::string work = text;
    *flag = false;
    // The parser writes its bytes over the text and returns their count. The count never exceeds
    // the length of the text, so this resize only shortens the copy.
    work.resize(ParseHexSend(&work[0], work.size(), flag));
    return work;
}

}  // namespace

TEST(FormatHexBytes, RendersEachByteAsTwoUpperDigitsAndASpace) {
    const uint8_t b[] = {0x00, 0x0A, 0xFF};
    EXPECT_EQ(FormatHexBytes(b, 3), "00 0A FF ");
    EXPECT_EQ(FormatHexBytes(b, 0), "");
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    const std::string hex = FormatHexBytes(all.data(), all.size());
    ASSERT_EQ(hex.size(), 768u);
    // Each byte takes three characters, so the group for value b starts at offset 3 * b.
    EXPECT_EQ(hex.substr(3 * 0x7F, 3), "7F ");
    EXPECT_EQ(hex.substr(3 * 0xAB, 3), "AB ");
}

TEST(FormatHexBytes, PiecesAreWholeGroupsOfAtMost4096) {
    std::vector<uint8_t> data(5000, 0x5A);
    Collected c;
    FormatHexPieces(data.data(), data.size(), c.Sink());
    EXPECT_EQ(c.text, FormatHexBytes(data.data(), data.size()));
    for (size_t n : c.pieces) {
        EXPECT_LE(n, kPieceChars);
        EXPECT_EQ(n % 3, 0u);
    }
    // 4095 is the largest multiple of 3 that fits in 4096. Three such pieces hold 12285 characters
    // and the fourth takes the remaining 2715.
    EXPECT_EQ(c.pieces.size(), 4u);  // 15000 characters in pieces of 4095
}

// A token gives one byte from its first two characters, and whatever follows up to the next space
// is skipped, so 1234 gives only 12. A single digit is the value itself, so 5 gives 05. A
// character that is no hex digit counts as 0 in its place and sets the flag: 1G gives 10 and G1
// gives 01.
TEST(ParseHexSend, TokenRules) {
    struct Case {
        std::string text;
        std::string bytes;
        bool nonHex;
    } cases[] = {
        {"", "", false},
        {"12 34 5", Bytes({0x12, 0x34, 0x05}), false},
        {"1 2", Bytes({0x01, 0x02}), false},
        {"1234", Bytes({0x12}), false},
        {"1234 G", Bytes({0x12, 0x00}), true},
        {"G1", Bytes({0x01}), true},
        {"1G", Bytes({0x10}), true},
        {"ZZ", Bytes({0x00}), true},
        {"ab Cd ef ", Bytes({0xAB, 0xCD, 0xEF}), false},
        {"   ", "", false},
        {"  7  ", Bytes({0x07}), false},
        {"12\r\n34", Bytes({0x12}), false},  // the line break sits in the skipped rest of 12's token
        {"1\r\n", Bytes({0x10}), true},      // CR takes the second digit place; LF is skipped
        {"00 FF 80 ", Bytes({0x00, 0xFF, 0x80}), false},
    };
    for (const Case& c : cases) {
        bool flag = false;
        EXPECT_EQ(Parse(c.text, &flag), c.bytes) << '"' << c.text << '"';
        EXPECT_EQ(flag, c.nonHex) << '"' << c.text << '"';
    }
}

TEST(ParseHexSend, ReadsBackEveryByteOfItsOwnRendering) {
    std::vector<uint8_t> all(256);
    // Counting down puts the zero byte last, so a parser that stopped at a zero or lost the final
    // group would fail.
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(255 - i);
    bool flag = false;
    const std::string text = FormatHexBytes(all.data(), all.size());
    const std::string out = Parse(text, &flag);
    EXPECT_FALSE(flag);
    EXPECT_EQ(out, std::string(all.begin(), all.end()));
}

TEST(ParseHexSend, CountNeverExceedsLengthOnRandomText) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    const char alphabet[] = "0123456789abcdefABCDEFgz \r\n\t";
    for (int trial = 0; trial < 2000; ++trial) {
        std::string text(rng() % 40, ' ');
        // The size of the array includes the terminating zero of the literal, and taking one off
        // keeps it out of the texts.
        for (char& ch : text) ch = alphabet[rng() % (sizeof alphabet - 1)];
        bool flag = false;
        std::string work = text;
        EXPECT_LE(ParseHexSend(&work[0], work.size(), &flag), text.size());
    }
}

// An 0x07 becomes 00 only when its offset is the next unused entry of the list. The list is walked
// once from front to back, so it has to be in ascending order: in {5, 1} the 5 never matches and
// the 1 behind it is never reached.
TEST(ConvertAreaToHex, UsesListedOffsetsForZeroBytes) {
    struct Case {
        std::string text;
        NulPositionList list;
        std::string hex;
    } cases[] = {
        {"Hello", {}, "48 65 6C 6C 6F "},
        {Bytes({7, 0x41, 7}), {0, 2}, "00 41 00 "},
        {Bytes({7, 0x41, 7}), {2}, "07 41 00 "},  // an unlisted 0x07 stays 07
        {Bytes({0x41, 0x42}), {1}, "41 42 "},     // a listed offset that holds another character
        {Bytes({7, 7, 7}), {5, 1}, "07 07 07 "},  // the first unused entry (5) never matches
        {"", {0}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ToHex(c.text, c.list), c.hex);
}

// Both 00 and a token without a leading digit give a zero, shown as 0x07 and listed. A token 7
// gives the same character but no entry, and that is how it turns back into 07 later. No flag
// reports bad digits here, unlike in the send parser.
TEST(ConvertAreaToText, TokensAndListedZeros) {
    struct Case {
        std::string hex;
        std::string text;
        NulPositionList list;
    } cases[] = {
        {"48 65 6C 6C 6F ", "Hello", {}},
        {"00 41 00 ", Bytes({7, 0x41, 7}), {0, 2}},
        {"00 41 ", Bytes({7, 0x41}), {0}},
        {"ABC", Bytes({0xAB}), {}},
        {"ab cD", Bytes({0xAB, 0xCD}), {}},
        {"zz 41", Bytes({7, 0x41}), {0}},      // a token without a leading digit gives 0
        {"7 ", Bytes({0x07}), {}},             // a real 0x07 is not listed
        {"\n41 ", Bytes({0x41}), {}},          // white space before the digits is skipped
        {"41  42 ", Bytes({0x41, 0x42}), {}},  // a doubled space separates like one
        {"41  ", Bytes({0x41}), {}},           // ... and trailing spaces give no byte
        {"", "", {}},
    };
    for (const Case& c : cases) {
        NulPositionList list = {99, 100};  // emptied first
        EXPECT_EQ(ToText(c.hex, &list), c.text) << '"' << c.hex << '"';
        EXPECT_EQ(list, c.list) << '"' << c.hex << '"';
    }
}

// Runs of spaces anywhere only separate tokens: each token gives one byte,
// and its offset in the list is the count of bytes before it.
TEST(ConvertAreaToText, EachTokenGivesOneByteWhateverTheSpacesAroundIt) {
    struct Case {
        std::string hex;
        std::string text;
        NulPositionList list;
    } cases[] = {
        {"41 42 ", "AB", {}},
        {"41  42 ", "AB", {}},
        {"41   42 ", "AB", {}},
        {"41 42", "AB", {}},
        {"  41 42 ", "AB", {}},
        {" 41", "A", {}},
        {"41 42    ", "AB", {}},
        {"   ", "", {}},
        {" ", "", {}},
        {"4 2 ", Bytes({0x04, 0x02}), {}},
        {"4  2  ", Bytes({0x04, 0x02}), {}},
        {"123  4", Bytes({0x12, 0x04}), {}},
        {"00  41   00 ", Bytes({7, 0x41, 7}), {0, 2}},
        {"  00 00", Bytes({7, 7}), {0, 1}},
        {"zz  41  yy", Bytes({7, 0x41, 7}), {0, 2}},
        {"41\r\n42  43 ", Bytes({0x41, 0x43}), {}},  // a line break is no separator
        {"\t41  42", "AB", {}},
    };
    for (const Case& c : cases) {
        // The leftover entry would show up in the comparison if the conversion added to the list
        // without emptying it.
        NulPositionList list = {7};
        EXPECT_EQ(ToText(c.hex, &list), c.text) << '"' << c.hex << '"';
        EXPECT_EQ(list, c.list) << '"' << c.hex << '"';
    }
}

TEST(Conversions, EveryByteValueSurvivesTextHexTextHex) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    const std::string hex = FormatHexBytes(all.data(), all.size());
    NulPositionList list;
    const std::string text = ToText(hex, &list);
    ASSERT_EQ(text.size(), 256u);
    // Offsets 0 and 7 both hold 0x07 in the text, but only the first was a zero, so only it may be
    // listed.
    EXPECT_EQ(list, NulPositionList({0}));
    EXPECT_EQ(static_cast<uint8_t>(text[0]), kNulStandIn);
    EXPECT_EQ(static_cast<uint8_t>(text[7]), 0x07);
    const std::string hex2 = ToHex(text, list);
    EXPECT_EQ(hex2, hex);
    NulPositionList list2;
    // The second pass starts from the regenerated hex and an empty list, so agreement here shows
    // that repeated switching changes nothing.
    EXPECT_EQ(ToText(hex2, &list2), text);
    EXPECT_EQ(list2, list);
}

TEST(Conversions, LongTextWithZerosNearItsEndKeepsThemAcrossPieces) {
    std::vector<uint8_t> data(6000);
    std::mt19937 rng(3);
    // Values run from 1 to 255, so the only zeros are the ones placed on purpose below, while
    // unlisted 0x07 bytes may still occur.
    for (auto& b : data) b = static_cast<uint8_t>(1 + rng() % 255);
    // Three of the zeros lie on either side of offset 4096, where a full piece of text ends, and
    // the last one is the final byte.
    for (size_t at : {4094u, 4095u, 4096u, 5997u, 5999u}) data[at] = 0;
    const std::string hex = FormatHexBytes(data.data(), data.size());
    NulPositionList list;
    Collected text;
    ConvertHexToText(hex.data(), hex.size(), list, text.Sink());
    // Offsets count from the start of the whole text. A count that began again with each piece
    // would list small numbers for the zeros after the first piece.
    EXPECT_EQ(list, NulPositionList({4094, 4095, 4096, 5997, 5999}));
    for (size_t n : text.pieces) EXPECT_LE(n, kPieceChars);
    Collected back;
    ConvertTextToHex(text.text.data(), text.text.size(), list, back.Sink());
    EXPECT_EQ(back.text, hex);
    for (size_t n : back.pieces) EXPECT_LE(n, kPieceChars);
}
