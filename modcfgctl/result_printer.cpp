// The result printer (see result_printer.h).
#include "modcfgctl/result_printer.h"

#include "modcfgctl/output.h"

namespace modcfgctl {

namespace {
constexpr char kMask[] = "********";
}

Cell Cell::Text(std::string utf8) {
    Cell c;
    c.kind_ = Kind::Text;
    c.line_ = EscapeLine(utf8);
    c.json_ = std::move(utf8);
    return c;
}

Cell Cell::Bytes(const TextCodec& codec, std::string_view bytes) {
    Cell c;
    c.kind_ = Kind::Text;
    std::string utf8;
    if (codec.Decode(bytes, &utf8)) {
        c.line_ = EscapeLine(utf8);
        c.json_ = std::move(utf8);
    } else {
        c.line_ = LineText(codec, bytes);
        c.json_ = c.line_;
        c.raw_ = HexDigits(bytes);
    }
    return c;
}

Cell Cell::Number(std::int64_t value) {
    Cell c;
    c.kind_ = Kind::Number;
    c.number_ = value;
    c.line_ = std::to_string(value);
    return c;
}

Cell Cell::Bool(bool value) {
    Cell c;
    c.kind_ = Kind::Bool;
    c.number_ = value ? 1 : 0;
    c.line_ = value ? "true" : "false";
    return c;
}

Cell Cell::Null() { return Cell(); }

Cell Cell::Masked(bool set) { return Text(set ? kMask : ""); }

void Cell::WriteJson(JsonWriter& w) const {
    switch (kind_) {
    case Kind::Text: w.String(json_); break;
    case Kind::Number: w.Number(number_); break;
    case Kind::Bool: w.Bool(number_ != 0); break;
    case Kind::Null: w.Null(); break;
    }
}

void ResultPrinter::Begin() {
    if (!json_) return;
    w_.Clear();
    w_.BeginObject();
}

void ResultPrinter::End() {
    if (json_) {
        w_.EndObject();
        out_ << w_.Text() << "\n";
        w_.Clear();
    }
    out_.flush();
}

void ResultPrinter::Member(std::string_view key, const Cell& value) {
    if (!json_) return;
    w_.Key(key);
    value.WriteJson(w_);
    if (!value.Raw().empty()) w_.Key(std::string(key) + "Raw").String(value.Raw());
}

void ResultPrinter::BeginObject(std::string_view key) {
    if (!json_) return;
    if (!key.empty()) w_.Key(key);
    w_.BeginObject();
}

void ResultPrinter::EndObject() {
    if (json_) w_.EndObject();
}

void ResultPrinter::BeginList(std::string_view key) {
    if (!json_) return;
    w_.Key(key);
    w_.BeginArray();
}

void ResultPrinter::Element(const Cell& value) {
    if (json_) value.WriteJson(w_);
}

void ResultPrinter::EndList() {
    if (json_) w_.EndArray();
}

void ResultPrinter::Line(std::string_view shown) {
    if (json_) return;
    out_ << shown << "\n";
}

void ResultPrinter::List(std::string_view key, const std::vector<Column>& columns,
                         const std::vector<std::vector<Cell>>& rows) {
    if (json_) {
        bool keyed = false;
        for (const Column& c : columns) keyed = keyed || c.key != nullptr;
        if (!keyed) return;
        BeginList(key);
        for (const auto& row : rows) {
            BeginObject();
            for (std::size_t c = 0; c < columns.size() && c < row.size(); ++c)
                if (columns[c].key != nullptr) Member(columns[c].key, row[c]);
            EndObject();
        }
        EndList();
        return;
    }
    std::vector<std::size_t> shown;
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].header != nullptr) shown.push_back(c);
    if (shown.empty()) return;
    std::vector<std::vector<std::string>> table(1);
    for (std::size_t c : shown) table[0].push_back(columns[c].header);
    for (const auto& row : rows) {
        table.emplace_back();
        for (std::size_t c : shown) table.back().push_back(c < row.size() ? row[c].Shown() : "");
    }
    out_ << FormatTable(table);
}

void ResultPrinter::Fields(std::string_view key, const FieldCells& fields) {
    if (json_) {
        BeginObject(key);
        for (const auto& [name, value] : fields) Member(name, value);
        EndObject();
        return;
    }
    for (const auto& [name, value] : fields) out_ << name << " = " << value.Shown() << "\n";
}

}  // namespace modcfgctl
