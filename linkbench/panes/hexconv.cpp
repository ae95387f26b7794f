// Hex rendering, hex parsing and the whole-area conversions (see hexconv.h).
#include "linkbench/panes/hexconv.h"

namespace panes {

namespace {

const char kDigits[] = "0123456789ABCDEF";

// Value of a hex digit, or -1.
inline int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// White space as the C library classes it in the "C" locale.
inline bool IsWhite(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whole groups that fit into one piece.
constexpr size_t kGroupsPerPiece = kPieceChars / 3;

}  // namespace

// Each group carries its own trailing space, so pieces rendered separately join without a
// separator: 41 0A gives "41 0A ", six characters.
size_t FormatHexBytes(const uint8_t* bytes, size_t count, char* out) {
    for (size_t i = 0; i < count; ++i) {
        out[3 * i] = kDigits[bytes[i] >> 4];
        out[3 * i + 1] = kDigits[bytes[i] & 0x0F];
        out[3 * i + 2] = ' ';
    }
    return 3 * count;
}

std::string FormatHexBytes(const uint8_t* bytes, size_t count) {
    std::string out(3 * count, ' ');
    FormatHexBytes(bytes, count, &out[0]);
    return out;
}

void FormatHexPieces(const uint8_t* bytes, size_t count, const PieceSink& sink) {
    char work[kPieceChars];
    while (count > 0) {
        // 4096 / 3 gives 1365 groups, so a full piece is 4095 characters and no group is split
        // between two sink calls. A count of 0 makes no call.
        const size_t n = count < kGroupsPerPiece ? count : kGroupsPerPiece;
        sink(work, FormatHexBytes(bytes, n, work));
        bytes += n;
        count -= n;
    }
}

size_t ParseHexSend(char* text, size_t length, bool* nonHex) {
    unsigned acc = 0;
    int digits = 0;
    size_t p = 0, w = 0;
    while (p < length) {
        if (text[p] == ' ' && digits < 2) {
            ++p;
            continue;
        }
        // A character that is no hex digit still takes a digit place and counts as 0: "4G" gives
        // 40 and "G1" gives 01, both setting nonHex.
        acc = (acc << 4) & 0xFF;
        const int v = HexValue(static_cast<unsigned char>(text[p]));
        if (v >= 0) {
            acc += static_cast<unsigned>(v);
        } else if (nonHex) {
            *nonHex = true;
        }
        ++digits;
        ++p;
        // The end test stands before the look at text[p], which would otherwise read past the text
        // after its last character.
        const bool complete = digits == 2 || p == length || (digits == 1 && text[p] == ' ');
        if (complete) {
            while (p < length && text[p] != ' ') ++p;
            // Writing in place cannot overwrite unread text: every byte has used up at least one
            // character, so w stays at or below p. "123 4" becomes 12 and 04, the 3 being skipped.
            text[w++] = static_cast<char>(acc);
            acc = 0;
            digits = 0;
        }
    }
    return w;
}

std::vector<uint8_t> ParseHexSend(const std::string& text, bool* nonHex) {
    std::string work = text;
    const size_t n = ParseHexSend(&work[0], work.size(), nonHex);
    return std::vector<uint8_t>(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(n));
}

void ConvertTextToHex(const char* text, size_t length, const NulPositionList& list, const PieceSink& sink) {
    char work[kPieceChars];
    size_t used = 0;  // list entries used up
    size_t fill = 0;
    for (size_t k = 0; k < length; ++k) {
        uint8_t b = static_cast<uint8_t>(text[k]);
        // Entries are matched strictly in order, so one that is out of order or repeated would
        // never equal k again and would block all those after it.
        if (used < list.size() && list[used] == k) {
            if (b == kNulStandIn) b = 0;
            ++used;
        }
        work[fill] = kDigits[b >> 4];
        work[fill + 1] = kDigits[b & 0x0F];
        work[fill + 2] = ' ';
        fill += 3;
        // Flushes at 4095 characters, when another group of three would overrun work.
        if (fill + 3 > kPieceChars) {
            sink(work, fill);
            fill = 0;
        }
    }
    if (fill > 0) sink(work, fill);
}

void ConvertHexToText(const char* text, size_t length, NulPositionList& list, const PieceSink& sink) {
    list.clear();
    char work[kPieceChars];
    size_t fill = 0;
    // Counts over all pieces, unlike fill, which restarts at each flush; list offsets must refer
    // to the whole output.
    uint64_t produced = 0;
    size_t p = 0;
    while (p < length) {
        // Spaces only separate tokens: a run of them (doubled, leading or
        // trailing) starts no token of its own, so every token gives exactly
        // one byte.
        if (text[p] == ' ') {
            ++p;
            continue;
        }
        size_t end = p;
        while (end < length && text[end] != ' ') ++end;
        size_t q = p;
        while (q < end && IsWhite(static_cast<unsigned char>(text[q]))) ++q;
        unsigned value = 0;
        // A lone digit is the low half, so "4G" gives 04 here, where ParseHexSend gives 40.
        for (int d = 0; d < 2 && q < end; ++d, ++q) {
            const int v = HexValue(static_cast<unsigned char>(text[q]));
            if (v < 0) break;
            value = value * 16 + static_cast<unsigned>(v);
        }
        // A typed 07 yields the same character as a zero byte; only the list entry tells them
        // apart when ConvertTextToHex turns the text back.
        if (value == 0) {
            list.push_back(static_cast<uint32_t>(produced));
            work[fill++] = static_cast<char>(kNulStandIn);
        } else {
            work[fill++] = static_cast<char>(value);
        }
        ++produced;
        if (fill == kPieceChars) {
            sink(work, fill);
            fill = 0;
        }
        // Drops what is left of the token: "4142" gives only 41, and so does "41" and "42" parted
        // by a line break.
        p = end;
    }
    if (fill > 0) sink(work, fill);
}

}  // namespace panes
