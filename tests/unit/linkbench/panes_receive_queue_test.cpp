// Where received chunks and sent frames go (the route for every state of the
// receive boxes), the queue's order and byte count, the display's pieces
// (their sizes in text, hex and frame mode, chunks cut only where no frame
// holds them together, nothing lost or reordered) and the bytes a save file
// gets from its queue.
#include "linkbench/panes/receive_queue.h"

#include "piece_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panes;

namespace {

using panes_test::Control;

QueuedChunk Chunk(const std::string& bytes, ChunkKind kind = ChunkKind::Received, uint32_t epoch = 0) {
    QueuedChunk c;
    c.kind = kind;
    c.bytes = bytes;
    c.epoch = epoch;
    return c;
}

std::string Pattern(size_t n, char first) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + i % 23));
    return s;
}

// Takes pieces until the queue is empty.
std::vector<std::vector<QueuedChunk>> Drain(ChunkQueue& q, bool hex, FrameStyle style) {
    std::vector<std::vector<QueuedChunk>> pieces;
    while (!q.Empty()) {
        pieces.push_back(q.TakePiece(kDisplayPieceChars, hex, style));
        if (pieces.back().empty()) break;  // never: a queued chunk is always taken
    }
    return pieces;
}

std::string Joined(const std::vector<std::vector<QueuedChunk>>& pieces) {
    std::string all;
    for (const auto& p : pieces)
        for (const QueuedChunk& c : p) all += c.bytes;
    return all;
}

}  // namespace

TEST(ReceiveRoute, EveryStateOfTheBoxesGivesOneWay) {
    struct Case {
        bool hex, stop, save, fileOpen, marker;
        ChunkRoute received, sent;
    };
    using R = ChunkRoute;
    const Case cases[] = {
        // Shown unless stopped; sent passes only while the pane shows them.
        {false, false, false, false, false, R::Show, R::Drop},
        {false, false, false, false, true, R::Show, R::Show},
        {true, false, false, false, true, R::Show, R::Show},
        {false, true, false, false, true, R::Drop, R::Drop},
        {true, true, false, true, true, R::Drop, R::Drop},
        // Saving: to the open file, dropped while the dialog is still open;
        // sent passes go into hex files only, as lines.
        {false, false, true, true, true, R::Save, R::Drop},
        {true, false, true, true, true, R::Save, R::Save},
        {true, false, true, true, false, R::Save, R::Drop},
        {true, false, true, false, true, R::Drop, R::Drop},
        {false, false, true, false, false, R::Drop, R::Drop},
        // Saving wins over a stopped display (the boxes keep each other
        // disabled, but the record may see both).
        {false, true, true, true, false, R::Save, R::Drop},
    };
    for (const Case& c : cases) {
        const ReceiveBoxStates boxes{c.hex, c.stop, c.save};
        SCOPED_TRACE(testing::Message() << "hex " << c.hex << " stop " << c.stop << " save " << c.save << " file "
                                        << c.fileOpen << " marker " << c.marker);
        EXPECT_EQ(RouteChunk(boxes, c.fileOpen, ChunkKind::Received, c.marker), c.received);
        EXPECT_EQ(RouteChunk(boxes, c.fileOpen, ChunkKind::Sent, c.marker), c.sent);
    }
}

