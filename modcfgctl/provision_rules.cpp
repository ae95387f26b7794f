// Pool, name pattern and log of `provision` (see provision_rules.h).
#include "modcfgctl/provision_rules.h"

#include <cstdio>

#include "modcfgctl/output.h"
#include "modcfgctl/plan_csv.h"
#include "modcfgctl/record_fields.h"

namespace modcfgctl {

namespace RL = modcfg::RecordLayout;

const char kLogHeader[] = "time,mac,address,name,result,detail\n";

std::uint32_t AddressValue(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void StoreAddress(std::uint8_t* p, std::uint32_t a) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(a >> (24 - 8 * i));
}

std::string AddressText(std::uint32_t a) {
    std::uint8_t b[4];
    StoreAddress(b, a);
    return modcfg::FormatIpv4(b);
}

bool ParsePool(std::string_view text, AddressPool* pool, std::string* error) {
    const std::size_t dash = text.find('-');
    modcfg::Ipv4Bytes a{}, b{};
    if (dash == std::string_view::npos || !ParseDottedAddress(text.substr(0, dash), &a) ||
        !ParseDottedAddress(text.substr(dash + 1), &b)) {
        *error = "--ip-pool: '" + std::string(text) + "' is not FIRST-LAST, two dotted IPv4 addresses";
        return false;
    }
    AddressPool p{AddressValue(a.data()), AddressValue(b.data())};
    if (p.first > p.last) {
        *error = "--ip-pool: " + std::string(text) + " is written backwards (its last address comes before its first)";
        return false;
    }
    *pool = p;
    return true;
}

std::string PoolCheckError(const AddressPool& pool, const modcfg::DeviceConfig& templ, std::uint32_t adapterAddress) {
    const std::uint32_t mask = AddressValue(templ.data() + RL::kSubnetMask);
    const std::string range = AddressText(pool.first) + "-" + AddressText(pool.last);
    if ((~mask & (~mask + 1)) != 0) return "the template's subnet mask " + AddressText(mask) + " is not a prefix mask";
    if ((pool.first & mask) != (pool.last & mask))
        return "the pool " + range + " is not a range of one subnet (the template's mask is " + AddressText(mask) + ")";
    const std::uint32_t hostBits = ~mask;
    if (hostBits > 1) {
        const std::uint32_t net = pool.first & mask;
        if (pool.Contains(net)) return "the pool " + range + " holds the subnet's network address " + AddressText(net);
        if (pool.Contains(net | hostBits))
            return "the pool " + range + " holds the subnet's broadcast address " + AddressText(net | hostBits);
    }
    const std::uint32_t gateway = AddressValue(templ.data() + RL::kGateway);
    if (pool.Contains(gateway)) return "the pool " + range + " holds the template's gateway " + AddressText(gateway);
    if (pool.Contains(adapterAddress))
        return "the pool " + range + " holds the adapter's own address " + AddressText(adapterAddress);
    return {};
}

bool NamePattern::Parse(std::string_view p, std::string* error) {
    pieces_.clear();
    auto text = [&](char c) {
        if (pieces_.empty() || pieces_.back().kind != Piece::Kind::Text) pieces_.push_back({});
        pieces_.back().text.push_back(c);
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            *error = "--name: the pattern holds a control character";
            return false;
        }
        if (c == '}') {
            if (i + 1 < p.size() && p[i + 1] == '}') {
                text('}');
                ++i;
                continue;
            }
            *error = "--name: a '}' without its '{' (write }} for a brace)";
            return false;
        }
        if (c != '{') {
            text(c);
            continue;
        }
        if (i + 1 < p.size() && p[i + 1] == '{') {
            text('{');
            ++i;
            continue;
        }
        const std::size_t close = p.find('}', i);
        if (close == std::string_view::npos) {
            *error = "--name: a '{' without its '}'";
            return false;
        }
        const std::string_view inner = p.substr(i + 1, close - i - 1);
        Piece piece;
        if (inner == "mac") {
            piece.kind = Piece::Kind::Mac;
        } else if (inner == "n") {
            piece.kind = Piece::Kind::Number;
        } else if (inner.substr(0, 2) == "n:" && inner.size() > 2) {
            piece.kind = Piece::Kind::Number;
            std::string_view width = inner.substr(2);
            if (width[0] == '0' && width.size() > 1) {
                piece.zeros = true;
                width.remove_prefix(1);
            }
            std::uint64_t w = 0;
            if (!ParseDecimal(width, 20, &w) || w == 0) {
                *error = "--name: '{" + std::string(inner) + "}' needs a width from 1 to 20, as in {n:03}";
                return false;
            }
            piece.width = static_cast<unsigned>(w);
        } else {
            *error =
                "--name: unknown placeholder '{" + std::string(inner) + "}' (the pattern knows {n}, {n:03} and {mac})";
            return false;
        }
        pieces_.push_back(piece);
        i = close;
    }
    return true;
}

