// Where a pane's received chunks (and its sent frames) go once read, the
// queue that carries the ones to show to the display, and the bytes that
// the ones to save put into the save file. Nothing here locks or waits; the
// receive path does that.
//
// The receive path decides each chunk's way once, with RouteChunk, from its
// record of the receive boxes (hex, stop display, save). A chunk to show
// waits in the display's queue with the received count it adds; the window's
// thread takes it in pieces of about kDisplayPieceChars rendered characters
// (Wine's edit control takes one piece of that size fastest: the cost of one
// append grows faster than its length). A chunk to save is written at once
// by the worker that read it, as SaveRenderer renders it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "linkbench/panes/frames.h"
#include "linkbench/panes/hexconv.h"

namespace panes {

// A display queue holding this many bytes or more makes the next chunk's
// worker wait for room (the window's thread taking some).
constexpr size_t kQueueBoundBytes = 4u << 20;
// Most characters the display is given in one turn of its thread, apart
// from the lead (line break, time, marker) of frames.
constexpr size_t kDisplayPieceChars = 4096;

// The receive boxes ("16进制", "停止显示", "保存至文件") as the window's
// thread last recorded them.
struct ReceiveBoxStates {
    bool hex = false;
    bool stop = false;
    bool save = false;
    bool operator==(const ReceiveBoxStates& o) const { return hex == o.hex && stop == o.stop && save == o.save; }
};

enum class ChunkKind : uint8_t {
    Received = 0,  // a read of the link
    Sent = 1,      // a completed send pass, shown as a frame of its own
    Note = 2,      // a line of the link's own (text, no data), shown only
};

enum class ChunkRoute { Save, Show, Drop };

// The one decision for a chunk: saved while the save box is checked and a
// file is open (dropped while the save dialog is still open), else dropped
// while the display is stopped, else shown. A sent pass goes only where
// frames are: to a hex save file, or to the display while the pane shows
// sent data (`marker`); raw save files stay raw.
ChunkRoute RouteChunk(const ReceiveBoxStates& boxes, bool fileOpen, ChunkKind kind, bool marker);

// One chunk on its way to the display.
struct QueuedChunk {
    ChunkKind kind = ChunkKind::Received;
    std::string bytes;
    // When its read returned (or the pass finished); taken only while frames
    // are on, so `stamped` tells whether it was.
    FrameStamp at;
    bool stamped = false;
    // Received chunks: the counters' reset count when they were counted (see
    // PaneCounters::Hold); the bytes are held back from the shown count
    // until they are in the display.
    uint32_t epoch = 0;
};

// A first-in first-out queue of chunks with the count of bytes it holds.
class ChunkQueue {
public:
    void Push(QueuedChunk chunk);
    bool Empty() const { return chunks_.empty(); }
    // Bytes of the chunks still queued (of a chunk partly taken, its rest).
    size_t Bytes() const { return bytes_; }

    // Takes every chunk, in order (to drop them all).
    std::deque<QueuedChunk> TakeAll();

    // Takes one piece for the display, in order: chunks whose rendering in
    // the display's current mode comes to at most pieceChars characters, and
    // always at least one chunk when any is queued. Without frames a
    // received chunk is cut to fill the piece exactly (its rest stays in
    // front); with frames (`style`, taken at the display's turn) chunks
    // stay whole, each counted with the longest lead a frame may have, since
    // a frame's bytes and time belong together. A sent chunk is whole and,
    // while the style has no marker, takes no room (the display skips it); a
    // note is whole.
    std::vector<QueuedChunk> TakePiece(size_t pieceChars, bool hex, FrameStyle style);

private:
    std::deque<QueuedChunk> chunks_;
    size_t frontTaken_ = 0;  // bytes of the front chunk already taken
    size_t bytes_ = 0;
};

// The bytes that saved chunks put into the save file: a raw chunk as it
// came, whatever the frame settings; a hex chunk as its groups, or, while
// frames are on, as hex frame lines (FrameSaver), which a sent pass joins
// with a line of its own (hex files only). EndLine: frames are off, the open
// line has ended (nothing is written; its CR LF is there already).
class SaveRenderer {
public:
    void Received(const uint8_t* bytes, size_t count, bool hex, const FrameOptions& frames, FrameStamp at,
                  const SaveSink& sink);
    void Sent(const uint8_t* bytes, size_t count, const FrameOptions& frames, FrameStamp at, const SaveSink& sink);
    void EndLine() { lines_.Finish(); }

private:
    FrameSaver lines_;
};

}  // namespace panes
