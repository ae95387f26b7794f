// Finding a pattern in a stream (see matcher.h).
#include "linkbench/sendtools/matcher.h"

namespace sendtools {

StreamMatcher::StreamMatcher(std::string pattern) : pattern_(std::move(pattern)), fallback_(pattern_.size(), 0) {
    for (size_t i = 1, k = 0; i < pattern_.size(); ++i) {
        while (k > 0 && pattern_[i] != pattern_[k]) k = fallback_[k - 1];
        if (pattern_[i] == pattern_[k]) ++k;
        fallback_[i] = k;
    }
}

bool StreamMatcher::Feed(const uint8_t* bytes, size_t count) {
    if (found_ || pattern_.empty()) return found_;
    const size_t n = pattern_.size();
    for (size_t i = 0; i < count; ++i) {
        const char c = static_cast<char>(bytes[i]);
        while (matched_ > 0 && pattern_[matched_] != c) matched_ = fallback_[matched_ - 1];
        if (pattern_[matched_] == c) ++matched_;
        if (matched_ == n) {
            found_ = true;
            return true;
        }
    }
    return false;
}

}  // namespace sendtools
