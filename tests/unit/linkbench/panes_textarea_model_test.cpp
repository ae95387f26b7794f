// The text area model: limits, received appends with the zero-byte list,
// the whole-area conversions and the bytes a text-mode send puts out.
#include "linkbench/panes/textarea_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panes;

namespace {

std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

// What the control would be given: the pieces, in order.
struct Control {
    std::string text;
    size_t maxPiece = 0;
    PieceSink Sink() {
        return [this](const char* p, size_t n) {
            text.append(p, n);
            if (n > maxPiece) maxPiece = n;
        };
    }
};

size_t Receive(TextAreaModel& m, Control& c, const std::string& chunk, bool hex) {
    return m.AppendReceived(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), hex, c.Sink());
}

}  // namespace

TEST(TextAreaModel, TextModeAppendListsZerosAtTheirDisplayOffsets) {
    TextAreaModel m;
    Control c;
    Receive(m, c, Bytes({0x31, 0x00, 0x32}), false);
    EXPECT_EQ(m.Bytes(), Bytes({0x31, 7, 0x32}));
    EXPECT_EQ(m.Nuls(), NulPositionList({1}));
    Receive(m, c, Bytes({0x00, 0x33, 0x00}), false);
    EXPECT_EQ(m.Nuls(), NulPositionList({1, 3, 5}));
    EXPECT_EQ(c.text, m.Bytes());
    // Switching to hex shows the zeros again.
    Control hex;
    m.ConvertToHex(hex.Sink());
    EXPECT_EQ(hex.text, "31 00 32 00 33 00 ");
    EXPECT_EQ(m.Limit(), kHexLimit);
}

TEST(TextAreaModel, ListIsEmptiedOnlyByAnAppendToAnEmptyArea) {
    TextAreaModel m;
    Control c;
    Receive(m, c, Bytes({0x00, 0x41}), false);
    EXPECT_EQ(m.Nuls(), NulPositionList({0}));
    m.Clear();  // the clear button leaves the list alone
    EXPECT_EQ(m.Nuls(), NulPositionList({0}));
    Receive(m, c, Bytes({0x41, 0x42}), false);  // the first text append to the empty area empties it
    EXPECT_TRUE(m.Nuls().empty());
    m.Clear();
    Receive(m, c, Bytes({0x00}), true);  // a hex append does not touch the list
    EXPECT_TRUE(m.Nuls().empty());
    EXPECT_EQ(m.Bytes(), "00 ");
}

TEST(TextAreaModel, HexAppendGoesInPiecesOfAtMost4096) {
    TextAreaModel m;
    m.SetLimit(kHexLimit);
    Control c;
    const std::string chunk(4096, 'A');
    EXPECT_EQ(Receive(m, c, chunk, true), 3u * 4096);
    EXPECT_EQ(c.text.size(), 3u * 4096);
    EXPECT_LE(c.maxPiece, kPieceChars);
    EXPECT_EQ(c.text.substr(0, 6), "41 41 ");
}

TEST(TextAreaModel, AreaRefusesTextBeyondItsLimit) {
    TextAreaModel m;
    Control c;
    const std::string big(kTextLimit - 2, 'x');
    EXPECT_EQ(m.Append(big.data(), big.size(), c.Sink()), big.size());
    EXPECT_LE(c.maxPiece, kPieceChars);
    // Three bytes arrive with two zeros; only two fit, and only the zero that
    // fits is listed.
    EXPECT_EQ(Receive(m, c, Bytes({0x00, 0x41, 0x00}), false), 2u);
    EXPECT_EQ(m.Bytes().size(), kTextLimit);
    EXPECT_EQ(m.Nuls(), NulPositionList({static_cast<uint32_t>(kTextLimit - 2)}));
    EXPECT_EQ(Receive(m, c, "more", false), 0u);
    EXPECT_EQ(c.text.size(), kTextLimit);
    // In hex the same area takes three characters per byte up to 3 MiB.
    Control hex;
    m.ConvertToHex(hex.Sink());
    EXPECT_EQ(m.Bytes().size(), kHexLimit);
    EXPECT_EQ(hex.text.size(), kHexLimit);
    EXPECT_EQ(Receive(m, hex, "z", true), 0u);
}

