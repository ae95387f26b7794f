// Helpers of the pane tests: bytes written as numbers, a stand-in for the
// edit control that a piece sink fills, and one for a save file.
#pragma once

#include "linkbench/panes/frames.h"
#include "linkbench/panes/hexconv.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace panes_test {

inline std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

// The control as the sink feeds it: the text so far, the largest piece and
// the number of pieces.
struct Control {
    std::string text;
    size_t maxPiece = 0;
    size_t pieces = 0;
    panes::PieceSink Sink() {
        return [this](const char* p, size_t n) {
            text.append(p, n);
            if (n > maxPiece) maxPiece = n;
            ++pieces;
        };
    }
};

// A save file as a SaveSink fills it: its bytes, the write position (a
// step back moves it; a write there goes over what follows), and each write.
struct File {
    std::string bytes;
    size_t at = 0;
    std::vector<std::string> writes;
    panes::SaveSink Sink() {
        return panes::SaveSink{[this](const char* p, size_t n) {
                                   bytes.replace(at, std::min(n, bytes.size() - at), p, n);
                                   at += n;
                                   writes.emplace_back(p, n);
                               },
                               [this](size_t n) { at -= n; }};
    }
};

}  // namespace panes_test
