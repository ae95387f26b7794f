// How one send goes out (see sendplan.h).
#include "linkbench/panes/sendplan.h"

#include <algorithm>
#include <vector>

namespace panes {

SendPayload BuildSendPayload(const std::string& areaText, const NulPositionList& list, bool hex) {
    SendPayload p;
    p.data = areaText;
    if (hex) {
        // The parser writes its bytes over the text it reads and returns their count; the resize
        // cuts off what is left of the digits.
        p.data.resize(ParseHexSend(&p.data[0], p.data.size(), &p.nonHex));
    } else {
        for (uint32_t offset : list) {
            if (offset < p.data.size() && static_cast<uint8_t>(p.data[offset]) == kNulStandIn) p.data[offset] = '\0';
        }
    }
    return p;
}

void RunTextSend(const std::string& payload, bool newLine, size_t chunk, const SendLink& link,
                 const std::string& trailer) {
    if (payload.empty()) return;
    if (newLine) {
        link.send("\r\n", 2);
        link.counted(2);
    }
    std::string joined;
    const std::string* out = &payload;
    if (!trailer.empty()) {
        joined = payload + trailer;
        out = &joined;
    }
    const size_t dataEnd = payload.size();
    size_t at = 0;
    while (at < out->size() && link.running()) {
        // A whole chunk while more than one chunk of the payload is left;
        // else the rest of the payload with the trailer.
        const size_t piece = dataEnd > at && dataEnd - at > chunk ? chunk : out->size() - at;
        const long k = link.send(out->data() + at, piece);
        if (k > 0) {
            const size_t accepted = std::min(static_cast<size_t>(k), piece);
            link.counted(static_cast<uint32_t>(accepted));
            at += accepted;
        }
        link.pause();
    }
}

void RunFileSend(int64_t size, size_t chunk, bool checkFirst, const FileReader& read, const SendLink& link) {
    if (size <= 0) return;
    std::vector<char> buffer(chunk);
    int64_t remaining = size;
    while (!checkFirst || link.running()) {
        const size_t got = read(buffer.data(), chunk);
        if (got > 0) {
            const long k = link.send(buffer.data(), got);
            if (k > 0) link.counted(static_cast<uint32_t>(k));
        }
        // Bytes read count here, accepted or not: 1300 bytes in chunks of 520 end after reads of
        // 520, 520 and 260. A read of 0 makes no progress, so then only the running flag ends the
        // loop.
        remaining -= static_cast<int64_t>(got);
        link.pause();
        if (remaining <= 0) break;
        if (!checkFirst && !link.running()) break;
    }
}

}  // namespace panes
