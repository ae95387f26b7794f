// The record's fields by name: the table of every named field of the 204-byte
// configuration record with its place, kind and range, its decoding to text
// and the parsing and range checks of a value given for it.
//
// Module-wide fields carry the record's own names; the fields of a port block
// are named "port1.<name>" for the block shown as "Port 1" (ports[1], record
// offset 139) and "port2.<name>" for ports[0] (offset 74). A value is checked
// whole before anything is written: a value that does not fit its field is
// refused, never cut or wrapped.
//
// Platform-free core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modcfg/record/device_config.h"
#include "modcfg/wire/config_packet.h"
#include "modcfgctl/text_codec.h"

namespace modcfgctl {

enum class FieldKind {
    Number8,   // one unsigned byte
    Number16,  // little-endian 16-bit
    Number32,  // little-endian 32-bit
    Flag,      // one byte: 0 off, other values on; written as 0 or 1
    Address,   // IPv4 address, first octet first
    Mac,       // hardware address, first octet first
    Text,      // code-page text ended by a zero byte inside the field
    NetMode,   // a NetMode value, by name or number
    Parity,    // a Parity value, by name or number
    StopBits,  // the stop-bits code
};

struct FieldInfo {
    std::string name;  // "deviceName", "port1.localPort"
    FieldKind kind;
    std::size_t offset;          // record offset
    std::size_t width;           // bytes in the record
    bool readOnly = false;       // identity bytes: shown, never written
    std::uint32_t minValue = 0;  // numbers: accepted range
    std::uint32_t maxValue = 0;
    std::size_t maxTextBytes = 0;    // texts: most bytes of text before the zero byte
    bool firstOctetNonZero = false;  // addresses the window's parameter check covers
    bool secret = false;             // the login password: never shown unless asked, never echoed in a message
};

// Every named field, in record order (module-wide fields, then "port1.",
// then "port2.").
const std::vector<FieldInfo>& AllFields();
// The field of that name, or nullptr.
const FieldInfo* FindField(std::string_view name);

// The field's value as text: numbers and flags in decimal, addresses dotted,
// MACs "02:5A:51:00:00:01", netMode and parity by name (the number when the
// byte names no value), texts decoded from the code page as one escaped line
// (LineText).
std::string DecodeField(const modcfg::DeviceConfig& record, const FieldInfo& field, const TextCodec& codec);

// The value of a numeric field (IsNumeric).
std::uint32_t NumberOf(const modcfg::DeviceConfig& record, const FieldInfo& field);

// Whether the field's value is a text (JSON quotes it) or a number.
bool IsNumeric(const FieldInfo& field);

// A parsed value, ready to be written into a record.
struct FieldValue {
    const FieldInfo* field = nullptr;
    std::vector<std::uint8_t> bytes;  // the field's bytes; texts: the text bytes without the zero
};

// Parses `text` (UTF-8) as a value for `field` and checks its range. On
// failure returns false and sets `error` to a message naming the field, the
// value and what is accepted.
bool ParseFieldValue(const FieldInfo& field, std::string_view text, const TextCodec& codec, FieldValue* out,
                     std::string* error);

// Parses "name=value" and the value; refuses unknown and read-only fields.
bool ParseAssignment(std::string_view assignment, const TextCodec& codec, FieldValue* out, std::string* error);

// Writes a parsed value into the record. Texts are written with their zero
// byte; the field's bytes after it keep their values (as the window does).
void ApplyValue(modcfg::DeviceConfig& record, const FieldValue& value);

// The window's parameter check: the first octets of ipAddress, subnetMask and
// gateway must be nonzero. Empty when the record passes, else the message.
std::string AddressCheckError(const modcfg::DeviceConfig& record);

// The fields (and unnamed bytes, as "byte N" or "bytes N-M") in which two
// records differ, in record order.
struct FieldDifference {
    std::string name;
    const FieldInfo* field = nullptr;  // nullptr for unnamed bytes
    std::size_t first = 0, last = 0;   // unnamed bytes: the range
};
std::vector<FieldDifference> DifferingFields(const modcfg::DeviceConfig& a, const modcfg::DeviceConfig& b);

// Strict parsers of the command line's value forms.
// Decimal digits only, no sign, no overflow, at most `max`.
bool ParseDecimal(std::string_view text, std::uint64_t max, std::uint64_t* out);
// Four decimal octets 0..255 separated by dots, nothing else.
bool ParseDottedAddress(std::string_view text, modcfg::Ipv4Bytes* out);
// "02:5A:51:00:00:01" or "02-5A-51-00-00-01": six pairs of hex digits, one
// kind of separator.
bool ParseMacAddress(std::string_view text, modcfg::MacBytes* out);

}  // namespace modcfgctl
