// The bytes of one message of the send tools (a command-list entry, an
// auto-reply), and the texts that show and store them.
//
// A message is CR LF when "发送新行" asks for it, then its data, then its
// checksum over the data alone; it leaves as one write of the pane's link
// (one datagram on UDP). A message without data is no message: nothing at
// all goes out, as with an empty send area.
//
// Data is given as text or as hex. Text is held as the user typed it
// (UTF-8) and becomes bytes of the system's ANSI code page only when it is
// sent, so the conversion belongs to the glue; hex is held as its bytes.
//
// Platform-free core; nothing here holds state.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "linkbench/sendtools/checksum.h"

namespace sendtools {

// The largest UDP message: what one datagram carries on an Ethernet link
// without fragments (1500 less the IPv4 and UDP headers).
constexpr size_t kMaxDatagram = 1472;

// Data, a wait step's pattern or a reply, as text or as hex.
struct Payload {
    bool hex = false;
    // Text: UTF-8, as typed. Hex: the bytes.
    std::string value;
    bool operator==(const Payload& o) const { return hex == o.hex && value == o.value; }
};

// Reads hex text strictly: tokens of one or two hex digits (either case),
// separated by spaces (a run of them, leading and trailing ones included).
// False (bytes untouched) when a token is anything else. No tokens at all
// give no bytes and true: whether that is allowed is the caller's rule.
bool ParseHexTokens(std::string_view text, std::string* bytes);
// The bytes as uppercase two-digit tokens separated by single spaces, with
// nothing after the last ("01 03 84 0A"); no bytes give an empty text.
std::string FormatHexTokens(std::string_view bytes);

// The message for `data` (bytes as they are sent): CR LF first when
// `newLine`, then the data, then its checksum. Empty data gives an empty
// message, whatever the rest asks for.
std::string BuildMessage(std::string_view data, bool newLine, Checksum checksum);

// Text with TAB, LF, CR and the backslash written as \t, \n, \r and \\, so
// that it stands on one line (a list row, a field of the tools' files).
std::string EscapeText(std::string_view text);
// Reads such text back; false (text untouched) for a backslash that starts
// no escape of the four.
bool UnescapeText(std::string_view escaped, std::string* text);

// How a payload is shown on one line: escaped text, or hex tokens.
std::string PayloadDisplay(const Payload& payload);

}  // namespace sendtools
