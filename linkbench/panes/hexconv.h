// Hex and text conversion of the text areas: the one hex rendering, the
// parser that turns a send area's hex text into the bytes to transmit, and
// the two whole-area conversions driven by the "16进制" boxes.
//
// A "character" here is one byte of the area's code-page text. Conversions
// never build the whole result in memory: they render into one bounded work
// buffer and hand the result on in pieces of at most kPieceChars characters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace panes {

// Size of the pieces in which text goes into an area.
constexpr size_t kPieceChars = 4096;
// Limits of an area, in characters (bytes of its code-page text).
constexpr size_t kTextLimit = 1048576;
constexpr size_t kHexLimit = 3145728;
// The byte that stands in an area for a zero byte.
constexpr uint8_t kNulStandIn = 0x07;

// Ascending offsets at which an area holds kNulStandIn in place of a zero byte.
using NulPositionList = std::vector<uint32_t>;

// Receives one piece of output (at most kPieceChars characters).
using PieceSink = std::function<void(const char* piece, size_t length)>;

// Writes "%02X " for each of the count bytes into out, which must have room
// for 3 * count characters (no terminator is written). Returns 3 * count.
size_t FormatHexBytes(const uint8_t* bytes, size_t count, char* out);
std::string FormatHexBytes(const uint8_t* bytes, size_t count);

// Renders bytes as hex groups through the bounded work buffer, handing each
// piece (whole groups, at most kPieceChars characters) to sink.
void FormatHexPieces(const uint8_t* bytes, size_t count, const PieceSink& sink);

// Turns hex text into bytes in place: the bytes are written over the start of
// text and their count (never more than length) is returned. nonHex is set
// when a character other than a hex digit took a digit place (an empty text
// sets nothing). Only spaces separate tokens; a token ends after two digits,
// or after one digit followed by a space or the end of the text, and the rest
// of a token after it is skipped.
size_t ParseHexSend(char* text, size_t length, bool* nonHex);
std::vector<uint8_t> ParseHexSend(const std::string& text, bool* nonHex);

// Renders an area's text as hex: the character at offset k becomes one
// group; where the first list entry not yet used equals k, a kNulStandIn
// there renders as 00 (and any other character as itself) and the entry is
// used up. The list is not changed.
void ConvertTextToHex(const char* text, size_t length, const NulPositionList& list, const PieceSink& sink);

// Reads hex text back into bytes, token by token. Tokens are the runs of
// characters between spaces; each gives one byte, however many spaces lie
// between them: within the token white space is skipped and at most two hex
// digits (either case) are read as the byte (0 when the token does not start
// with a digit, so "41  42 " gives 41 42); a zero byte is emitted
// as kNulStandIn with its offset in the output appended to list (which is
// emptied first). The bytes go to sink in pieces.
void ConvertHexToText(const char* text, size_t length, NulPositionList& list, const PieceSink& sink);

}  // namespace panes