TEST(TextAreaModel, ConversionToTextDropsEntriesOfRefusedBytes) {
    // Hex text that reads back into more bytes than the text limit (tokens
    // of one digit: two characters a byte): the area keeps 1 MiB, and lists
    // no offset beyond it.
    TextAreaModel m;
    m.SetLimit(kHexLimit);
    std::string hex;
    while (hex.size() + 2 <= kHexLimit) hex += "0 ";
    Control c;
    m.Append(hex.data(), hex.size(), c.Sink());
    Control text;
    m.ConvertToText(text.Sink());
    EXPECT_EQ(m.Limit(), kTextLimit);
    EXPECT_EQ(m.Bytes().size(), kTextLimit);
    ASSERT_FALSE(m.Nuls().empty());
    EXPECT_LT(m.Nuls().back(), kTextLimit);
}

TEST(TextAreaModel, HelloRoundTripLeavesTheListEmpty) {
    TextAreaModel m;
    Control c;
    m.Append("Hello", 5, c.Sink());
    Control hex;
    m.ConvertToHex(hex.Sink());
    EXPECT_EQ(hex.text, "48 65 6C 6C 6F ");
    Control text;
    m.ConvertToText(text.Sink());
    EXPECT_EQ(text.text, "Hello");
    EXPECT_TRUE(m.Nuls().empty());
    EXPECT_EQ(m.Limit(), kTextLimit);
}

TEST(TextAreaModel, SendBytesRestoresListedZerosOnly) {
    TextAreaModel m;
    Control c;
    m.Replace("00 41 07 ");
    m.SetLimit(kHexLimit);
    m.ConvertToText(c.Sink());
    EXPECT_EQ(m.Bytes(), Bytes({7, 0x41, 7}));
    EXPECT_EQ(m.SendBytes(), Bytes({0, 0x41, 7}));
    // A listed offset whose character was edited to something else stands
    // for that character.
    m.Replace(Bytes({0x42, 0x41, 7}));
    EXPECT_EQ(m.SendBytes(), Bytes({0x42, 0x41, 7}));
    // Offsets past a shortened text are ignored.
    m.Replace("");
    EXPECT_EQ(m.SendBytes(), "");
}

TEST(CompleteCharsPrefix, HoldsBackAnUnfinishedCharacter) {
    CodePageShape gbk;
    gbk.lead = platform::LeadBytes::Range(0x81, 0xFE);
    CodePageShape utf8;
    utf8.utf8 = true;
    CodePageShape latin;
    struct Case {
        const CodePageShape* shape;
        std::string bytes;
        size_t complete;
    } cases[] = {
        {&gbk, "ab", 2},
        {&gbk, Bytes({0xD6, 0xD0}), 2},        // one whole double-byte character
        {&gbk, Bytes({0x41, 0xD6}), 1},        // its first byte alone waits for the second
        {&gbk, Bytes({0xD6, 0xD6, 0xD6}), 2},  // the third byte is a lead again
        {&gbk, Bytes({0xD6, 0x41, 0xD6}), 2},  // a lead byte takes any second byte
        {&gbk, Bytes({0xFF}), 1},              // not a lead byte
        {&gbk, "", 0},
        {&latin, Bytes({0xD6}), 1},
        {&utf8, Bytes({0xE4, 0xB8}), 0},
        {&utf8, Bytes({0x41, 0xE4, 0xB8, 0xAD}), 4},
        {&utf8, Bytes({0x41, 0xF0, 0x9F, 0x98}), 1},
        {&utf8, Bytes({0x80, 0x80}), 2},  // stray continuation bytes are not held
    };
    for (const Case& c : cases) EXPECT_EQ(CompleteCharsPrefix(c.bytes.data(), c.bytes.size(), *c.shape), c.complete);
}
