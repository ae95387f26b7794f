// Helpers of the pane tests: bytes written as numbers, and a stand-in for
// the edit control that a piece sink fills.
#pragma once

#include "linkbench/panes/hexconv.h"

#include <cstddef>
#include <initializer_list>
#include <string>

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

}  // namespace panes_test
