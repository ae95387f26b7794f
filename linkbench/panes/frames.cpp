// Frames of a receive display and of a hex save file (see frames.h).
#include "linkbench/panes/frames.h"

#include <algorithm>

namespace panes {

namespace {

// Cuts a stream of received and sent bytes into frames, each with an optional time and direction
// marker, for a size-limited display and for a hex save file. The display keeps the raw bytes back
// to back with a record of where each frame starts, so it can be drawn again in another style. A
// frame is shown whole or not at all. The saver keeps no bytes: it passes pieces straight to the
// sink, and Finish must end its last line.
const char kLineBreak[] = "\r\n";

void TwoDigits(unsigned v, char* out) {
    out[0] = static_cast<char>('0' + v / 10 % 10);
    out[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

bool ParseFrameGap(const std::string& text, uint32_t* gap) {
    if (text.empty()) return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Checked after each digit, so a long number is refused as soon as it passes the limit;
        // gap is written only on success.
        if (value > kFrameGapMax) return false;
    }
    *gap = value;
    return true;
}

size_t FormatFrameHead(FrameKind kind, uint32_t msOfDay, FrameStyle style, char* out) {
    if (kind == FrameKind::Plain) return 0;
    size_t n = 0;
    if (style.time) {
        const unsigned ms = msOfDay % 1000, s = msOfDay / 1000 % 60, m = msOfDay / 60000 % 60,
                       h = msOfDay / 3600000 % 24;
        out[n++] = '[';
        TwoDigits(h, out + n);
        n += 2;
        out[n++] = ':';
        TwoDigits(m, out + n);
        n += 2;
        out[n++] = ':';
        TwoDigits(s, out + n);
        n += 2;
        out[n++] = '.';
        out[n++] = static_cast<char>('0' + ms / 100);
        TwoDigits(ms % 100, out + n);
        n += 2;
        out[n++] = ']';
        out[n++] = ' ';
    }
    if (style.marker && kind != FrameKind::Note) {
        const char* marker = kind == FrameKind::Sent ? "TX> " : "RX< ";
        for (int i = 0; i < 4; ++i) out[n++] = marker[i];
    }
    return n;
}

// ---- the display

size_t FrameDisplay::RenderedSize(size_t index, FrameKind kind, size_t count, FrameStyle style, bool hex) const {
    char head[kFrameHeadMax];
    const bool asHex = hex && kind != FrameKind::Note;
    return (index > 0 ? 2 : 0) + FormatFrameHead(kind, 0, style, head) + (asHex ? 3 * count : count);
}

// Appends one whole frame (the caller made sure it fits).
void FrameDisplay::AppendFrame(TextAreaModel& area, FrameKind kind, uint32_t msOfDay, const uint8_t* bytes,
                               size_t count, FrameStyle style, bool hex, const PieceSink& sink, bool first) {
    openAt_ = area.Bytes().size();
    char lead[2 + kFrameHeadMax];
    size_t n = 0;
    if (!first) {
        lead[n++] = '\r';
        lead[n++] = '\n';
    }
    n += FormatFrameHead(kind, msOfDay, style, lead + n);
    area.AppendReceivedAfter(lead, n, bytes, count, hex && kind != FrameKind::Note, sink);
}

// Starts a new frame with these bytes when it fits whole: renders it and
// records it. Returns false, changing nothing, when it does not fit.
bool FrameDisplay::OpenFrame(TextAreaModel& area, FrameKind kind, uint32_t msOfDay, const uint8_t* bytes, size_t count,
                             FrameStyle style, bool hex, const PieceSink& sink) {
    if (area.Bytes().size() + RenderedSize(heads_.size(), kind, count, style, hex) > area.Limit()) return false;
    AppendFrame(area, kind, msOfDay, bytes, count, style, hex, sink, heads_.empty());
    heads_.push_back(
        {static_cast<uint32_t>(data_.size()), (msOfDay & kTimeMask) | (static_cast<uint32_t>(kind) << 30)});
    data_.append(reinterpret_cast<const char*>(bytes), count);
    return true;
}

FrameDisplay::Outcome FrameDisplay::AddReceived(TextAreaModel& area, const uint8_t* bytes, size_t count, FrameStamp at,
                                                uint32_t gap, FrameStyle style, bool hex, const PieceSink& sink) {
    Outcome out;
    if (count == 0) return out;
    const bool starts = cutter_.StartsFrame(at.tick, gap);
    // Runs for refused chunks too, so the cutter is told of all received data and not only of what
    // is shown.
    cutter_.Took(FrameKind::Received, at.tick);
    if (starts) {
        out.shown = OpenFrame(area, FrameKind::Received, at.msOfDay, bytes, count, style, hex, sink);
        // A refused frame sets the flag that drops its later chunks; the next frame that fits
        // clears it.
        refusing_ = !out.shown;
        return out;
    }
    if (refusing_ || heads_.empty()) return out;
    if (area.Bytes().size() + (hex ? 3 * count : count) > area.Limit()) {
        // The frame no longer fits whole: it leaves the display.
        data_.resize(heads_.back().start);
        heads_.pop_back();
        area.Truncate(openAt_);
        refusing_ = true;
        out.cut = true;
        out.cutTo = openAt_;
        return out;
    }
    area.AppendReceivedAfter(nullptr, 0, bytes, count, hex, sink);
    data_.append(reinterpret_cast<const char*>(bytes), count);
    out.shown = true;
    return out;
}

FrameDisplay::Outcome FrameDisplay::AddSent(TextAreaModel& area, const uint8_t* bytes, size_t count, FrameStamp at,
                                            FrameStyle style, bool hex, const PieceSink& sink) {
    Outcome out;
    if (count == 0) return out;
    // Sent bytes make a frame of their own without asking the cutter, however short the gap.
    cutter_.Took(FrameKind::Sent, at.tick);
    refusing_ = false;
    out.shown = OpenFrame(area, FrameKind::Sent, at.msOfDay, bytes, count, style, hex, sink);
    return out;
}

FrameDisplay::Outcome FrameDisplay::AddNote(TextAreaModel& area, const std::string& text, FrameStamp at,
                                            FrameStyle style, const PieceSink& sink) {
    Outcome out;
    if (text.empty()) return out;
    cutter_.Took(FrameKind::Note, at.tick);
    refusing_ = false;
    out.shown = OpenFrame(area, FrameKind::Note, at.msOfDay, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                          style, false, sink);
    return out;
}

void FrameDisplay::Adopt(const std::string& bytes) {
    Clear();
    if (bytes.empty()) return;
    // The adopted bytes become one Plain frame, which has no head. Nothing is drawn here; the text
    // area is left as it is.
    heads_.push_back({0, static_cast<uint32_t>(FrameKind::Plain) << 30});
    data_ = bytes;
    cutter_.Took(FrameKind::Plain, 0);
}

void FrameDisplay::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    heads_.clear();
    heads_.shrink_to_fit();
    cutter_.Reset();
    refusing_ = false;
    openAt_ = 0;
}

// Frames lie back to back in data_, so a start and an end are enough. The index is not checked and
// must name an existing frame.
std::string FrameDisplay::Bytes(size_t i) const { return data_.substr(heads_[i].start, FrameEnd(i) - heads_[i].start); }

void FrameDisplay::Render(TextAreaModel& area, FrameStyle style, bool hex, const PieceSink& sink) {
    area.Clear();
    area.Nuls().clear();
    openAt_ = 0;
    for (size_t i = 0; i < heads_.size(); ++i) {
        const size_t start = heads_[i].start, count = FrameEnd(i) - start;
        if (area.Bytes().size() + RenderedSize(i, Kind(i), count, style, hex) > area.Limit()) {
            // Refused from here on; a refused open frame refuses its later chunks.
            data_.resize(start);
            heads_.resize(i);
            refusing_ = true;
            break;
        }
        AppendFrame(area, Kind(i), MsOfDay(i), reinterpret_cast<const uint8_t*>(data_.data()) + start, count, style,
                    hex, sink, i == 0);
    }
}

void FrameDisplay::Flatten(TextAreaModel& area, bool hex, const PieceSink& sink) {
    area.Clear();
    area.Nuls().clear();
    std::string data;
    data.reserve(data_.size());
    for (size_t i = 0; i < heads_.size(); ++i)
        if (Kind(i) != FrameKind::Note) data.append(data_, heads_[i].start, FrameEnd(i) - heads_[i].start);
    area.AppendReceivedAfter(nullptr, 0, reinterpret_cast<const uint8_t*>(data.data()), data.size(), hex, sink);
    Clear();
}

// ---- the hex save file

// Writes the line's lead (prefix, marker), the chunk's hex groups in pieces
// of whole groups and the CR LF that ends the line, the lead sharing the
// first piece and the CR LF the last, so a frame costs the file no more
// writes than its bytes.
void FrameSaver::Write(const char* lead, size_t leadLength, const uint8_t* bytes, size_t count, const PieceSink& sink) {
    char work[kPieceChars];
    size_t fill = 0;
    for (size_t i = 0; i < leadLength; ++i) work[fill++] = lead[i];
    for (;;) {
        const size_t n = std::min(count, (kPieceChars - fill) / 3);
        fill += FormatHexBytes(bytes, n, work + fill);
        bytes += n;
        count -= n;
        if (count == 0) break;
        sink(work, fill);
        fill = 0;
    }
    if (fill + 2 <= kPieceChars) {
        work[fill++] = kLineBreak[0];
        work[fill++] = kLineBreak[1];
        sink(work, fill);
        return;
    }
    sink(work, fill);
    sink(kLineBreak, 2);
}

void FrameSaver::Received(const uint8_t* bytes, size_t count, FrameStamp at, uint32_t gap, FrameStyle style,
                          const SaveSink& sink) {
    if (count == 0) return;
    char lead[kFrameHeadMax];
    size_t n = 0;
    if (cutter_.StartsFrame(at.tick, gap))
        n = FormatFrameHead(FrameKind::Received, at.msOfDay, style, lead);
    else if (open_)
        sink.back(2);  // the line goes on over its CR LF
    cutter_.Took(FrameKind::Received, at.tick);
    open_ = true;
    Write(lead, n, bytes, count, sink.write);
}

void FrameSaver::Sent(const uint8_t* bytes, size_t count, FrameStamp at, FrameStyle style, const SaveSink& sink) {
    if (count == 0) return;
    char lead[kFrameHeadMax];
    const size_t n = FormatFrameHead(FrameKind::Sent, at.msOfDay, style, lead);
    cutter_.Took(FrameKind::Sent, at.tick);
    open_ = true;
    Write(lead, n, bytes, count, sink.write);
}

void FrameSaver::Finish() {
    open_ = false;
    cutter_.Reset();
}

}  // namespace panes
