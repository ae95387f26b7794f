// Frames of a receive display: the gap rule, the rendering in text and hex
// mode with its prefix and marker, switching between the modes, the limit
// that refuses a frame whole, the hex save lines and the gap field's rule.
#include "linkbench/panes/frames.h"

#include "piece_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panes;

namespace {

using panes_test::Bytes;
using panes_test::Control;

// The tick decides where frames are cut and the time of day is only printed, so tests that do not
// care about the printed time leave it at zero.
FrameStamp At(uint64_t tick, uint32_t msOfDay = 0) { return FrameStamp{tick, msOfDay}; }

// Milliseconds since midnight: 13:05:09.042 is 785 minutes, then 47109 seconds, then 47109042.
uint32_t Clock(unsigned h, unsigned m, unsigned s, unsigned ms) { return ((h * 60 + m) * 60 + s) * 1000 + ms; }

// A display with its area, fed like the pane feeds it.
struct Display {
    TextAreaModel area;
    FrameDisplay frames;
    Control control;
    FrameStyle style{true, true};
    bool hex = false;
    uint32_t gap = 50;

    FrameDisplay::Outcome Rx(const std::string& bytes, FrameStamp at) {
        return frames.AddReceived(area, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), at, gap, style,
                                  hex, control.Sink());
    }
    // Unlike received bytes, sent bytes are passed on without a gap.
    FrameDisplay::Outcome Tx(const std::string& bytes, FrameStamp at) {
        return frames.AddSent(area, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), at, style, hex,
                              control.Sink());
    }
    // What a "16进制" switch does: the new mode's limit, then a new rendering.
    void Switch(bool toHex) {
        hex = toHex;
        // The limit has to be set before Render, which drops the frames that do not fit the limit
        // it finds. Done the other way round, a switch to hex could lose frames that the larger
        // hex limit has room for.
        area.SetLimit(toHex ? kHexLimit : kTextLimit);
        control.text.clear();
        frames.Render(area, style, hex, control.Sink());
    }
};

}  // namespace

TEST(FrameGap, OnlyWholeNumbersFrom0To60000) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    const Case cases[] = {
        {"0", true, 0},    {"20", true, 20},  {"60000", true, 60000},    {"007", true, 7}, {"", false, 0},
        {"abc", false, 0}, {"-1", false, 0},  {"60001", false, 0},       {"+5", false, 0}, {" 5", false, 0},
        {"5 ", false, 0},  {"1.5", false, 0}, {"99999999999", false, 0},
    };
    for (const Case& c : cases) {
        // The odd starting value shows that a refused text leaves the caller's gap untouched
        // instead of setting it to zero.
        uint32_t gap = 12345;
        EXPECT_EQ(ParseFrameGap(c.text, &gap), c.ok) << c.text;
        EXPECT_EQ(gap, c.ok ? c.value : 12345u) << c.text;
    }
}

TEST(FrameHead, TimeThenMarkerAsTheStyleAsks) {
    struct Case {
        FrameKind kind;
        FrameStyle style;
        const char* head;
    };
    const uint32_t t = Clock(13, 5, 9, 42);
    // Both parts end in a space, so they can be joined in any combination and data can follow
    // directly. A plain frame gets no head even when the style asks for both parts.
    const Case cases[] = {
        {FrameKind::Received, {true, false}, "[13:05:09.042] "},
        {FrameKind::Received, {false, true}, "RX< "},
        {FrameKind::Sent, {false, true}, "TX> "},
        {FrameKind::Sent, {true, true}, "[13:05:09.042] TX> "},
        {FrameKind::Received, {false, false}, ""},
        {FrameKind::Plain, {true, true}, ""},
    };
    for (const Case& c : cases) {
        char out[kFrameHeadMax];
        // The string is built from the returned length, so nothing here depends on a terminating
        // zero in the buffer. A full head with time and marker takes 19 characters.
        EXPECT_EQ(std::string(out, FormatFrameHead(c.kind, t, c.style, out)), c.head);
    }
    char out[kFrameHeadMax];
    EXPECT_EQ(std::string(out, FormatFrameHead(FrameKind::Received, Clock(23, 59, 59, 999), {true, false}, out)),
              "[23:59:59.999] ");
    EXPECT_EQ(std::string(out, FormatFrameHead(FrameKind::Received, 0, {true, false}, out)), "[00:00:00.000] ");
}