TEST(ChunkQueue, KeepsOrderAndCountsTheBytesItHolds) {
    ChunkQueue q;
    EXPECT_TRUE(q.Empty());
    q.Push(Chunk("abc", ChunkKind::Received, 1));
    q.Push(Chunk("TX", ChunkKind::Sent));
    q.Push(Chunk(std::string(5000, 'x'), ChunkKind::Received, 2));
    EXPECT_EQ(q.Bytes(), 3u + 2u + 5000u);
    // A piece cut out of the big chunk leaves its rest counted in front.
    const auto first = q.TakePiece(kDisplayPieceChars, false, FrameStyle{});
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].bytes, "abc");
    EXPECT_EQ(first[1].kind, ChunkKind::Sent);
    EXPECT_EQ(first[2].bytes.size(), kDisplayPieceChars - 3);
    EXPECT_EQ(first[2].epoch, 2u);
    EXPECT_EQ(q.Bytes(), 5000u - (kDisplayPieceChars - 3));
    const auto rest = q.TakeAll();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].bytes.size(), 5000u - (kDisplayPieceChars - 3));
    EXPECT_EQ(rest[0].epoch, 2u);
    EXPECT_TRUE(q.Empty());
    EXPECT_EQ(q.Bytes(), 0u);
}

// Without frames the display is given full pieces whatever the chunks'
// sizes: small chunks are gathered, large ones cut, and every byte comes out
// once, in order.
TEST(ChunkQueue, PlainPiecesAreFullWhateverTheChunkSizes) {
    struct Case {
        const char* what;
        bool hex;
        std::vector<size_t> chunks;
    };
    const Case cases[] = {
        {"network reads of 4096, text", false, {4096, 4096, 4096}},
        {"serial reads of 1 to 2048, text", false, {1, 2048, 7, 100, 2048, 2048, 13, 1500}},
        {"network reads of 4096, hex", true, {4096, 4096, 4096}},
        {"small reads, hex", true, {3, 5, 1000, 1, 700, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChunkQueue q;
        std::string all;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            const std::string bytes = Pattern(c.chunks[i], static_cast<char>('A' + i));
            all += bytes;
            q.Push(Chunk(bytes));
        }
        const auto pieces = Drain(q, c.hex, FrameStyle{});
        EXPECT_EQ(Joined(pieces), all);
        const size_t full = c.hex ? kDisplayPieceChars / 3 : kDisplayPieceChars;
        for (size_t i = 0; i < pieces.size(); ++i) {
            size_t bytes = 0;
            for (const QueuedChunk& chunk : pieces[i]) bytes += chunk.bytes.size();
            EXPECT_LE((c.hex ? 3 : 1) * bytes, kDisplayPieceChars);
            if (i + 1 < pieces.size()) {
                EXPECT_EQ(bytes, full) << "piece " << i;
            }
        }
        EXPECT_EQ(pieces.size(), (all.size() + full - 1) / full);
    }
}

// With frames chunks stay whole: a frame's time and its bytes belong
// together, and with a gap of 0 every read is a frame of its own. Small
// chunks still share a piece, leads counted; a large one is a piece alone.
TEST(ChunkQueue, FramePiecesTakeWholeChunksWithTheirLeads) {
    const FrameStyle framed{true, true};
    ChunkQueue q;
    for (int i = 0; i < 40; ++i) q.Push(Chunk(Pattern(100, 'a')));
    q.Push(Chunk(Pattern(4096, 'b')));
    q.Push(Chunk("pass", ChunkKind::Sent));
    q.Push(Chunk(Pattern(50, 'c')));
    const auto pieces = Drain(q, false, framed);
    std::vector<size_t> counts;
    for (const auto& p : pieces) {
        counts.push_back(p.size());
        for (const QueuedChunk& c : p)
            EXPECT_TRUE(c.bytes.size() == 100 || c.bytes.size() == 4096 || c.bytes == "pass" || c.bytes.size() == 50);
    }
    // 100 bytes and a lead of at most 21 characters: 33 to a piece of 4096.
    const size_t perPiece = kDisplayPieceChars / (100 + 2 + kFrameHeadMax);
    ASSERT_EQ(perPiece, 33u);
    EXPECT_EQ(counts, (std::vector<size_t>{33, 7, 1, 2}));
    // In hex a 4096-byte chunk is still one piece, however long it renders.
    q.Push(Chunk(Pattern(4096, 'd')));
    q.Push(Chunk(Pattern(10, 'e')));
    const auto hex = Drain(q, true, framed);
    ASSERT_EQ(hex.size(), 2u);
    EXPECT_EQ(hex[0].size(), 1u);
    EXPECT_EQ(hex[0][0].bytes.size(), 4096u);
}

// A sent pass takes no room while the display does not show sent data; a
// chunk cut in text mode is taken whole once frames start.
TEST(ChunkQueue, SentPassesWithoutMarkerAndModeChangesBetweenPieces) {
    ChunkQueue q;
    q.Push(Chunk(Pattern(5000, 'a')));
    for (int i = 0; i < 3; ++i) q.Push(Chunk("pass", ChunkKind::Sent));
    q.Push(Chunk(Pattern(10, 'b')));
    const auto text = q.TakePiece(kDisplayPieceChars, false, FrameStyle{});
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].bytes.size(), kDisplayPieceChars);
    const auto framed = q.TakePiece(kDisplayPieceChars, false, FrameStyle{true, false});
    ASSERT_EQ(framed.size(), 5u);  // the rest of the first chunk, three passes taking no room, the last chunk
    EXPECT_EQ(framed[0].bytes, Pattern(5000, 'a').substr(kDisplayPieceChars));
    EXPECT_EQ(framed[4].bytes, Pattern(10, 'b'));
    EXPECT_TRUE(q.Empty());
}

