// The JSON writer (see json_writer.h).
#include "modcfgctl/json_writer.h"

#include "modcfgctl/output.h"

namespace modcfgctl {

std::string JsonQuoted(std::string_view s) { return "\"" + Escaped(s, EscapeForm::Json) + "\""; }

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
