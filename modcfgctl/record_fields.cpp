// The field table of the configuration record (see record_fields.h).
#include "modcfgctl/record_fields.h"

#include <cstdio>
#include <cstring>

#include "modcfgctl/output.h"

namespace modcfgctl {

using modcfg::DeviceConfig;
namespace RL = modcfg::RecordLayout;
namespace PL = modcfg::PortLayout;

namespace {

// Builds one table that maps each field name to its place, kind and limits in the configuration
// record, and uses it to read, check, write and compare record bytes. The table is built on first
// use and shared, so the FieldInfo pointers handed out stay valid. A change runs from
// ParseAssignment through FindField and ParseFieldValue into a FieldValue, which ApplyValue copies
// into a record without checking it again. In the other direction DecodeField turns bytes into
// text, and DifferingFields traces changed bytes back to the fields that own them.
const char* const kNetModeNames[] = {"TcpServer", "TcpClient", "UdpServer", "UdpClient"};
// The position in each array is the byte stored in the record: "Odd" is 0 and "None" is 4.
// DecodeField and ParseFieldValue carry the lengths 4 and 5 as literals, so a new name means
// changing those as well as the maximum in Make.
const char* const kParityNames[] = {"Odd", "Even", "Mark", "Space", "None"};

FieldInfo Make(std::string name, FieldKind kind, std::size_t offset, std::size_t width) {
    FieldInfo f{std::move(name), kind, offset, width};
    switch (kind) {
    case FieldKind::Number8: f.maxValue = 0xFF; break;
    case FieldKind::Number16: f.maxValue = 0xFFFF; break;
    case FieldKind::Number32: f.maxValue = 0xFFFFFFFFu; break;
    case FieldKind::Flag: f.maxValue = 1; break;
    case FieldKind::NetMode: f.maxValue = 3; break;
    case FieldKind::Parity: f.maxValue = 4; break;
    case FieldKind::StopBits: f.maxValue = 2; break;
    default: break;
    }
    return f;
}

// The mark is enforced in ParseAssignment, not in ParseFieldValue or ApplyValue, so code that
// calls those two directly has to respect it itself.
FieldInfo ReadOnly(std::string name, std::size_t offset) {
    FieldInfo f = Make(std::move(name), FieldKind::Number8, offset, 1);
    f.readOnly = true;
    return f;
}

// maxBytes counts the text without its ending zero. It must be smaller than width, because
// ApplyValue writes one byte more than the text: a 20-byte deviceName takes 21 bytes.
FieldInfo TextField(std::string name, std::size_t offset, std::size_t width, std::size_t maxBytes) {
    FieldInfo f = Make(std::move(name), FieldKind::Text, offset, width);
    f.maxTextBytes = maxBytes;
    return f;
}

FieldInfo CheckedAddress(std::string name, std::size_t offset) {
    FieldInfo f = Make(std::move(name), FieldKind::Address, offset, 4);
    f.firstOctetNonZero = true;
    return f;
}

void AddPort(std::vector<FieldInfo>& t, const std::string& prefix, std::size_t base) {
    t.push_back(Make(prefix + "portEnabled", FieldKind::Flag, base + PL::kPortEnabled, 1));
    t.push_back(Make(prefix + "netMode", FieldKind::NetMode, base + PL::kNetMode, 1));
    t.push_back(Make(prefix + "randomLocalPort", FieldKind::Flag, base + PL::kRandomLocalPort, 1));
    t.push_back(Make(prefix + "localPort", FieldKind::Number16, base + PL::kLocalPort, 2));
    t.push_back(Make(prefix + "destIp", FieldKind::Address, base + PL::kDestIp, 4));
    t.push_back(Make(prefix + "destPort", FieldKind::Number16, base + PL::kDestPort, 2));
    t.push_back(Make(prefix + "baudRate", FieldKind::Number32, base + PL::kBaudRate, 4));
    FieldInfo dataBits = Make(prefix + "dataBits", FieldKind::Number8, base + PL::kDataBits, 1);
    dataBits.minValue = 5;
    dataBits.maxValue = 8;
    t.push_back(dataBits);
    t.push_back(Make(prefix + "stopBits", FieldKind::StopBits, base + PL::kStopBits, 1));
    t.push_back(Make(prefix + "parity", FieldKind::Parity, base + PL::kParity, 1));
    t.push_back(Make(prefix + "closeOnLinkLoss", FieldKind::Flag, base + PL::kCloseOnLinkLoss, 1));
    FieldInfo packLength = Make(prefix + "packLength", FieldKind::Number32, base + PL::kPackLength, 4);
    // The field is four bytes wide, so 513 would fit its bytes, but the range check in
    // ParseFieldValue refuses it.
    packLength.maxValue = 512;
    t.push_back(packLength);
    t.push_back(Make(prefix + "packTimeout", FieldKind::Number32, base + PL::kPackTimeout, 4));
    t.push_back(Make(prefix + "retryCount", FieldKind::Number8, base + PL::kRetryCount, 1));
    t.push_back(Make(prefix + "clearOnConnect", FieldKind::Flag, base + PL::kClearOnConnect, 1));
    t.push_back(Make(prefix + "useDomain", FieldKind::Flag, base + PL::kUseDomain, 1));
    t.push_back(TextField(prefix + "domainName", base + PL::kDomainName, PL::kDomainNameWidth, 33));
}

std::vector<FieldInfo> BuildTable() {
    std::vector<FieldInfo> t;
    t.push_back(ReadOnly("deviceType", RL::kDeviceType));
    t.push_back(ReadOnly("deviceSubtype", RL::kDeviceSubtype));
    t.push_back(ReadOnly("serialNumber", RL::kSerialNumber));
    t.push_back(ReadOnly("hardwareVersion", RL::kHardwareVersion));
    t.push_back(ReadOnly("softwareVersion", RL::kSoftwareVersion));
    t.push_back(TextField("deviceName", RL::kDeviceName, RL::kDeviceNameWidth, 20));
    t.push_back(Make("mac", FieldKind::Mac, RL::kMac, 6));
    t.push_back(CheckedAddress("ipAddress", RL::kIpAddress));
    t.push_back(CheckedAddress("gateway", RL::kGateway));
    t.push_back(CheckedAddress("subnetMask", RL::kSubnetMask));
    t.push_back(Make("dhcpEnabled", FieldKind::Flag, RL::kDhcpEnabled, 1));
    t.push_back(TextField("userName", RL::kUserName, RL::kUserNameWidth, 7));
    t.push_back(Make("passwordEnabled", FieldKind::Flag, RL::kPasswordEnabled, 1));
    FieldInfo password = TextField("password", RL::kPassword, RL::kPasswordWidth, 7);
    password.secret = true;
    t.push_back(password);
    t.push_back(Make("serialNegotiation", FieldKind::Flag, RL::kSerialNegotiation, 1));
    // "Port 1" is ports[1], the second block of the record.
    AddPort(t, "port1.", RL::kPorts + RL::kPortSize);
    AddPort(t, "port2.", RL::kPorts);
    return t;
}

std::uint32_t LoadNumber(const std::uint8_t* p, std::size_t width) {
    if (width == 1) return p[0];
    if (width == 2) return modcfg::LoadLe16(p);
    return modcfg::LoadLe32(p);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The value as a message shows it: quoted, or not at all for a secret.
std::string ValueOf(const FieldInfo& field, std::string_view text) {
    return field.secret ? std::string("the value given") : Quoted(text);
}

// A value given by name from a table or as its number.
bool ParseNamed(const FieldInfo& field, std::string_view text, const char* const* names, std::size_t count,
                std::uint8_t* out, std::string* error) {
    for (std::size_t i = 0; i < count; ++i) {
        if (EqualsIgnoringCase(text, names[i])) {
            *out = static_cast<std::uint8_t>(i);
            return true;
        }
    }
    std::uint64_t n = 0;
    if (ParseDecimal(text, count - 1, &n)) {
        *out = static_cast<std::uint8_t>(n);
        return true;
    }
    std::string accepted;
    for (std::size_t i = 0; i < count; ++i) accepted += std::string(i ? ", " : "") + names[i];
    *error = field.name + ": " + ValueOf(field, text) + " is not one of " + accepted + " (or 0 to " +
             std::to_string(count - 1) + ")";
    return false;
}

}  // namespace

const std::vector<FieldInfo>& AllFields() {
    static const std::vector<FieldInfo> table = BuildTable();
    return table;
}

const FieldInfo* FindField(std::string_view name) {
    for (const FieldInfo& f : AllFields())
        if (f.name == name) return &f;
    return nullptr;
}

// True for the kinds that DecodeField prints as plain decimal digits, which JSON can carry without
// quotes. NetMode and Parity can decode to a name and stay out. Both switches have to agree when a
// kind is added.
bool IsNumeric(const FieldInfo& field) {
    switch (field.kind) {
    case FieldKind::Number8:
    case FieldKind::Number16:
    case FieldKind::Number32:
    case FieldKind::Flag:
    case FieldKind::StopBits: return true;
    default: return false;
    }
}

std::uint32_t NumberOf(const DeviceConfig& record, const FieldInfo& field) {
    return LoadNumber(record.data() + field.offset, field.width);
}

std::string DecodeField(const DeviceConfig& record, const FieldInfo& f, const TextCodec& codec) {
    const std::uint8_t* p = record.data() + f.offset;
    switch (f.kind) {
    case FieldKind::Number8:
    case FieldKind::Number16:
    case FieldKind::Number32:
    case FieldKind::Flag:
    case FieldKind::StopBits: return std::to_string(LoadNumber(p, f.width));
    case FieldKind::Address: return modcfg::FormatIpv4(p);
    case FieldKind::Mac: {
        modcfg::MacAddress mac{};
        std::memcpy(mac.data(), p, mac.size());
        return modcfg::FormatMac(mac);
    }
    case FieldKind::Text: return LineText(codec, modcfg::BoundedFieldText(p, f.width));
    case FieldKind::NetMode: return p[0] < 4 ? kNetModeNames[p[0]] : std::to_string(p[0]);
    case FieldKind::Parity: return p[0] < 5 ? kParityNames[p[0]] : std::to_string(p[0]);
    }
    return {};
}

// Tests each step before taking it, so the arithmetic cannot wrap even for the largest max.
// Leading zeros are accepted and count toward the 20 characters. out is written only on success.
bool ParseDecimal(std::string_view text, std::uint64_t max, std::uint64_t* out) {
    if (text.empty() || text.size() > 20) return false;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // With max 255 and "256", n is 25 at the last digit and (255 - 6) / 10 is 24, so the text
        // is refused. For "255" the limit is (255 - 5) / 10 = 25 and the digit is taken. Testing
        // digit > max first keeps max - digit from wrapping below zero.
        if (digit > max || n > (max - digit) / 10) return false;  // n * 10 + digit would pass max
        n = n * 10 + digit;
    }
    *out = n;
    return true;
}

// Cuts at the first three dots and takes the rest as the last octet, so a fifth part leaves a dot
// there and ParseDecimal refuses it. Empty octets fail too, and "010" is read as decimal 10.
bool ParseDottedAddress(std::string_view text, modcfg::Ipv4Bytes* out) {
    modcfg::Ipv4Bytes a{};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = i < 3 ? text.find('.', pos) : text.size();
        if (dot == std::string_view::npos) return false;
        const std::string_view part = text.substr(pos, dot - pos);
        std::uint64_t n = 0;
        if (part.size() > 3 || !ParseDecimal(part, 255, &n)) return false;
        a[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n);
        pos = dot + 1;
    }
    *out = a;
    return true;
}

