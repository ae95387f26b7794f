// Fuzz target: a receive display with frames driven by arbitrary sequences
// of received chunks, sent frames, gaps, hex switches, style changes and
// clears, at a small limit so that refusals and frames taken back out
// happen often. What must hold after every step: the control (the sink's
// pieces) shows exactly what the model holds; no piece is longer than a
// frame's piece may be; the display stays within its limit; the zero-byte
// list of a display that holds text is ascending and points at stand-ins; and a switch to the other mode
// and back, when it refuses no frame, gives the same text, list and frames.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The code under test is compiled into this target itself, so that it is
// built with the sanitizers and coverage of the fuzzer.
#include "linkbench/panes/frames.cpp"
#include "linkbench/panes/hexconv.cpp"
#include "linkbench/panes/textarea_model.cpp"

using namespace panes;

namespace {

struct Display {
    TextAreaModel area;
    FrameDisplay frames;
    std::string control;
    bool hex = false;
    FrameStyle style{true, true};
    size_t limit = 0;

    PieceSink Sink() {
        return [this](const char* p, size_t n) {
            if (n > kLeadChars + kPieceChars) abort();
            control.append(p, n);
        };
    }
    void SetMode(bool toHex) {
        hex = toHex;
        area.SetLimit(toHex ? 3 * limit : limit);
        control.clear();
        frames.Render(area, style, hex, Sink());
    }
    void Check() const {
        if (control != area.Bytes()) abort();
        if (area.Bytes().size() > area.Limit()) abort();
        // An emptied display keeps its list until the next append empties it.
        if (area.Empty()) return;
        const NulPositionList& nuls = area.Nuls();
        for (size_t i = 0; i < nuls.size(); ++i) {
            if (nuls[i] >= area.Bytes().size()) abort();
            if (static_cast<uint8_t>(area.Bytes()[nuls[i]]) != kNulStandIn) abort();
            if (i > 0 && nuls[i] <= nuls[i - 1]) abort();
        }
    }
};

std::vector<std::string> AllFrames(const FrameDisplay& f) {
    std::vector<std::string> out;
    for (size_t i = 0; i < f.Count(); ++i) out.push_back(f.Bytes(i) + static_cast<char>(f.Kind(i)));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Display d;
    d.limit = 16 + data[0] % 200;
    d.area.SetLimit(d.limit);
    uint64_t tick = 0;
    size_t p = 1;
    while (p + 1 < size) {
        const uint8_t op = data[p++];
        const size_t len = data[p++] % 64;
        const size_t n = len < size - p ? len : size - p;
        const auto* bytes = data + p;
        tick += op >> 4;
        switch (op & 0x0F) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: {
            const FrameDisplay::Outcome out =
                d.frames.AddReceived(d.area, bytes, n, FrameStamp{tick, static_cast<uint32_t>(tick % 86400000)}, op & 3,
                                     d.style, d.hex, d.Sink());
            if (out.cut) {
                // A frame taken back out: the control loses the same end.
                if (out.cutTo > d.control.size() || out.shown) abort();
                d.control.resize(out.cutTo);
            }
            p += n;
            break;
        }
        case 5:
            d.frames.AddSent(d.area, bytes, n, FrameStamp{tick, 0}, d.style, d.hex, d.Sink());
            p += n;
            break;
        case 6: {
            // A switch to the other mode and back changes nothing unless it
            // refused frames.
            const std::string text = d.area.Bytes();
            const NulPositionList nuls = d.area.Nuls();
            const std::vector<std::string> before = AllFrames(d.frames);
            d.SetMode(!d.hex);
            d.Check();
            d.SetMode(!d.hex);
            if (d.frames.Count() == before.size()) {
                if (AllFrames(d.frames) != before || d.area.Bytes() != text) abort();
                if (!text.empty() && d.area.Nuls() != nuls) abort();
            }
            break;
        }
        case 7:
            d.style = FrameStyle{(op & 0x10) != 0, (op & 0x20) != 0 || (op & 0x10) == 0};
            d.control.clear();
            d.frames.Render(d.area, d.style, d.hex, d.Sink());
            break;
        case 8:
            d.area.Clear();
            d.frames.Clear();
            d.control.clear();
            break;
        default: tick += 1000; break;
        }
        d.Check();
    }
    return 0;
}
