// The one result printer of the tool: every command hands its result to it,
// as values (Cell) in members, lists and field lines, and it writes them in
// the form the invocation asked for: text lines and tables, or with --json
// one JSON object per result on one line.
//
// The text form keeps one value on one line (EscapeLine); the JSON form is
// always valid UTF-8, and a module's text that does not decode in the code
// page is written escaped with its bytes in hex beside it, under the key
// followed by "Raw" ("deviceName": "AB\\x81", "deviceNameRaw": "414281").
//
// Platform-free core.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modcfgctl/json_writer.h"
#include "modcfgctl/text_codec.h"

namespace modcfgctl {

// One value of a result, with the form it takes in a text line and in JSON.
class Cell {
public:
    // The tool's own words, addresses, MACs, file names (UTF-8).
    static Cell Text(std::string utf8);
    // Code-page bytes of a module: a name, a domain.
    static Cell Bytes(const TextCodec& codec, std::string_view bytes);
    static Cell Number(std::int64_t value);
    static Cell Bool(bool value);
    // null in JSON, empty in text.
    static Cell Null();
    // A secret: "********" when it is set, empty when not.
    static Cell Masked(bool set);

    // The text form, escaped.
    const std::string& Shown() const { return line_; }
    // The hex of the bytes when they do not decode, else empty.
    const std::string& Raw() const { return raw_; }
    void WriteJson(JsonWriter& w) const;

private:
    enum class Kind { Text, Number, Bool, Null };
    Kind kind_ = Kind::Null;
    std::string json_;         // Text: the string
    std::int64_t number_ = 0;  // Number; Bool: 0 or 1
    std::string line_;
    std::string raw_;
};

struct Column {
    const char* header;  // heading of the text table; nullptr: JSON only
    const char* key;     // member of each JSON object; nullptr: text only
};

using FieldCells = std::vector<std::pair<std::string, Cell>>;

class ResultPrinter {
public:
    ResultPrinter(std::ostream& out, bool json) : out_(out), json_(json) {}
    bool Json() const { return json_; }

    // One result: in JSON one object, written on one line by End. Text lines
    // are written as they come; End flushes.
    void Begin();
    void End();

    // ---- JSON only
    void Member(std::string_view key, const Cell& value);
    // A nested object: under `key` in an object, or the next element of a list
    // when key is empty.
    void BeginObject(std::string_view key = {});
    void EndObject();
    void BeginList(std::string_view key);
    // The next element of the open list.
    void Element(const Cell& value);
    void EndList();

    // ---- text only
    // A line of the tool's words and of values already in their shown form.
    void Line(std::string_view shown);

    // ---- both forms
    // Rows as a table under its headings, or as a JSON list of objects.
    void List(std::string_view key, const std::vector<Column>& columns, const std::vector<std::vector<Cell>>& rows);
    // "name = value" lines, or a JSON object of the fields.
    void Fields(std::string_view key, const FieldCells& fields);

private:
    std::ostream& out_;
    bool json_;
    JsonWriter w_;
};

}  // namespace modcfgctl
