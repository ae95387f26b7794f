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

void RunTextSend(const std::string& payload, bool newLine, size_t chunk, const SendLink& link) {
    size_t n = payload.size();
    if (n == 0) return;
    if (newLine) {
        link.send("\r\n", 2);
        link.counted(2);
    }
    size_t at = 0;
    // A refused chunk leaves `at` and `n` alone and is offered again after the pause, until the
    // flag drops. With 300 bytes, chunks of 128 and 100 accepted first, the next offer is bytes
    // 100 to 227.
    while (n > 0 && link.running()) {
        const long k = link.send(payload.data() + at, std::min(n, chunk));
        if (k > 0) {
            const size_t accepted = std::min(static_cast<size_t>(k), n);
            link.counted(static_cast<uint32_t>(accepted));
            at += accepted;
            n -= accepted;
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