TEST(FrameCutter, GapBoundariesAndWhatElseStartsAFrame) {
    struct Case {
        const char* what;
        uint32_t gap;
        std::vector<uint64_t> ticks;  // chunks received at these ticks
        std::vector<bool> starts;     // whether each starts a frame
    };
    // In the first row 1049 is 49 after 1000 and continues, 1099 is 50 after 1049 and starts, and
    // 1148 is 49 after 1099 and continues. In the second row 120 lies far beyond the frame's start
    // but only 40 after the chunk before it, so the frame goes on until 170, which is exactly 50
    // later.
    const Case cases[] = {
        {"one below the gap continues, the gap itself starts",
         50,
         {1000, 1049, 1099, 1148},
         {true, false, true, false}},
        {"the gap counts from the last chunk, not the frame start",
         50,
         {0, 40, 80, 120, 170},
         {true, false, false, false, true}},
        {"gap 0: every read is a frame, even at the same tick", 0, {5, 5, 6}, {true, true, true}},
        {"the largest gap", 60000, {0, 59999, 119999}, {true, false, true}},
    };
    for (const Case& c : cases) {
        // Each row gets a new cutter, since the first chunk must start a frame whatever its tick.
        FrameCutter cut;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            EXPECT_EQ(cut.StartsFrame(c.ticks[i], c.gap), c.starts[i]) << c.what << " #" << i;
            // Took comes after the question because it records the tick that the next chunk is
            // measured against. Called first, it would make each chunk compare with itself.
            cut.Took(FrameKind::Received, c.ticks[i]);
        }
    }
    FrameCutter cut;
    cut.Took(FrameKind::Received, 100);
    EXPECT_FALSE(cut.StartsFrame(101, 50));
    cut.Took(FrameKind::Sent, 101);
    // Only one tick has passed, so it is the kind of the last frame that forces the cut here, not
    // the gap.
    EXPECT_TRUE(cut.StartsFrame(102, 50)) << "after a sent frame";
    cut.Took(FrameKind::Received, 102);
    cut.Reset();
    EXPECT_TRUE(cut.StartsFrame(103, 50)) << "after the display was emptied";
}

TEST(FrameDisplay, TextModeLinesWithTimeMarkerAndListedZeros) {
    Display d;
    d.Rx("hel", At(1000, Clock(10, 0, 0, 5)));
    d.Rx("lo", At(1010, Clock(10, 0, 0, 15)));
    d.Tx(Bytes({'A', 0, 'B'}), At(1020, Clock(10, 0, 0, 25)));
    d.Rx(Bytes({0, 'w'}), At(1021, Clock(10, 0, 0, 26)));  // within the gap, but after a sent frame
    const std::string expected =
        "[10:00:00.005] RX< hello\r\n"
        "[10:00:00.025] TX> A\x07"
        "B\r\n"
        "[10:00:00.026] RX< \x07w";
    EXPECT_EQ(d.area.Bytes(), expected);
    EXPECT_EQ(d.control.text, expected);
    const uint32_t zero1 = static_cast<uint32_t>(expected.find('\x07'));
    const uint32_t zero2 = static_cast<uint32_t>(expected.rfind('\x07'));
    EXPECT_EQ(d.area.Nuls(), NulPositionList({zero1, zero2}));
    // What a text-mode send would take from the display: the zeros restored.
    EXPECT_EQ(d.area.SendBytes()[zero1], '\0');
    ASSERT_EQ(d.frames.Count(), 3u);
    EXPECT_EQ(d.frames.Bytes(0), "hello");
    EXPECT_EQ(d.frames.Kind(1), FrameKind::Sent);
    EXPECT_EQ(d.frames.MsOfDay(2), Clock(10, 0, 0, 26));
}

