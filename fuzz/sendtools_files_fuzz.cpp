// Fuzz target: the parser of the send tools' files (command lists and reply
// rules) on arbitrary bytes. What must hold: a refused file names a line
// that exists (from 1 to one past the last line break) and leaves the list
// as it was; a loaded list keeps every limit (names and patterns not empty,
// numbers in range, checksums known); and what loads saves to a form that
// loads back equal and saves to the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The code under test is compiled into this target itself, so that it is
// built with the sanitizers and coverage of the fuzzer.
#include "linkbench/panes/hexconv.cpp"
#include "linkbench/sendtools/checksum.cpp"
#include "linkbench/sendtools/commands.cpp"
#include "linkbench/sendtools/message.cpp"
#include "linkbench/sendtools/toolfiles.cpp"

using namespace sendtools;

namespace {

void Check(bool ok) {
    if (!ok) abort();
}

size_t Lines(std::string_view file) {
    size_t n = 1;
    for (char c : file) n += c == '\n';
    return n;
}

bool ChecksumKnown(Checksum c) { return static_cast<size_t>(c) < kChecksumCount; }

void Commands(std::string_view file) {
    const std::vector<CommandEntry> before(1);
    std::vector<CommandEntry> entries = before;
    LoadError error;
    if (!LoadCommandFile(file, &entries, &error)) {
        Check(error.line >= 1 && error.line <= Lines(file));
        Check(entries == before);
        return;
    }
    for (const CommandEntry& e : entries) {
        Check(!e.name.empty());
        Check(ChecksumKnown(e.checksum));
        if (e.kind == EntryKind::Wait) {
            Check(!e.data.value.empty());
            Check(e.timeoutMs >= kMinTimeoutMs && e.timeoutMs <= kMaxTimeoutMs);
        } else {
            Check(e.pauseMs <= kMaxPauseMs);
        }
    }
    const std::string saved = SaveCommandFile(entries);
    std::vector<CommandEntry> again;
    Check(LoadCommandFile(saved, &again, &error));
    Check(again == entries);
    Check(SaveCommandFile(again) == saved);
}

void Rules(std::string_view file) {
    std::vector<ReplyRule> rules;
    LoadError error;
    if (!LoadRuleFile(file, &rules, &error)) {
        Check(error.line >= 1 && error.line <= Lines(file));
        Check(rules.empty());
        return;
    }
    for (const ReplyRule& r : rules) {
        Check(!r.pattern.value.empty());
        Check(r.delayMs <= kMaxDelayMs);
        Check(ChecksumKnown(r.checksum));
    }
    const std::string saved = SaveRuleFile(rules);
    std::vector<ReplyRule> again;
    Check(LoadRuleFile(saved, &again, &error));
    Check(again == rules);
    Check(SaveRuleFile(again) == saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    Commands(file);
    Rules(file);
    return 0;
}
