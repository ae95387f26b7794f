// What the send tools hold: the entries of the command list, the rules of
// the auto-replies, their limits, and the checks of what a user typed into
// their dialogs. Everything is in memory until the user saves it to a file
// (toolfiles.h); at start both lists are empty.
//
// Platform-free core.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "linkbench/sendtools/checksum.h"
#include "linkbench/sendtools/message.h"

namespace sendtools {

// Limits of the dialogs' number fields, in milliseconds or passes.
constexpr uint32_t kMaxPauseMs = 60000;
constexpr uint32_t kMinTimeoutMs = 1;
constexpr uint32_t kMaxTimeoutMs = 60000;
constexpr uint32_t kMaxDelayMs = 60000;
constexpr uint32_t kMaxRepeat = 9999;  // 0: until stopped
constexpr uint32_t kDefaultTimeoutMs = 1000;

enum class EntryKind : uint8_t { Send, Wait };

// One entry of the command list: a message to send and the pause after it,
// or a wait step: bytes containing the pattern must arrive within the
// time-out.
struct CommandEntry {
    EntryKind kind = EntryKind::Send;
    std::string name;  // UTF-8, never empty
    Payload data;      // a send's data; a wait step's pattern (never without bytes)
    // Send only.
    bool newLine = false;
    Checksum checksum = Checksum::None;
    uint32_t pauseMs = 0;
    // Wait only.
    uint32_t timeoutMs = kDefaultTimeoutMs;

    // Equal in what the entry's kind uses.
    bool operator==(const CommandEntry& o) const;
};

// The panes, in the order of the "发送到" and "端口" lists.
enum class PaneChoice : uint8_t { Serial, Network };

// One auto-reply: a frame received on its pane that contains the pattern
// sends the reply (with its checksum) after the delay, on every such frame
// or on the first one only.
struct ReplyRule {
    bool on = true;
    PaneChoice pane = PaneChoice::Serial;
    bool once = false;
    Payload pattern;  // never without bytes
    Payload reply;    // may be empty: then nothing is sent
    Checksum checksum = Checksum::None;
    uint32_t delayMs = 0;

    bool operator==(const ReplyRule& o) const;
};

// ---- checks of the dialogs' fields

// A field of the tools' dialogs, named in the box that refuses it.
enum class Field : uint8_t {
    Name,     // 名称
    Data,     // 内容 (data, or a wait step's pattern)
    Pause,    // 发送后暂停
    Timeout,  // 等待超时
    Repeat,   // 重复次数
    Pattern,  // 匹配
    Reply,    // 应答
    Delay,    // 延时
};

enum class Fault : uint8_t {
    None,
    Empty,       // a name, a pattern or a wait's data without bytes
    BadHex,      // a token that is not one or two hex digits
    OutOfRange,  // a number outside its limits, or no number at all
};

struct FieldFault {
    Fault fault = Fault::None;
    Field field = Field::Name;
    explicit operator bool() const { return fault != Fault::None; }
};

// Reads a number field (decimal digits, blanks around them allowed) within
// [low, high]; false when it is no such number.
bool ReadNumberField(const std::string& text, uint32_t low, uint32_t high, uint32_t* value);

// Reads a payload from its field: text as it is, hex strictly
// (ParseHexTokens).
bool ReadPayloadField(const std::string& text, bool hex, Payload* payload);

// The command entry dialog as the user left it (texts UTF-8).
struct EntryInput {
    std::string name;
    EntryKind kind = EntryKind::Send;
    std::string data;
    bool hex = false;
    bool newLine = false;
    int checksum = 0;  // index in the list of choices
    std::string pause;
    std::string timeout;
};
// Checks the fields in the dialog's order; the first that fails is
// returned, else the entry is made (only the kind's fields are read).
FieldFault CheckEntry(const EntryInput& in, CommandEntry* entry);

// The rule dialog as the user left it (texts UTF-8).
struct RuleInput {
    bool on = true;
    int pane = 0;
    std::string pattern;
    bool patternHex = false;
    std::string reply;
    bool replyHex = false;
    int checksum = 0;
    std::string delay;
    bool once = false;
};
FieldFault CheckRule(const RuleInput& in, ReplyRule* rule);

// The command list's repeat count field: 0 (until stopped) to kMaxRepeat.
FieldFault CheckRepeat(const std::string& text, uint32_t* repeat);

}  // namespace sendtools