TEST(FrameDisplay, AFrameTakesNoMorePiecesOfTheControlThanItsChunk) {
    // Each piece costs the edit control a call: the line break and head ride
    // in the chunk's first piece.
    Display d;
    d.Rx("0123456789", At(0));
    EXPECT_EQ(d.control.pieces, 1u);
    d.Rx(std::string(kPieceChars, 'a'), At(100));  // CR LF, head and a whole piece of data
    EXPECT_EQ(d.control.pieces, 2u);
    // The line break takes 2 characters and the head up to kFrameHeadMax on top of a full piece of
    // data, so a sink must accept pieces longer than kPieceChars.
    EXPECT_EQ(d.control.maxPiece, 2 + kFrameHeadMax + kPieceChars);
    d.Rx(std::string(100, 'b'), At(110));  // the same frame
    EXPECT_EQ(d.control.pieces, 3u);
    // One byte more than a piece holds needs a second call, which takes the count from 3 to 5.
    d.Rx(std::string(kPieceChars + 1, 'c'), At(300));
    EXPECT_EQ(d.control.pieces, 5u);
    d.hex = true;
    d.area.SetLimit(kHexLimit);
    d.control.text.clear();
    d.control.pieces = 0;
    d.frames.Render(d.area, d.style, true, d.control.Sink());
    EXPECT_LE(d.control.maxPiece, 2 + kFrameHeadMax + kPieceChars);
    EXPECT_EQ(d.control.text, d.area.Bytes());
}

TEST(FrameDisplay, HexModeAndEachStyleAlone) {
    struct Case {
        FrameStyle style;
        const char* text;
    };
    const Case cases[] = {
        {{true, true}, "[01:02:03.004] RX< 31 00 \r\n[01:02:03.104] TX> 7E "},
        {{true, false}, "[01:02:03.004] 31 00 \r\n[01:02:03.104] 7E "},
        {{false, true}, "RX< 31 00 \r\nTX> 7E "},
    };
    for (const Case& c : cases) {
        Display d;
        d.style = c.style;
        d.hex = true;
        d.area.SetLimit(kHexLimit);
        d.Rx(Bytes({0x31, 0}), At(0, Clock(1, 2, 3, 4)));
        d.Tx("~", At(100, Clock(1, 2, 3, 104)));
        EXPECT_EQ(d.area.Bytes(), c.text);
        EXPECT_TRUE(d.area.Nuls().empty()) << "hex rendering lists nothing";
    }
}

TEST(FrameDisplay, SwitchingModesKeepsEveryTimeMarkerAndByte) {
    Display d;
    d.gap = 0;
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    d.Rx(all, At(0, Clock(8, 0, 0, 1)));
    d.Tx(all, At(1, Clock(8, 0, 0, 2)));
    d.Rx(Bytes({0, 0, 7}), At(2, Clock(8, 0, 0, 3)));
    const std::string text = d.area.Bytes();
    const NulPositionList nuls = d.area.Nuls();

    d.Switch(true);
    std::string hexAll;
    for (int b = 0; b < 256; ++b) hexAll += FormatHexBytes(reinterpret_cast<const uint8_t*>(&all[b]), 1);
    const std::string hex =
        "[08:00:00.001] RX< " + hexAll + "\r\n[08:00:00.002] TX> " + hexAll + "\r\n[08:00:00.003] RX< 00 00 07 ";
    EXPECT_EQ(d.area.Bytes(), hex);
    EXPECT_EQ(d.control.text, hex);
    EXPECT_LE(d.control.maxPiece, kPieceChars);

    for (int round = 0; round < 3; ++round) {
        d.Switch(false);
        EXPECT_EQ(d.area.Bytes(), text);
        EXPECT_EQ(d.area.Nuls(), nuls);
        d.Switch(true);
        EXPECT_EQ(d.area.Bytes(), hex);
    }
    ASSERT_EQ(d.frames.Count(), 3u);
    EXPECT_EQ(d.frames.Bytes(0), all);
    EXPECT_EQ(d.frames.Bytes(1), all);
    EXPECT_EQ(d.frames.Bytes(2), Bytes({0, 0, 7}));
    // The open frame stays open across a switch.
    d.gap = 50;
    d.Rx("x", At(10));
    EXPECT_EQ(d.frames.Count(), 3u);
    EXPECT_EQ(d.frames.Bytes(2), Bytes({0, 0, 7, 'x'}));
}

