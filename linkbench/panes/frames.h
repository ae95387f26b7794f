// Timestamped frames of a receive display: the received chunks grouped by
// the idle gap between them, the completed sends of the pane, their times,
// and how they are rendered into the display and into a hex save file.
//
// A frame keeps its own bytes, exactly as they came or went, apart from the
// text that shows them: the time prefix, the direction marker and the CR LF
// between frames are rendering only. Switching the display between text and
// hex renders every frame again from its bytes, so nothing of a frame is
// lost or changed by switching back and forth.
//
// Frames are kept compactly: the bytes of all frames in one string and eight
// bytes of head per frame (where its bytes start, its time of day and kind).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "linkbench/panes/hexconv.h"
#include "linkbench/panes/textarea_model.h"

namespace panes {

enum class FrameKind : uint8_t {
    Received = 0,
    Sent = 1,
    Plain = 2,  // what the display held before frames were shown: no time, no marker
    Note = 3,   // a line of the display that is no data (the link's own): text, time, no marker
};

// When a chunk's read returned or a send pass finished: a monotonic
// millisecond tick for the gap rule and the local time of day in
// milliseconds (0 to 86,399,999) for the prefix.
struct FrameStamp {
    uint64_t tick = 0;
    uint32_t msOfDay = 0;
};

// What a pane's frames show: the "[HH:MM:SS.mmm] " prefix and the
// "TX> "/"RX< " marker. Either one on means the display shows frames.
struct FrameStyle {
    bool time = false;
    bool marker = false;
    bool On() const { return time || marker; }
};

// The idle gap that ends a received frame, in milliseconds.
constexpr uint32_t kFrameGapDefault = 20;
constexpr uint32_t kFrameGapMax = 60000;

// What a pane's frames show and the gap that ends a received frame.
struct FrameOptions {
    FrameStyle style;
    uint32_t gap = kFrameGapDefault;
};
constexpr size_t kFrameTimeChars = 15;   // "[HH:MM:SS.mmm] "
constexpr size_t kFrameMarkerChars = 4;  // "TX> " or "RX< "
constexpr size_t kFrameHeadMax = kFrameTimeChars + kFrameMarkerChars;
// A frame's lead (CR LF and head) rides in front of its first piece.
static_assert(2 + kFrameHeadMax <= kLeadChars, "a frame's lead fits in front of a piece");
// Most characters a frame gives the control at a time.
constexpr size_t kFramePieceChars = kLeadChars + kPieceChars;

// Reads the gap as typed: one or more decimal digits, nothing else, with a
// value from 0 to kFrameGapMax. Returns false (gap untouched) otherwise.
bool ParseFrameGap(const std::string& text, uint32_t* gap);

// Writes a frame's prefix and marker as the style asks (a plain frame gets
// neither) into out, which has room for kFrameHeadMax characters; returns
// the count written.
size_t FormatFrameHead(FrameKind kind, uint32_t msOfDay, FrameStyle style, char* out);

// The gap rule: a received chunk starts a new frame when nothing was taken
// yet (the display was just emptied), when the last thing taken was not a
// received chunk (a sent frame, or the plain text from before), or when at
// least `gap` milliseconds passed since the last chunk; with a gap of 0 every
// read is a frame of its own.
class FrameCutter {
public:
    bool StartsFrame(uint64_t tick, uint32_t gap) const {
        return !any_ || last_ != FrameKind::Received || tick - tick_ >= gap;
    }
    void Took(FrameKind kind, uint64_t tick) {
        any_ = true;
        last_ = kind;
        tick_ = tick;
    }
    void Reset() { any_ = false; }

private:
    bool any_ = false;
    FrameKind last_ = FrameKind::Plain;
    uint64_t tick_ = 0;
};

// The frames of one receive display, rendered into its text area model. The
// owner locks both together and hands every control change on through the
// sink (pieces of at most kPieceChars characters).
//
// The display's limit counts rendered characters. A frame that does not fit
// whole is refused whole: its first chunk is not shown, or, when a later
// chunk of a frame already shown does not fit, the frame is taken back out
// of the display (Outcome::cut) and the rest of its chunks are refused too.
class FrameDisplay {
public:
    struct Outcome {
        bool shown = false;  // the chunk or frame is in the display
        bool cut = false;    // the open frame was taken out: the display now ends at cutTo
        size_t cutTo = 0;
    };