// The exact length keeps the indexes below in range: pair i starts at 3 * i, so the last pair sits
// at 15 and 16 and has no separator after it. The third character chooses the separator that the
// other four must repeat.
bool ParseMacAddress(std::string_view text, modcfg::MacBytes* out) {
    if (text.size() != 17) return false;
    const char sep = text[2];
    if (sep != ':' && sep != '-') return false;
    modcfg::MacBytes mac{};
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < 6; ++i) {
        const int hi = hex(text[3 * i]), lo = hex(text[3 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        if (i < 5 && text[3 * i + 2] != sep) return false;
        mac[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    *out = mac;
    return true;
}

bool ParseFieldValue(const FieldInfo& f, std::string_view text, const TextCodec& codec, FieldValue* out,
                     std::string* error) {
    FieldValue v;
    v.field = &f;
    switch (f.kind) {
    case FieldKind::Number8:
    case FieldKind::Number16:
    case FieldKind::Number32: {
        std::uint64_t n = 0;
        if (!ParseDecimal(text, 0xFFFFFFFFFFull, &n) || n < f.minValue || n > f.maxValue) {
            *error = f.name + ": " + ValueOf(f, text) + " is not a decimal number from " + std::to_string(f.minValue) +
                     " to " + std::to_string(f.maxValue);
            return false;
        }
        for (std::size_t i = 0; i < f.width; ++i) v.bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        break;
    }
    case FieldKind::Flag: {
        std::uint8_t b;
        if (text == "1" || EqualsIgnoringCase(text, "on"))
            b = 1;
        else if (text == "0" || EqualsIgnoringCase(text, "off"))
            b = 0;
        else {
            *error = f.name + ": " + ValueOf(f, text) + " is not a flag (0, 1, on or off)";
            return false;
        }
        v.bytes.push_back(b);
        break;
    }
    case FieldKind::StopBits: {
        std::uint64_t n = 0;
        if (!ParseDecimal(text, f.maxValue, &n)) {
            *error = f.name + ": " + ValueOf(f, text) + " is not a stop-bits code (0, 1 or 2)";
            return false;
        }
        v.bytes.push_back(static_cast<std::uint8_t>(n));
        break;
    }
    case FieldKind::NetMode:
    case FieldKind::Parity: {
        std::uint8_t b = 0;
        const bool mode = f.kind == FieldKind::NetMode;
        if (!ParseNamed(f, text, mode ? kNetModeNames : kParityNames, mode ? 4 : 5, &b, error)) return false;
        v.bytes.push_back(b);
        break;
    }
    case FieldKind::Address: {
        modcfg::Ipv4Bytes a{};
        if (!ParseDottedAddress(text, &a)) {
            *error = f.name + ": " + ValueOf(f, text) + " is not a dotted IPv4 address";
            return false;
        }
        if (f.firstOctetNonZero && a[0] == 0) {
            *error = f.name + ": " + ValueOf(f, text) + " is refused: the first octet of " + f.name + " must not be 0";
            return false;
        }
        v.bytes.assign(a.begin(), a.end());
        break;
    }
    case FieldKind::Mac: {
        modcfg::MacBytes m{};
        if (!ParseMacAddress(text, &m)) {
            *error = f.name + ": " + ValueOf(f, text) + " is not a MAC address like 02:5A:51:00:00:01";
            return false;
        }
        v.bytes.assign(m.begin(), m.end());
        break;
    }
    case FieldKind::Text: {
        std::string bytes;
        if (!codec.Encode(text, &bytes)) {
            *error = f.name + ": " + ValueOf(f, text) + " cannot be written in code page " +
                     std::to_string(codec.CodePage());
            return false;
        }
        if (bytes.find('\0') != std::string::npos) {
            *error = f.name + ": the text holds a zero byte";
            return false;
        }
        if (bytes.size() > f.maxTextBytes) {
            *error = f.name + ": " + ValueOf(f, text) + " is " + std::to_string(bytes.size()) + " bytes in code page " +
                     std::to_string(codec.CodePage()) + ", more than the " + std::to_string(f.maxTextBytes) +
                     " the field holds";
            return false;
        }
        v.bytes.assign(bytes.begin(), bytes.end());
        break;
    }
    }
    *out = std::move(v);
    return true;
}

// Splits at the first '=', so a value may contain more of them: "userName=a=b" gives the value
// a=b. An empty value is passed on, and the kinds other than Text refuse it.
bool ParseAssignment(std::string_view assignment, const TextCodec& codec, FieldValue* out, std::string* error) {
    const std::size_t eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        *error = Quoted(assignment) + " is not FIELD=VALUE";
        return false;
    }
    const std::string_view name = assignment.substr(0, eq);
    const FieldInfo* f = FindField(name);
    if (f == nullptr) {
        *error = "unknown field " + Quoted(name) + " (modcfgctl fields lists them)";
        return false;
    }
    if (f->readOnly) {
        *error = f->name + " is read only";
        return false;
    }
    return ParseFieldValue(*f, assignment.substr(eq + 1), codec, out, error);
}

// The value must come from a successful parse: a default FieldValue has a null field, and the
// number of bytes is not compared with the field here.
void ApplyValue(DeviceConfig& record, const FieldValue& value) {
    const FieldInfo& f = *value.field;
    std::uint8_t* p = record.data() + f.offset;
    if (f.kind == FieldKind::Text) {
        // The text and its zero byte; the checks made sure both fit the field.
        std::memcpy(p, value.bytes.data(), value.bytes.size());
        p[value.bytes.size()] = 0;
        return;
    }
    std::memcpy(p, value.bytes.data(), f.width);
}

// AddressesValid decides, and the loop only collects the names for the message. The byte at each
// offset is the first octet. The three names must stay in the table, since FindField's result is
// used directly.
std::string AddressCheckError(const DeviceConfig& record) {
    if (modcfg::AddressesValid(record)) return {};
    std::string bad;
    for (const char* name : {"ipAddress", "subnetMask", "gateway"}) {
        const FieldInfo* f = FindField(name);
        if (record[f->offset] == 0)
            bad += std::string(bad.empty() ? "" : ", ") + name + " " + modcfg::FormatIpv4(record.data() + f->offset);
    }
    return "the record to write is refused by the parameter check (first octet 0 in " + bad + ")";
}

// A field is listed when any byte in its width differs. That includes bytes after a text's ending
// zero, so a text field can be listed although both sides show the same text.
std::vector<FieldDifference> DifferingFields(const DeviceConfig& a, const DeviceConfig& b) {
    // Which field, if any, owns each byte.
    std::vector<const FieldInfo*> owner(DeviceConfig::kSize, nullptr);
    for (const FieldInfo& f : AllFields())
        for (std::size_t i = 0; i < f.width; ++i) owner[f.offset + i] = &f;
    std::vector<FieldDifference> out;
    for (std::size_t i = 0; i < DeviceConfig::kSize; ++i) {
        if (a[i] == b[i]) continue;
        const FieldInfo* f = owner[i];
        if (f != nullptr) {
            if (out.empty() || out.back().field != f) out.push_back({f->name, f, f->offset, f->offset + f->width - 1});
            continue;
        }
        // Neighbouring unnamed bytes join one range, and an equal byte between them starts a new
        // one. If unnamed bytes 70, 71 and 73 differed, the result would be "bytes 70-71" and
        // "byte 73".
        if (!out.empty() && out.back().field == nullptr && out.back().last + 1 == i) {
            out.back().last = i;
        } else {
            out.push_back({{}, nullptr, i, i});
        }
    }
    for (FieldDifference& d : out) {
        if (d.field != nullptr) continue;
        d.name = d.first == d.last ? "byte " + std::to_string(d.first)
                                   : "bytes " + std::to_string(d.first) + "-" + std::to_string(d.last);
    }
    return out;
}

}  // namespace modcfgctl