TEST(FrameDisplay, AFrameThatDoesNotFitIsRefusedWhole) {
    Display d;
    d.style = {false, true};  // "RX< " heads: 4 characters, 2 more between frames
    d.area.SetLimit(30);
    EXPECT_TRUE(d.Rx("0123456789", At(0)).shown);      // 14 characters
    EXPECT_FALSE(d.Rx("abcdefghijk", At(100)).shown);  // 2 + 4 + 11 = 17: 31 > 30
    EXPECT_EQ(d.area.Bytes(), "RX< 0123456789");
    // The control must match the area after a refusal, so the size has to be checked before
    // anything reaches the sink.
    EXPECT_EQ(d.control.text, d.area.Bytes());
    // Its later chunks are refused with it, even one that would fit.
    EXPECT_FALSE(d.Rx("z", At(110)).shown);
    EXPECT_EQ(d.area.Bytes(), "RX< 0123456789");
    // The next frame that fits is shown.
    EXPECT_TRUE(d.Rx("abcdefghij", At(200)).shown);  // 16: exactly 30
    EXPECT_EQ(d.area.Bytes(), "RX< 0123456789\r\nRX< abcdefghij");
    // Refused frames are not kept either, so a later rendering cannot bring them back.
    EXPECT_EQ(d.frames.Count(), 2u);
}

TEST(FrameDisplay, AFrameThatOutgrowsTheDisplayIsTakenBackOut) {
    Display d;
    d.style = {false, true};
    d.area.SetLimit(30);
    d.Rx(Bytes({'a', 0}), At(0));                                // "RX< a\x07": 6
    EXPECT_TRUE(d.Rx(Bytes({0, 'b'}), At(100)).shown);           // 6 + 2 + 4 + 2 = 14
    EXPECT_TRUE(d.Rx("0123456789", At(120)).shown);              // 24, same frame
    const FrameDisplay::Outcome out = d.Rx("0123456", At(140));  // 31: the frame leaves
    EXPECT_FALSE(out.shown);
    EXPECT_TRUE(out.cut);
    EXPECT_EQ(out.cutTo, 6u);
    EXPECT_EQ(d.area.Bytes(), Bytes({'R', 'X', '<', ' ', 'a', 7}));
    EXPECT_EQ(d.area.Nuls(), NulPositionList({5})) << "the zero of the frame taken out is no longer listed";
    EXPECT_EQ(d.frames.Count(), 1u);
    EXPECT_FALSE(d.Rx("c", At(150)).shown) << "the rest of that frame is refused too";
    EXPECT_TRUE(d.Rx("d", At(300)).shown);
    EXPECT_EQ(d.area.Bytes(), Bytes({'R', 'X', '<', ' ', 'a', 7, '\r', '\n', 'R', 'X', '<', ' ', 'd'}));
    // A sent frame is refused whole as well.
    EXPECT_FALSE(d.Tx(std::string(20, 'T'), At(310)).shown);
    EXPECT_EQ(d.frames.Count(), 2u);
}