// What a save file gets: raw chunks stay raw whatever the frame settings;
// hex chunks are groups, or lines while frames are on, each line written with
// its CR LF; frames turned off (EndLine) end the line without a write, and
// plain groups follow it.
TEST(SaveRenderer, RawStaysRawHexGetsGroupsOrFrameLines) {
    FrameOptions framed;
    framed.style = FrameStyle{true, true};
    framed.gap = 50;
    const FrameOptions off;
    const auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    const auto at = [](uint64_t tick) { return FrameStamp{tick, 1000}; };
    {
        SaveRenderer r;
        panes_test::File file;
        const std::string a(
            "1\0"
            "2",
            3),
            b("\r\n");
        r.Received(bytes(a), a.size(), false, framed, at(0), file.Sink());
        r.Received(bytes(b), b.size(), false, framed, at(100), file.Sink());
        EXPECT_EQ(file.bytes, std::string("1\0"
                                          "2\r\n",
                                          5));
    }
    {
        SaveRenderer r;
        panes_test::File file;
        const std::string chunk(2000, '\xab');
        r.Received(bytes(chunk), chunk.size(), true, off, at(0), file.Sink());
        EXPECT_EQ(file.bytes.size(), 6000u);
        EXPECT_EQ(file.bytes.substr(0, 6), "AB AB ");
        for (const std::string& w : file.writes) EXPECT_LE(w.size(), kPieceChars);
    }
    {
        SaveRenderer r;
        panes_test::File file;
        const auto rx = [&](const char* s, uint64_t tick, const FrameOptions& f) {
            const std::string chunk(s);
            r.Received(bytes(chunk), chunk.size(), true, f, at(tick), file.Sink());
        };
        rx("ab", 0, framed);
        rx("c", 10, framed);  // within the gap
        const std::string pass("hi");
        r.Sent(bytes(pass), pass.size(), framed, at(20), file.Sink());  // a line of its own
        rx("d", 30, framed);                                            // after a pass: a new line
        r.EndLine();                                                    // frames off
        rx("e", 40, off);                                               // plain groups after it
        EXPECT_EQ(file.bytes,
                  "[00:00:01.000] RX< 61 62 63 \r\n[00:00:01.000] TX> 68 69 \r\n[00:00:01.000] RX< 64 \r\n65 ");
        // Frames on again: a new line, with no CR LF before it.
        rx("f", 50, framed);
        EXPECT_EQ(file.bytes.substr(file.bytes.size() - 27), "65 [00:00:01.000] RX< 66 \r\n");
    }
}
