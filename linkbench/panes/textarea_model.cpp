// The text area model (see textarea_model.h).
#include "linkbench/panes/textarea_model.h"

#include <algorithm>

namespace panes {

size_t TextAreaModel::Append(const char* text, size_t length, const PieceSink& sink) {
    // SetLimit does not cut the text, so it can already be longer than the limit; the test keeps
    // the unsigned subtraction from wrapping to a huge room.
    const size_t room = bytes_.size() < limit_ ? limit_ - bytes_.size() : 0;
    const size_t n = std::min(room, length);
    for (size_t done = 0; done < n;) {
        const size_t piece = std::min(kPieceChars, n - done);
        bytes_.append(text + done, piece);
        if (sink) sink(text + done, piece);
        done += piece;
    }
    return n;
}

// Popping from the back is enough as long as the list is in ascending order, which appending
// received text keeps.
void TextAreaModel::Truncate(size_t length) {
    if (length < bytes_.size()) bytes_.resize(length);
    while (!nuls_.empty() && nuls_.back() >= length) nuls_.pop_back();
}

size_t TextAreaModel::AppendReceived(const uint8_t* bytes, size_t count, bool hex, const PieceSink& sink) {
    size_t accepted = 0;
    if (hex) {
        FormatHexPieces(bytes, count,
                        [&](const char* piece, size_t length) { accepted += Append(piece, length, sink); });
        return accepted;
    }
    // Clear leaves the list alone, so offsets of the former text can still be there and would mark
    // characters of the new one.
    if (bytes_.empty()) nuls_.clear();
    const size_t before = bytes_.size();
    const size_t room = before < limit_ ? limit_ - before : 0;
    // Cutting the count to the room beforehand means that no offset is listed for a byte that
    // Append would then refuse.
    const size_t n = std::min(room, count);
    char work[kPieceChars];
    for (size_t done = 0; done < n;) {
        const size_t piece = std::min(kPieceChars, n - done);
        for (size_t i = 0; i < piece; ++i) {
            const uint8_t b = bytes[done + i];
            if (b == 0) {
                // `before` is the length at entry and stays fixed while Append grows the text:
                // with 100 characters there, a zero at bytes[5] is listed as 105.
                nuls_.push_back(static_cast<uint32_t>(before + done + i));
                work[i] = static_cast<char>(kNulStandIn);
            } else {
                work[i] = static_cast<char>(b);
            }
        }
        accepted += Append(work, piece, sink);
        done += piece;
    }
    return accepted;
}

void TextAreaModel::AppendReceivedAfter(const char* lead, size_t leadLength, const uint8_t* bytes, size_t count,
                                        bool hex, const PieceSink& sink) {
    if (bytes_.empty()) nuls_.clear();
    char work[kLeadChars + kPieceChars];
    if (leadLength > kLeadChars) leadLength = kLeadChars;
    for (size_t i = 0; i < leadLength; ++i) work[i] = lead[i];
    size_t fill = leadLength;
    size_t room = leadLength + kPieceChars;  // the first piece carries the lead besides
    // One piece as it is (the lead makes the first one longer than Append
    // would hand on), within the limit.
    const auto flush = [&] {
        // Whatever exceeds the limit is dropped, and the sink gets just the part that was stored,
        // so both sides stay equal.
        const size_t left = bytes_.size() < limit_ ? limit_ - bytes_.size() : 0;
        const size_t n = fill < left ? fill : left;
        bytes_.append(work, n);
        if (sink && n > 0) sink(work, n);
        fill = 0;
        room = kPieceChars;
    };
    if (hex) {
        // Whole groups only: a piece ends where the next group would not fit.
        for (size_t i = 0; i < count;) {
            // A group takes three characters. The lead's length is in both `room` and `fill`, so
            // the first piece holds as many groups as a later one. Progress needs kPieceChars to
            // be at least 3.
            const size_t n = std::min(count - i, (room - fill) / 3);
            fill += FormatHexBytes(bytes + i, n, work + fill);
            i += n;
            flush();
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            if (fill == room) flush();
            if (bytes[i] == 0) {
                // Characters waiting in `work` are not in bytes_ yet, so `fill` is added: with 100
                // characters stored and a lead of 12, a zero as the first data byte is listed as
                // 112.
                nuls_.push_back(static_cast<uint32_t>(bytes_.size() + fill));
                work[fill++] = static_cast<char>(kNulStandIn);
            } else {
                work[fill++] = static_cast<char>(bytes[i]);
            }
        }
    }
    // Hex pieces were flushed in the loop, so this is for the last text piece, or for a lead whose
    // chunk is empty.
    if (fill > 0) flush();
}

void TextAreaModel::ConvertToHex(const PieceSink& sink) {
    const std::string old = std::move(bytes_);
    bytes_.clear();
    // The limit has to change before the conversion, because Append measures each piece against
    // it.
    limit_ = kHexLimit;
    ConvertTextToHex(old.data(), old.size(), nuls_,
                     [&](const char* piece, size_t length) { Append(piece, length, sink); });
}

void TextAreaModel::ConvertToText(const PieceSink& sink) {
    const std::string old = std::move(bytes_);
    bytes_.clear();
    limit_ = kTextLimit;
    ConvertHexToText(old.data(), old.size(), nuls_,
                     [&](const char* piece, size_t length) { Append(piece, length, sink); });
    // Offsets of bytes the area refused stand for nothing.
    while (!nuls_.empty() && nuls_.back() >= bytes_.size()) nuls_.pop_back();
}

std::string TextAreaModel::SendBytes() const {
    std::string out = bytes_;
    for (uint32_t offset : nuls_) {
        if (offset < out.size() && static_cast<uint8_t>(out[offset]) == kNulStandIn) out[offset] = '\0';
    }
    return out;
}

size_t CompleteCharsPrefix(const char* bytes, size_t length, const CodePageShape& shape) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (shape.utf8) {
        // Look back over at most three continuation bytes for the start of
        // the last character and check that it is complete.
        size_t start = length;
        // Four steps back reach the lead byte of the longest character, behind its three
        // continuation bytes. The search stops at the first byte that is no continuation byte.
        for (size_t back = 1; back <= 4 && back <= length; ++back) {
            const unsigned char c = b[length - back];
            if ((c & 0xC0) != 0x80) {
                start = length - back;
                break;
            }
        }
        if (start == length) return length;  // no lead byte near the end
        const unsigned char lead = b[start];
        // ASCII and bytes that cannot lead a valid character, such as 0xC0 or 0xFF, count as
        // complete, so they are not held back for bytes that will not come.
        size_t need = 1;
        if (lead >= 0xF0 && lead <= 0xF4)
            need = 4;
        else if (lead >= 0xE0 && lead <= 0xEF)
            need = 3;
        else if (lead >= 0xC2 && lead <= 0xDF)
            need = 2;
        // With E4 BD at the end, two bytes are there and three are needed, so the prefix stops
        // before E4; once the third byte has arrived, the whole length is returned.
        return length - start < need ? start : length;
    }
    // A trail byte can have the value of a lead byte, so looking back from the end cannot tell
    // them apart; the scan has to go forward from a character boundary.
    size_t i = 0;
    while (i < length) {
        if (shape.lead.IsLead(b[i])) {
            // A lead byte in last place has no partner yet and is left out: for 41 B0 A1 B0, with
            // B0 a lead byte, the result is 3.
            if (i + 1 >= length) return i;
            i += 2;
        } else {
            ++i;
        }
    }
    return length;
}

}  // namespace panes
