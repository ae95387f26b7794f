// How a record's values show in the output: each named field as a Cell
// (numbers as numbers, texts as the module's code-page bytes, the rest as
// DecodeField words), unnamed bytes in hex, and the login password masked.
//
// The password is a secret: it shows as "********" when its bytes are not all
// zero and empty when they are, unless the invocation asked for secrets
// (--show-secrets). Change lists (what a set would write) never show it,
// whatever was asked: they say that it changes and nothing else.
//
// Platform-free core.
#pragma once

#include <string>

#include "modcfg/record/device_config.h"
#include "modcfgctl/record_fields.h"
#include "modcfgctl/result_printer.h"
#include "modcfgctl/text_codec.h"

namespace modcfgctl {

// True when the secret field holds a value (its bytes are not all zero).
bool SecretSet(const modcfg::DeviceConfig& record, const FieldInfo& field);

class RecordView {
public:
    RecordView(const TextCodec& codec, bool showSecrets) : codec_(codec), showSecrets_(showSecrets) {}

    Cell Value(const modcfg::DeviceConfig& record, const FieldInfo& field) const;
    // Every named field, in record order.
    FieldCells Fields(const modcfg::DeviceConfig& record) const;
    // One side of a difference: the field's value, or the unnamed bytes in hex.
    Cell DifferenceValue(const modcfg::DeviceConfig& record, const FieldDifference& d) const;
    // One side of a change list entry: as DifferenceValue, a secret masked always.
    Cell ChangeValue(const modcfg::DeviceConfig& record, const FieldDifference& d) const;
    // The text line of a change: "name: from -> to", or "name: changed" for a secret.
    std::string ChangeLine(const FieldDifference& d, const modcfg::DeviceConfig& from,
                           const modcfg::DeviceConfig& to) const;

private:
    Cell Shown(const modcfg::DeviceConfig& record, const FieldInfo& field, bool showSecret) const;

    const TextCodec& codec_;
    bool showSecrets_;
};

}  // namespace modcfgctl
