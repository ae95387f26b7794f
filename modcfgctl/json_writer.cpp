// The JSON writer (see json_writer.h).
#include "modcfgctl/json_writer.h"

#include <cstdio>

#include "modcfgctl/output.h"

namespace modcfgctl {

std::string JsonQuoted(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t n = NextUtf8(s, i, &cp);
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is no UTF-8
            ++i;
            continue;
        }
        switch (cp) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (cp < 0x20 || cp == 0x7F || cp == 0x2028 || cp == 0x2029) {
                char e[8];
                std::snprintf(e, sizeof e, "\\u%04X", static_cast<unsigned>(cp));
                out += e;
            } else {
                out.append(s.substr(i, n));
            }
        }
        i += n;
    }
    out.push_back('"');
    return out;
}

void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!open_.empty()) {
        if (open_.back()) out_ += ", ";
        open_.back() = true;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    out_.push_back('{');
    open_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    out_.push_back('}');
    open_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    out_.push_back('[');
    open_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    out_.push_back(']');
    open_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    BeforeValue();
    out_ += JsonQuoted(name);
    out_ += ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
    BeforeValue();
    out_ += JsonQuoted(utf8);
    return *this;
}

JsonWriter& JsonWriter::Number(std::int64_t value) {
    BeforeValue();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

void JsonWriter::Clear() {
    out_.clear();
    open_.clear();
    afterKey_ = false;
}

}  // namespace modcfgctl