TEST(FrameDisplay, ARenderingKeepsTheFramesThatFit) {
    // Hex holds more characters than text: tiny frames with long heads can
    // fill a hex display beyond what text mode takes.
    Display d;
    d.style = {true, true};
    d.hex = true;
    d.gap = 0;
    d.area.SetLimit(3 * 40);
    for (int i = 0; i < 5; ++i) d.Rx("1234", At(i));  // hex: 19 + 12 (+2): 31, 33, 33 = 97 for three
    // A fourth frame would need another 33 characters and reach 130, above the limit of 120.
    EXPECT_EQ(d.frames.Count(), 3u);
    d.area.SetLimit(50);  // text: 23, then 25 each
    d.control.text.clear();
    d.hex = false;
    d.frames.Render(d.area, d.style, false, d.control.Sink());
    // The first two frames take 23 + 25 = 48 of the 50 characters and a third would make 73. It is
    // dropped from the stored frames as well, not just from the text.
    EXPECT_EQ(d.frames.Count(), 2u);
    EXPECT_EQ(d.area.Bytes(), "[00:00:00.000] RX< 1234\r\n[00:00:00.000] RX< 1234");
    EXPECT_EQ(d.control.text, d.area.Bytes());
}

TEST(FrameDisplay, AdoptedTextStaysAsItWasAndFlattenShowsOnlyData) {
    Display d;
    d.frames.Adopt(Bytes({'o', 'l', 'd', 0}));
    d.frames.Render(d.area, d.style, false, d.control.Sink());
    EXPECT_EQ(d.area.Bytes(), Bytes({'o', 'l', 'd', 7}));
    EXPECT_EQ(d.area.Nuls(), NulPositionList({3}));
    d.Rx("new", At(0, Clock(0, 0, 1, 0)));  // the first chunk after adopting starts a frame
    EXPECT_EQ(d.area.Bytes(), Bytes({'o', 'l', 'd', 7}) + "\r\n[00:00:01.000] RX< new");

    // Frames off: the display shows the data as a display without frames
    // shows received chunks.
    TextAreaModel plain;
    Control plainControl;
    plain.AppendReceived(reinterpret_cast<const uint8_t*>("old\0new"), 7, false, plainControl.Sink());
    d.control.text.clear();
    d.frames.Flatten(d.area, false, d.control.Sink());
    EXPECT_EQ(d.area.Bytes(), plain.Bytes());
    EXPECT_EQ(d.area.Nuls(), plain.Nuls());
    EXPECT_EQ(d.control.text, plainControl.text);
    EXPECT_EQ(d.frames.Count(), 0u);
}

TEST(FrameDisplay, ANoteIsALineOfTextInEitherModeAndNoData) {
    Display d;
    d.Rx(Bytes({'A', 0}), At(0, Clock(9, 0, 0, 0)));
    d.frames.AddNote(d.area, "port lost", At(5, Clock(9, 0, 1, 5)), d.style, d.control.Sink());
    // Within the gap, yet a frame of its own: a note ended the one before.
    d.Rx("B", At(6, Clock(9, 0, 1, 6)));
    EXPECT_EQ(d.area.Bytes(), Bytes({'[', '0', '9', ':', '0', '0', ':', '0', '0', '.', '0',
                                     '0', '0', ']', ' ', 'R', 'X', '<', ' ', 'A', 7}) +
                                  "\r\n[09:00:01.005] port lost\r\n[09:00:01.006] RX< B");
    EXPECT_EQ(d.control.text, d.area.Bytes());
    // In hex the data becomes groups; the note stays text.
    d.Switch(true);
    EXPECT_EQ(d.area.Bytes(), "[09:00:00.000] RX< 41 00 \r\n[09:00:01.005] port lost\r\n[09:00:01.006] RX< 42 ");
    d.frames.AddNote(d.area, "back", At(7, Clock(9, 0, 2, 0)), d.style, d.control.Sink());
    EXPECT_EQ(d.area.Bytes().substr(d.area.Bytes().size() - 21), "\r\n[09:00:02.000] back");
    d.Switch(false);
    EXPECT_EQ(d.frames.Count(), 4u);
    EXPECT_EQ(d.frames.Kind(1), FrameKind::Note);
    // Frames off: only the data stays.
    d.control.text.clear();
    d.frames.Flatten(d.area, false, d.control.Sink());
    EXPECT_EQ(d.area.Bytes(), Bytes({'A', 7, 'B'}));
    EXPECT_EQ(d.area.Nuls(), NulPositionList({1}));
}

