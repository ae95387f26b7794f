// Routes and queues of received chunks (see receive_queue.h).
#include "linkbench/panes/receive_queue.h"

#include <algorithm>
#include <utility>

namespace panes {

namespace {

// The longest lead a frame puts in front of its bytes: CR LF, time, marker.
constexpr size_t kFrameLeadMax = 2 + kFrameHeadMax;

}  // namespace

ChunkRoute RouteChunk(const ReceiveBoxStates& boxes, bool fileOpen, ChunkKind kind, bool marker) {
    if (boxes.save) {
        if (!fileOpen) return ChunkRoute::Drop;
        if (kind == ChunkKind::Sent && !(boxes.hex && marker)) return ChunkRoute::Drop;
        return ChunkRoute::Save;
    }
    if (boxes.stop) return ChunkRoute::Drop;
    if (kind == ChunkKind::Sent && !marker) return ChunkRoute::Drop;
    return ChunkRoute::Show;
}

void ChunkQueue::Push(QueuedChunk chunk) {
    bytes_ += chunk.bytes.size();
    chunks_.push_back(std::move(chunk));
}

std::deque<QueuedChunk> ChunkQueue::TakeAll() {
    std::deque<QueuedChunk> out;
    out.swap(chunks_);
    if (frontTaken_ > 0 && !out.empty()) out.front().bytes.erase(0, frontTaken_);
    frontTaken_ = 0;
    bytes_ = 0;
    return out;
}

std::vector<QueuedChunk> ChunkQueue::TakePiece(size_t pieceChars, bool hex, FrameStyle style) {
    std::vector<QueuedChunk> out;
    const size_t perByte = hex ? 3 : 1;
    size_t used = 0;
    while (!chunks_.empty() && used < pieceChars) {
        QueuedChunk& front = chunks_.front();
        const size_t left = front.bytes.size() - frontTaken_;
        const bool whole = style.On() || front.kind != ChunkKind::Received;
        if (whole) {
            const bool shown = front.kind != ChunkKind::Sent || style.marker;
            const size_t size = shown ? kFrameLeadMax + left * perByte : 0;
            if (!out.empty() && used + size > pieceChars) break;
            used += size;
        } else {
            const size_t room = (pieceChars - used) / perByte;
            if (room == 0) break;
            if (left > room) {
                // The piece is full with the first `room` bytes; the rest
                // stays in front for the next piece.
                QueuedChunk part = front;
                part.bytes = front.bytes.substr(frontTaken_, room);
                frontTaken_ += room;
                bytes_ -= room;
                out.push_back(std::move(part));
                break;
            }
            used += left * perByte;
        }
        if (frontTaken_ > 0) front.bytes.erase(0, frontTaken_);
        frontTaken_ = 0;
        bytes_ -= left;
        out.push_back(std::move(front));
        chunks_.pop_front();
    }
    return out;
}

void SaveRenderer::Received(const uint8_t* bytes, size_t count, bool hex, const FrameOptions& frames, FrameStamp at,
                            const SaveSink& sink) {
    if (count == 0) return;
    if (!hex)
        sink.write(reinterpret_cast<const char*>(bytes), count);
    else if (frames.style.On())
        lines_.Received(bytes, count, at, frames.gap, frames.style, sink);
    else
        FormatHexPieces(bytes, count, sink.write);
}

void SaveRenderer::Sent(const uint8_t* bytes, size_t count, const FrameOptions& frames, FrameStamp at,
                        const SaveSink& sink) {
    lines_.Sent(bytes, count, at, frames.style, sink);
}

}  // namespace panes
