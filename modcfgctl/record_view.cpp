// A record's values as output cells (see record_view.h).
#include "modcfgctl/record_view.h"

#include <cstdio>

namespace modcfgctl {

using modcfg::DeviceConfig;

namespace {

// Unnamed bytes as "A5 5A".
std::string SpacedHex(const std::uint8_t* p, std::size_t n) {
    std::string out;
    char t[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(t, sizeof t, "%02X", p[i]);
        out += (i ? " " : "") + std::string(t);
    }
    return out;
}

}  // namespace

bool SecretSet(const DeviceConfig& record, const FieldInfo& field) {
    for (std::size_t i = 0; i < field.width; ++i)
        if (record[field.offset + i] != 0) return true;
    return false;
}

Cell RecordView::Shown(const DeviceConfig& record, const FieldInfo& field, bool showSecret) const {
    if (field.secret && !showSecret) return Cell::Masked(SecretSet(record, field));
    if (field.kind == FieldKind::Text)
        return Cell::Bytes(codec_, modcfg::BoundedFieldText(record.data() + field.offset, field.width));
    if (IsNumeric(field)) return Cell::Number(NumberOf(record, field));
    return Cell::Text(DecodeField(record, field, codec_));
}

Cell RecordView::Value(const DeviceConfig& record, const FieldInfo& field) const {
    return Shown(record, field, showSecrets_);
}

FieldCells RecordView::Fields(const DeviceConfig& record) const {
    FieldCells cells;
    for (const FieldInfo& f : AllFields()) cells.emplace_back(f.name, Value(record, f));
    return cells;
}

Cell RecordView::DifferenceValue(const DeviceConfig& record, const FieldDifference& d) const {
    if (d.field != nullptr) return Value(record, *d.field);
    return Cell::Text(SpacedHex(record.data() + d.first, d.last - d.first + 1));
}

Cell RecordView::ChangeValue(const DeviceConfig& record, const FieldDifference& d) const {
    if (d.field != nullptr && d.field->secret) return Shown(record, *d.field, false);
    return DifferenceValue(record, d);
}

std::string RecordView::ChangeLine(const FieldDifference& d, const DeviceConfig& from, const DeviceConfig& to) const {
    if (d.field != nullptr && d.field->secret) return d.name + ": changed";
    return d.name + ": " + ChangeValue(from, d).Shown() + " -> " + ChangeValue(to, d).Shown();
}

}  // namespace modcfgctl