TEST(FrameDisplay, ClearingStartsAFreshFirstFrame) {
    Display d;
    d.Rx(Bytes({0}), At(0));
    d.area.Clear();
    d.frames.Clear();
    d.Rx("a", At(1, Clock(0, 0, 0, 1)));  // within the gap, but the display was emptied
    EXPECT_EQ(d.area.Bytes(), "[00:00:00.001] RX< a");
    EXPECT_TRUE(d.area.Nuls().empty()) << "an append to an empty display starts a new list";
    EXPECT_EQ(d.frames.Count(), 1u);
}

TEST(FrameSaver, OneHexLinePerFrameEndedByCrLf) {
    FrameSaver save;
    panes_test::File file;
    const SaveSink sink = file.Sink();
    const FrameStyle style{true, true};
    // After every chunk the file is complete: its open line ends with CR LF,
    // which a chunk going on with the line writes over.
    const auto rx = [&](const char* b, size_t n, FrameStamp at, FrameStyle st) {
        save.Received(reinterpret_cast<const uint8_t*>(b), n, at, 50, st, sink);
        EXPECT_EQ(file.bytes.substr(file.bytes.size() - 2), "\r\n");
        EXPECT_EQ(file.at, file.bytes.size());
    };
    rx("ab", 2, At(0, Clock(9, 0, 0, 0)), style);
    EXPECT_EQ(file.bytes, "[09:00:00.000] RX< 61 62 \r\n");
    rx("c", 1, At(10, Clock(9, 0, 0, 10)), style);
    save.Sent(reinterpret_cast<const uint8_t*>("\0"), 1, At(20, Clock(9, 0, 0, 20)), style, sink);
    rx("d", 1, At(21, Clock(9, 0, 0, 21)), style);
    rx("e", 1, At(500, Clock(9, 0, 0, 500)), style);
    const size_t before = file.bytes.size();
    save.Finish();
    EXPECT_EQ(file.bytes.size(), before) << "ending the line writes nothing";
    EXPECT_EQ(file.bytes,
              "[09:00:00.000] RX< 61 62 63 \r\n"
              "[09:00:00.020] TX> 00 \r\n"
              "[09:00:00.021] RX< 64 \r\n"
              "[09:00:00.500] RX< 65 \r\n");
    // After Finish the next frame starts a line of its own, within the gap
    // or not.
    rx("f", 1, At(501, 0), {false, false});
    EXPECT_EQ(file.bytes.substr(before), "66 \r\n");

    // A long frame: its head shares the first write and its CR LF the last,
    // every write holds whole groups.
    panes_test::File big;
    const std::string bytes(2000, 'A');
    FrameSaver fresh;
    fresh.Received(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), At(0, 0), 50, style, big.Sink());
    ASSERT_EQ(big.writes.size(), 2u);
    EXPECT_EQ(big.writes[0].size(), kPieceChars);
    EXPECT_EQ(big.writes[0].substr(0, 22), "[00:00:00.000] RX< 41 ");
    EXPECT_EQ((big.writes[1].size() - 2) % 3, 0u);
    EXPECT_EQ(big.bytes.size(), 19 + 3 * bytes.size() + 2);
    // A last piece with no room for the CR LF gets it as a write of its own.
    panes_test::File full;
    const std::string groups(kPieceChars / 3, 'B');
    FrameSaver plain;
    plain.Received(reinterpret_cast<const uint8_t*>(groups.data()), groups.size(), At(0, 0), 50, {false, false},
                   full.Sink());
    EXPECT_EQ(full.writes.size(), 2u);
    EXPECT_EQ(full.writes.back(), "\r\n");
}
