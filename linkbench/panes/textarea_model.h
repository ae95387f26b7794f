// The program's own copy of a text area: the area's bytes in the system code
// page, its NulPositionList and its limit. The Unicode edit control only shows
// these bytes; where it cannot hold them exactly (zero bytes, bytes that are
// no valid code-page text) the model still has them, so every byte value
// survives conversions, display and sending.
//
// Every operation that changes the text hands the characters it adds to a
// sink in pieces of at most kPieceChars, so that the glue can put the same
// pieces into the control. The model is not locked here; its owner does that.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "linkbench/panes/hexconv.h"
#include "platform/codepage.h"

namespace panes {

// Most characters of lead text in front of a chunk's first piece.
constexpr size_t kLeadChars = 32;

class TextAreaModel {
public:
    const std::string& Bytes() const { return bytes_; }
    const NulPositionList& Nuls() const { return nuls_; }
    NulPositionList& Nuls() { return nuls_; }
    size_t Limit() const { return limit_; }
    bool Empty() const { return bytes_.empty(); }

    // Takes the text read anew from the control; the list stays as it is.
    void Replace(std::string bytes) { bytes_ = std::move(bytes); }
    void SetLimit(size_t limit) { limit_ = limit; }
    // Empties the text; the list is left alone.
    void Clear() { bytes_.clear(); }
    // Cuts the text back to its first length characters; listed offsets
    // from there on go with it.
    void Truncate(size_t length);

    // Appends as much of the text as the limit allows, in pieces, and returns
    // the count accepted.
    size_t Append(const char* text, size_t length, const PieceSink& sink);

    // Appends one received chunk. Hex: its groups. Text: an empty area first
    // empties its list; every zero byte becomes kNulStandIn and its offset is
    // listed (only where the text is accepted). Returns the count accepted.
    size_t AppendReceived(const uint8_t* bytes, size_t count, bool hex, const PieceSink& sink);
    // The same for a chunk that follows a lead text of at most kLeadChars
    // (no zero bytes in it): the lead rides in the first piece beside up to
    // kPieceChars characters of the chunk, so the control takes as many
    // pieces as for the chunk alone. The caller made sure all of it fits the
    // limit.
    void AppendReceivedAfter(const char* lead, size_t leadLength, const uint8_t* bytes, size_t count, bool hex,
                             const PieceSink& sink);

    // Rewrites the whole area as hex (limit kHexLimit; list unchanged), or
    // back to text (limit kTextLimit; list rebuilt). The sink sees the new
    // text from its start; the caller empties the control first.
    void ConvertToHex(const PieceSink& sink);
    void ConvertToText(const PieceSink& sink);

    // The bytes to transmit for a text-mode send: every listed offset that
    // holds kNulStandIn goes out as a zero byte.
    std::string SendBytes() const;

private:
    std::string bytes_;
    NulPositionList nuls_;
    size_t limit_ = kTextLimit;
};

// How a code page splits bytes into characters, for finding where a run of
// bytes stops on a character boundary. A double-byte code page marks its lead
// bytes; UTF-8 is told apart because its characters run up to four bytes.
struct CodePageShape {
    platform::LeadBytes lead;
    bool utf8 = false;
};

// Length of the longest prefix of the bytes (which start on a character
// boundary) that ends on a character boundary; the rest is at most the first
// bytes of one character still to come.
size_t CompleteCharsPrefix(const char* bytes, size_t length, const CodePageShape& shape);

}  // namespace panes
