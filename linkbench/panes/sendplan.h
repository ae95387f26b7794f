// How one send of a pane goes out, without the link itself: the bytes taken
// from the send area, the optional CR LF in front, the chunk sizes of each
// pane, and the loops that hand chunks to a link, retry what a text send's
// link did not accept and raise the sent counter.
//
// The link, the pause between chunks, the running flag and the counter are
// given as functions, so the glue plugs in WriteFile, send or sendto, Sleep(1)
// and the job's atomic flag, and the tests plug in fakes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "linkbench/panes/hexconv.h"

namespace panes {

enum class LinkKind { Serial, Tcp, Udp };

// Chunk sizes: the send area's text, and a file.
constexpr size_t TextChunk(LinkKind k) { return k == LinkKind::Serial ? 512 : 128; }
constexpr size_t FileChunk(LinkKind k) { return k == LinkKind::Serial ? 512 : 520; }
// A file send checks the running flag before each chunk; on a datagram link
// after each, so that the first datagram always goes out.
constexpr bool ChecksBeforeEachFileChunk(LinkKind k) { return k != LinkKind::Udp; }
// A hex send warns of characters that were no hex digits on the network
// links; the serial link sends their values silently.
constexpr bool WarnsOfNonHex(LinkKind k) { return k != LinkKind::Serial; }

// The bytes one send of the send area puts out. Hex: the area's text through
// ParseHexSend (nonHex tells of characters that were no hex digits). Text:
// the text with every listed stand-in restored to a zero byte.
struct SendPayload {
    std::string data;
    bool nonHex = false;
};
SendPayload BuildSendPayload(const std::string& areaText, const NulPositionList& list, bool hex);

// The link's side of one send: Send offers bytes and returns how many the
// link accepted (0 or less: none); Running reports the job's flag; Counted
// adds bytes to the sent counter and shows it; Pause sleeps between chunks.
struct SendLink {
    std::function<long(const char* bytes, size_t count)> send;
    std::function<bool()> running;
    std::function<void(uint32_t added)> counted;
    std::function<void()> pause;
};

// Sends the payload: nothing at all when it is empty; else CR LF first when
// newLine is set (counted as 2 whatever the link accepted), then chunks of at
// most `chunk` bytes while the job runs, each followed by a pause; a chunk the
// link did not (fully) accept goes on from where the link stopped. A trailer
// (the pane's checksum over the payload) goes with the payload's last chunk,
// in the same write: that chunk may be longer than `chunk` by the trailer.
void RunTextSend(const std::string& payload, bool newLine, size_t chunk, const SendLink& link,
                 const std::string& trailer = std::string());

// Reads one chunk of the send file at its current position into buffer and
// returns the count read (0 when the file is closed or cannot be read).
using FileReader = std::function<size_t(char* buffer, size_t capacity)>;

// Sends a file of `size` bytes from its start (the caller rewinds it): read a
// chunk, send it once (what the link did not accept is not sent again), count
// what it accepted, pause, until `size` bytes were read. checkFirst: the
// running flag is checked before each chunk (serial, TCP); else after each, so
// the first chunk always goes out (UDP).
void RunFileSend(int64_t size, size_t chunk, bool checkFirst, const FileReader& read, const SendLink& link);

}  // namespace panes