    Outcome AddReceived(TextAreaModel& area, const uint8_t* bytes, size_t count, FrameStamp at, uint32_t gap,
                        FrameStyle style, bool hex, const PieceSink& sink);
    // One completed send pass (its bytes that went out): a frame of its own.
    Outcome AddSent(TextAreaModel& area, const uint8_t* bytes, size_t count, FrameStamp at, FrameStyle style, bool hex,
                    const PieceSink& sink);
    // A note (text of the area's code page, no zero bytes): a line of its
    // own, shown as text in either mode, after its time but without a
    // marker. Notes are no data: flattening drops them.
    Outcome AddNote(TextAreaModel& area, const std::string& text, FrameStamp at, FrameStyle style,
                    const PieceSink& sink);

    // Takes what the display holds as one plain frame when frames start to be
    // shown; an empty display gives no frame.
    void Adopt(const std::string& bytes);
    // The display was emptied: no frames, and the next chunk starts one.
    void Clear();

    // Renders every frame again into the area, which it empties first (text
    // and list): after a "16进制" switch or a change of style. The area's
    // limit is already the one of the new mode. Frames from the first one
    // that does not fit on are refused (dropped); the open frame stays open.
    void Render(TextAreaModel& area, FrameStyle style, bool hex, const PieceSink& sink);
    // Renders only the frames' bytes (notes left out), as a display without
    // frames shows them, and forgets the frames: frames stop being shown.
    void Flatten(TextAreaModel& area, bool hex, const PieceSink& sink);

    size_t Count() const { return heads_.size(); }
    FrameKind Kind(size_t i) const { return static_cast<FrameKind>(heads_[i].stamp >> 30); }
    uint32_t MsOfDay(size_t i) const { return heads_[i].stamp & kTimeMask; }
    std::string Bytes(size_t i) const;
    // Heap bytes held by the frames.
    size_t MemoryBytes() const { return data_.capacity() + heads_.capacity() * sizeof(Head); }

private:
    static constexpr uint32_t kTimeMask = (1u << 30) - 1;
    struct Head {
        uint32_t start;  // offset of the frame's first byte in data_
        uint32_t stamp;  // time of day in ms, kind in the top two bits
    };

    size_t RenderedSize(size_t index, FrameKind kind, size_t count, FrameStyle style, bool hex) const;
    void AppendFrame(TextAreaModel& area, FrameKind kind, uint32_t msOfDay, const uint8_t* bytes, size_t count,
                     FrameStyle style, bool hex, const PieceSink& sink, bool first);
    bool OpenFrame(TextAreaModel& area, FrameKind kind, uint32_t msOfDay, const uint8_t* bytes, size_t count,
                   FrameStyle style, bool hex, const PieceSink& sink);
    size_t FrameEnd(size_t i) const { return i + 1 < heads_.size() ? heads_[i + 1].start : data_.size(); }

    std::string data_;
    std::vector<Head> heads_;
    FrameCutter cutter_;
    bool refusing_ = false;  // the open frame was refused: its later chunks are too
    size_t openAt_ = 0;      // where the last frame's rendering starts in the display
};

// Where a save file's bytes go: appended at its end (write), or over its
// last bytes after a step back (back).
struct SaveSink {
    PieceSink write;
    std::function<void(size_t count)> back;
};

// Received chunks and sent frames written to a hex save file, one frame per
// line as the display shows it: the prefix and marker, the hex groups, and
// CR LF at the end of the line. The gap rule is the display's.
//
// Each line is written with the CR LF that ends it, so the file is complete
// whenever saving stops, with no write left to make then; a chunk that goes
// on with the open line steps back over that CR LF and writes it again after
// its groups. The file ends as if the CR LF had been written when the line
// ended.
class FrameSaver {
public:
    void Received(const uint8_t* bytes, size_t count, FrameStamp at, uint32_t gap, FrameStyle style,
                  const SaveSink& sink);
    void Sent(const uint8_t* bytes, size_t count, FrameStamp at, FrameStyle style, const SaveSink& sink);
    // The open line ends where the file ends (it writes nothing); the next
    // frame starts a new line, as a new file's first line.
    void Finish();

private:
    static void Write(const char* lead, size_t leadLength, const uint8_t* bytes, size_t count, const PieceSink& sink);

    FrameCutter cutter_;
    bool open_ = false;  // a line is open: the file ends with its CR LF
};

}  // namespace panes
