// The one JSON writer of the tool: a JSON text (RFC 8259) built value by
// value, with the commas, colons and quoting placed by the writer, so no
// command assembles JSON by hand.
//
// Every string written is valid UTF-8: a byte of the input that is not valid
// UTF-8 becomes U+FFFD. (Texts of a module that do not decode in the code
// page are shown with a hex form beside them by the result printer, so no
// byte of a record is lost to this.)
//
//   JsonWriter w;
//   w.BeginObject().Key("mac").String("02:5A:51:00:00:01").Key("ok").Bool(true).EndObject();
//   w.Text()  // {"mac": "02:5A:51:00:00:01", "ok": true}
//
// Platform-free core.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace modcfgctl {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of the open object.
    JsonWriter& Key(std::string_view name);
    JsonWriter& String(std::string_view utf8);
    JsonWriter& Number(std::int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    // The text written so far; complete once every object and array is ended.
    const std::string& Text() const { return out_; }
    bool Complete() const { return open_.empty() && !out_.empty(); }
    void Clear();

private:
    // Before a value: the comma after an earlier element of an array.
    void BeforeValue();

    std::string out_;
    std::vector<bool> open_;  // per open object or array: whether it holds an element yet
    bool afterKey_ = false;
};

// A JSON string literal of UTF-8 text, as JsonWriter writes it.
std::string JsonQuoted(std::string_view utf8);

}  // namespace modcfgctl
