// The send tools' files (see toolfiles.h).
#include "linkbench/sendtools/toolfiles.h"

#include <functional>

namespace sendtools {

namespace {

// The UTF-8 byte order mark.
constexpr char kBom[] = {'\xEF', '\xBB', '\xBF'};

// Whether the bytes are well-formed UTF-8 (no overlong forms, no UTF-16
// surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t n = 0;
        uint32_t cp = 0, least = 0;
        if ((b & 0xE0) == 0xC0) {
            n = 1, cp = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2, cp = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3, cp = b & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (s.size() - i <= n) return false;  // the character is cut off
        for (size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// Reads the lines of a file: the header, then each line that is no comment
// and not empty goes to `take`, which refuses it with a fault. Stops at the
// first refused line.
bool ReadLines(std::string_view file, const char* header,
               const std::function<bool(const std::vector<std::string_view>&, LineFault*)>& take, LoadError* error) {
    if (file.substr(0, 3) == std::string_view(kBom, 3)) file.remove_prefix(3);
    size_t number = 0;
    size_t at = 0;
    while (at < file.size() || number == 0) {
        const size_t lf = file.find('\n', at);
        std::string_view line = file.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at);
        at = lf == std::string_view::npos ? file.size() : lf + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        LineFault fault = LineFault::Value;
        bool ok = true;
        if (!IsUtf8(line)) {
            fault = LineFault::Utf8;
            ok = false;
        } else if (number == 1) {
            ok = line == header;
            fault = LineFault::Header;
        } else if (line.empty() || line.front() == '#') {
            ok = true;
        } else if (line.find('\r') != std::string_view::npos) {
            ok = false;  // a carriage return inside a line: text fields write it as \r
        } else {
            ok = take(SplitTabs(line), &fault);
        }
        if (!ok) {
            error->line = number;
            error->fault = fault;
            return false;
        }
    }
    return true;
}

// ---- fields

bool ReadKeyWord(std::string_view field, const char* key, std::string_view* word, LineFault* fault) {
    const size_t eq = field.find('=');
    if (eq == std::string_view::npos || field.substr(0, eq) != key) {
        *fault = LineFault::Key;
        return false;
    }
    *word = field.substr(eq + 1);
    return true;
}

// key=MS: decimal digits only, within [low, high].
bool ReadKeyNumber(std::string_view field, const char* key, uint32_t low, uint32_t high, uint32_t* value,
                   LineFault* fault) {
    std::string_view digits;
    if (!ReadKeyWord(field, key, &digits, fault)) return false;
    if (digits.empty()) return *fault = LineFault::Value, false;
    for (char c : digits)
        if (c < '0' || c > '9') return *fault = LineFault::Value, false;
    uint64_t v = 0;
    for (char c : digits) {
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > high) return *fault = LineFault::Range, false;
    }
    if (v < low) return *fault = LineFault::Range, false;
    *value = static_cast<uint32_t>(v);
    return true;
}

bool ReadChecksum(std::string_view field, Checksum* checksum, LineFault* fault) {
    std::string_view name;
    if (!ReadKeyWord(field, "checksum", &name, fault)) return false;
    if (!ChecksumFromFileName(name, checksum)) {
        *fault = LineFault::Value;
        return false;
    }
    return true;
}

// A mode field ("text" or "hex") and the payload field after it.
bool ReadPayload(std::string_view mode, std::string_view value, Payload* payload, LineFault* fault) {
    Payload p;
    if (mode == "hex") {
        p.hex = true;
        if (!ParseHexTokens(value, &p.value)) {
            *fault = LineFault::Hex;
            return false;
        }
    } else if (mode == "text") {
        if (!UnescapeText(value, &p.value)) {
            *fault = LineFault::Escape;
            return false;
        }
    } else {
        *fault = LineFault::Value;
        return false;
    }
    *payload = std::move(p);
    return true;
}

bool ReadChoice(std::string_view field, const char* yes, const char* no, bool* value, LineFault* fault) {
    if (field == yes) {
        *value = true;
    } else if (field == no) {
        *value = false;
    } else {
        *fault = LineFault::Value;
        return false;
    }
    return true;
}

void WritePayload(std::string& out, const Payload& p) {
    out += p.hex ? "hex\t" : "text\t";
    out += p.hex ? FormatHexTokens(p.value) : EscapeText(p.value);
}

bool TakeCommand(const std::vector<std::string_view>& f, std::vector<CommandEntry>* out, LineFault* fault) {
    CommandEntry e;
    if (f[0] == "send") {
        e.kind = EntryKind::Send;
        if (f.size() != 7) return *fault = LineFault::FieldCount, false;
    } else if (f[0] == "wait") {
        e.kind = EntryKind::Wait;
        if (f.size() != 5) return *fault = LineFault::FieldCount, false;
    } else {
        return *fault = LineFault::Kind, false;
    }
    if (!UnescapeText(f[1], &e.name)) return *fault = LineFault::Escape, false;
    if (e.name.empty()) return *fault = LineFault::EmptyName, false;
    if (!ReadPayload(f[2], f[3], &e.data, fault)) return false;
    if (e.kind == EntryKind::Wait) {
        if (e.data.value.empty()) return *fault = LineFault::EmptyPattern, false;
        if (!ReadKeyNumber(f[4], "timeout", kMinTimeoutMs, kMaxTimeoutMs, &e.timeoutMs, fault)) return false;
    } else {
        std::string_view newLine;
        if (!ReadKeyWord(f[4], "newline", &newLine, fault)) return false;
        if (!ReadChoice(newLine, "1", "0", &e.newLine, fault)) return false;
        if (!ReadChecksum(f[5], &e.checksum, fault)) return false;
        if (!ReadKeyNumber(f[6], "pause", 0, kMaxPauseMs, &e.pauseMs, fault)) return false;
    }
    out->push_back(std::move(e));
    return true;
}

bool TakeRule(const std::vector<std::string_view>& f, std::vector<ReplyRule>* out, LineFault* fault) {
    if (f[0] != "rule") return *fault = LineFault::Kind, false;
    if (f.size() != 10) return *fault = LineFault::FieldCount, false;
    ReplyRule r;
    if (!ReadChoice(f[1], "on", "off", &r.on, fault)) return false;
    bool network = false;
    if (!ReadChoice(f[2], "network", "serial", &network, fault)) return false;
    r.pane = network ? PaneChoice::Network : PaneChoice::Serial;
    if (!ReadChoice(f[3], "once", "every", &r.once, fault)) return false;
    if (!ReadPayload(f[4], f[5], &r.pattern, fault)) return false;
    if (r.pattern.value.empty()) return *fault = LineFault::EmptyPattern, false;
    if (!ReadPayload(f[6], f[7], &r.reply, fault)) return false;
    if (!ReadChecksum(f[8], &r.checksum, fault)) return false;
    if (!ReadKeyNumber(f[9], "delay", 0, kMaxDelayMs, &r.delayMs, fault)) return false;
    out->push_back(std::move(r));
    return true;
}

// The lines of a file of one kind, each taken by `take`; the list is
// replaced only when every line was taken.
template <class Item>
bool LoadList(std::string_view file, const char* header,
              bool (*take)(const std::vector<std::string_view>&, std::vector<Item>*, LineFault*),
              std::vector<Item>* list, LoadError* error) {
    std::vector<Item> read;
    const bool ok = ReadLines(
        file, header, [&](const std::vector<std::string_view>& f, LineFault* fault) { return take(f, &read, fault); },
        error);
    if (ok) *list = std::move(read);
    return ok;
}

}  // namespace

std::string SaveCommandFile(const std::vector<CommandEntry>& entries) {
    std::string out = kCommandFileHeader;
    out += '\n';
    for (const CommandEntry& e : entries) {
        out += e.kind == EntryKind::Wait ? "wait\t" : "send\t";
        out += EscapeText(e.name);
        out += '\t';
        WritePayload(out, e.data);
        if (e.kind == EntryKind::Wait) {
            out += "\ttimeout=" + std::to_string(e.timeoutMs);
        } else {
            out += e.newLine ? "\tnewline=1" : "\tnewline=0";
            out += "\tchecksum=";
            out += ChecksumFileName(e.checksum);
            out += "\tpause=" + std::to_string(e.pauseMs);
        }
        out += '\n';
    }
    return out;
}

bool LoadCommandFile(std::string_view file, std::vector<CommandEntry>* entries, LoadError* error) {
    return LoadList(file, kCommandFileHeader, TakeCommand, entries, error);
}

std::string SaveRuleFile(const std::vector<ReplyRule>& rules) {
    std::string out = kRuleFileHeader;
    out += '\n';
    for (const ReplyRule& r : rules) {
        out += "rule\t";
        out += r.on ? "on\t" : "off\t";
        out += r.pane == PaneChoice::Network ? "network\t" : "serial\t";
        out += r.once ? "once\t" : "every\t";
        WritePayload(out, r.pattern);
        out += '\t';
        WritePayload(out, r.reply);
        out += "\tchecksum=";
        out += ChecksumFileName(r.checksum);
        out += "\tdelay=" + std::to_string(r.delayMs);
        out += '\n';
    }
    return out;
}

bool LoadRuleFile(std::string_view file, std::vector<ReplyRule>* rules, LoadError* error) {
    return LoadList(file, kRuleFileHeader, TakeRule, rules, error);
}

}  // namespace sendtools
