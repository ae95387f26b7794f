// The send tools' lists and the checks of their dialogs (see commands.h).
#include "linkbench/sendtools/commands.h"

#include "dlgkit/number_text.h"

namespace sendtools {

bool CommandEntry::operator==(const CommandEntry& o) const {
    if (kind != o.kind || name != o.name || !(data == o.data)) return false;
    if (kind == EntryKind::Wait) return timeoutMs == o.timeoutMs;
    return newLine == o.newLine && checksum == o.checksum && pauseMs == o.pauseMs;
}

bool ReplyRule::operator==(const ReplyRule& o) const {
    return on == o.on && pane == o.pane && once == o.once && pattern == o.pattern && reply == o.reply &&
           checksum == o.checksum && delayMs == o.delayMs;
}

bool ReadNumberField(const std::string& text, uint32_t low, uint32_t high, uint32_t* value) {
    uint32_t v = 0;
    if (!dlgkit::ParseUnsignedDecimal(text, v) || v < low || v > high) return false;
    *value = v;
    return true;
}

bool ReadPayloadField(const std::string& text, bool hex, Payload* payload) {
    Payload p;
    p.hex = hex;
    if (hex) {
        if (!ParseHexTokens(text, &p.value)) return false;
    } else {
        p.value = text;
    }
    *payload = std::move(p);
    return true;
}

namespace {

FieldFault Refuse(Fault fault, Field field) { return FieldFault{fault, field}; }

}  // namespace

FieldFault CheckEntry(const EntryInput& in, CommandEntry* entry) {
    CommandEntry e;
    e.kind = in.kind;
    if (in.name.empty()) return Refuse(Fault::Empty, Field::Name);
    e.name = in.name;
    if (!ReadPayloadField(in.data, in.hex, &e.data)) return Refuse(Fault::BadHex, Field::Data);
    if (in.kind == EntryKind::Wait) {
        if (e.data.value.empty()) return Refuse(Fault::Empty, Field::Data);
        if (!ReadNumberField(in.timeout, kMinTimeoutMs, kMaxTimeoutMs, &e.timeoutMs))
            return Refuse(Fault::OutOfRange, Field::Timeout);
    } else {
        e.newLine = in.newLine;
        if (!ChecksumFromIndex(in.checksum, &e.checksum)) e.checksum = Checksum::None;
        if (!ReadNumberField(in.pause, 0, kMaxPauseMs, &e.pauseMs)) return Refuse(Fault::OutOfRange, Field::Pause);
    }
    *entry = std::move(e);
    return FieldFault{};
}

FieldFault CheckRule(const RuleInput& in, ReplyRule* rule) {
    ReplyRule r;
    r.on = in.on;
    r.pane = in.pane == 1 ? PaneChoice::Network : PaneChoice::Serial;
    if (!ReadPayloadField(in.pattern, in.patternHex, &r.pattern)) return Refuse(Fault::BadHex, Field::Pattern);
    if (r.pattern.value.empty()) return Refuse(Fault::Empty, Field::Pattern);
    if (!ReadPayloadField(in.reply, in.replyHex, &r.reply)) return Refuse(Fault::BadHex, Field::Reply);
    if (!ChecksumFromIndex(in.checksum, &r.checksum)) r.checksum = Checksum::None;
    if (!ReadNumberField(in.delay, 0, kMaxDelayMs, &r.delayMs)) return Refuse(Fault::OutOfRange, Field::Delay);
    r.once = in.once;
    *rule = std::move(r);
    return FieldFault{};
}

FieldFault CheckRepeat(const std::string& text, uint32_t* repeat) {
    if (!ReadNumberField(text, 0, kMaxRepeat, repeat)) return Refuse(Fault::OutOfRange, Field::Repeat);
    return FieldFault{};
}

}  // namespace sendtools
