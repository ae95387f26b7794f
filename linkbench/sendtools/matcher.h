// Finding a pattern in bytes that arrive in pieces: a wait step's answer
// and an auto-reply's pattern may be split across reads. The matcher keeps
// only how much of the pattern the bytes so far end with (a prefix-function
// search), so its memory is the pattern's, however long the stream runs.
//
// Platform-free core. One matcher belongs to one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sendtools {

class StreamMatcher {
public:
    StreamMatcher() = default;
    // A pattern of at least one byte (an empty one never matches).
    explicit StreamMatcher(std::string pattern);

    const std::string& Pattern() const { return pattern_; }
    // Forgets the bytes seen so far: a match must lie wholly in what follows.
    void Reset() {
        matched_ = 0;
        found_ = false;
    }
    // Takes the next bytes of the stream; true once the pattern has been
    // seen since the last Reset (it stays true).
    bool Feed(const uint8_t* bytes, size_t count);
    bool Found() const { return found_; }

private:
    std::string pattern_;
    std::vector<size_t> fallback_;  // the prefix function of the pattern
    size_t matched_ = 0;            // how many pattern bytes the stream ends with
    bool found_ = false;
};

}  // namespace sendtools