std::string NamePattern::Format(std::uint64_t n, const modcfg::MacAddress& mac) const {
    std::string out;
    for (const Piece& piece : pieces_) {
        switch (piece.kind) {
        case Piece::Kind::Text: out += piece.text; break;
        case Piece::Kind::Mac: {
            char t[8];
            std::snprintf(t, sizeof t, "%02X%02X%02X", mac[3], mac[4], mac[5]);
            out += t;
            break;
        }
        case Piece::Kind::Number: {
            const std::string digits = std::to_string(n);
            if (digits.size() < piece.width) out += std::string(piece.width - digits.size(), piece.zeros ? '0' : ' ');
            out += digits;
            break;
        }
        }
    }
    return out;
}

bool NamePattern::LongestName(const TextCodec& codec, std::uint64_t maxNumber, std::size_t* bytes,
                              std::string* error) const {
    std::size_t total = 0;
    for (const Piece& piece : pieces_) {
        switch (piece.kind) {
        case Piece::Kind::Text: {
            std::string encoded;
            if (!codec.Encode(piece.text, &encoded)) {
                *error =
                    "--name: '" + piece.text + "' cannot be written in code page " + std::to_string(codec.CodePage());
                return false;
            }
            total += encoded.size();
            break;
        }
        case Piece::Kind::Mac: total += 6; break;
        case Piece::Kind::Number: {
            const std::size_t digits = std::to_string(maxNumber).size();
            total += digits > piece.width ? digits : piece.width;
            break;
        }
        }
    }
    *bytes = total;
    return true;
}

const char* ResultName(ProvisionResult result) {
    switch (result) {
    case ProvisionResult::Ok: return "ok";
    case ProvisionResult::Already: return "already";
    case ProvisionResult::Failed: return "failed";
    }
    return "failed";
}

std::string IsoTime(const LocalTime& t) {
    char text[40];
    const int offset = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

namespace {

std::string CsvCell(const std::string& shown) {
    if (shown.find_first_of(",\"") == std::string::npos) return shown;
    std::string out = "\"";
    for (char c : shown) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

bool ResultOf(const std::string& text, ProvisionResult* result) {
    for (ProvisionResult r : {ProvisionResult::Ok, ProvisionResult::Already, ProvisionResult::Failed}) {
        if (text == ResultName(r)) {
            *result = r;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string FormatLogLine(const LogLine& l) {
    return CsvCell(EscapeLine(l.time)) + "," + modcfg::FormatMac(l.mac) + "," + CsvCell(EscapeLine(l.address)) + "," +
           CsvCell(l.name) + "," + ResultName(l.result) + "," + CsvCell(EscapeLine(l.detail)) + "\n";
}

void RecordOutcome(ProvisionHistory& h, const modcfg::MacAddress& mac, std::uint32_t address, bool hasAddress,
                   const std::string& nameUtf8, ProvisionResult result) {
    if (hasAddress) h.addresses[address] = mac;
    if (result == ProvisionResult::Failed) {
        if (hasAddress && !h.done.count(mac)) h.assigned[mac] = {address, nameUtf8};
    } else {
        h.done.insert(mac);
        h.assigned.erase(mac);
    }
    if (hasAddress && result != ProvisionResult::Already) h.numbered.insert(mac);
}

bool ParseLog(std::string_view text, ProvisionHistory* history, std::string* error) {
    ProvisionHistory h;
    if (!text.empty() && text.back() != '\n') {
        // A line cut by a power loss: the module it was about was in flight.
        const std::size_t end = text.rfind('\n');
        text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
        h.cutLine = true;
    }
    std::vector<CsvRow> rows;
    if (!SplitCsv(text, &rows, error)) return false;
    const std::string header(kLogHeader, sizeof kLogHeader - 2);  // without its line end
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        const std::string where = "line " + std::to_string(row.line) + ": ";
        if (r == 0 && row.cells.size() == 6) {
            std::string joined;
            for (const std::string& c : row.cells) joined += (joined.empty() ? "" : ",") + c;
            if (joined == header) continue;
        }
        if (row.cells.size() != 6) {
            *error = where + std::to_string(row.cells.size()) + " cells, a log line has 6 (" + header + ")";
            return false;
        }
        modcfg::MacBytes mac{};
        if (!ParseMacAddress(row.cells[1], &mac)) {
            *error = where + "'" + row.cells[1] + "' is not a MAC address";
            return false;
        }
        modcfg::Ipv4Bytes ip{};
        const bool hasAddress = !row.cells[2].empty();
        if (hasAddress && !ParseDottedAddress(row.cells[2], &ip)) {
            *error = where + "'" + row.cells[2] + "' is not a dotted IPv4 address";
            return false;
        }
        ProvisionResult result;
        if (!ResultOf(row.cells[4], &result)) {
            *error = where + "'" + row.cells[4] + "' is not a result (ok, already or failed)";
            return false;
        }
        std::string name;
        if (!UnescapeLine(row.cells[3], &name)) {
            *error = where + "the name '" + row.cells[3] + "' holds a backslash that starts no escape";
            return false;
        }
        RecordOutcome(h, mac, AddressValue(ip.data()), hasAddress, name, result);
        ++h.lines;
    }
    *history = std::move(h);
    return true;
}

}  // namespace modcfgctl
