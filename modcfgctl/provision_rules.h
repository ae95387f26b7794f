// The rules of `provision` that need no network: the address pool and its
// checks, the name pattern, and the provisioning log (its lines and what a
// log says about the modules done before).
//
// The log is a CSV file, appended one line per module per outcome:
//   time,mac,address,name,result,detail
//   2025-03-04T09:12:45+01:00,02:5A:51:00:00:07,192.168.1.101,Line-001,ok,written and verified
// time is local ISO 8601 with the offset; address and name are what the
// module was given (empty when it failed before it got them); result is ok,
// already or failed. Texts are escaped as one line (EscapeLine) and quoted
// when they hold a comma or a quote. A first line equal to the header is
// skipped; a last line without its line end was cut by a power loss and is
// ignored.
//
// Platform-free core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "modcfg/record/device_config.h"
#include "modcfg/wire/config_packet.h"
#include "modcfgctl/platform.h"
#include "modcfgctl/text_codec.h"

namespace modcfgctl {

// IPv4 addresses as numbers, first octet highest.
std::uint32_t AddressValue(const std::uint8_t* four);
void StoreAddress(std::uint8_t* four, std::uint32_t address);
std::string AddressText(std::uint32_t address);

struct AddressPool {
    std::uint32_t first = 0, last = 0;
    std::uint64_t Size() const { return std::uint64_t{last} - first + 1; }
    bool Contains(std::uint32_t a) const { return a >= first && a <= last; }
};

// "FIRST-LAST", two dotted addresses; refuses a pool written backwards.
bool ParsePool(std::string_view text, AddressPool* pool, std::string* error);

// The pool must be a range of the template's subnet (a prefix mask): no
// address outside it, neither its network nor its broadcast address, not the
// template's gateway and not the adapter's own address. Empty when it
// passes, else why not.
std::string PoolCheckError(const AddressPool& pool, const modcfg::DeviceConfig& templ, std::uint32_t adapterAddress);

// The name pattern: text with {n} (the running number, {n:3} padded with
// spaces or {n:03} with zeros to that width) and {mac} (the last three bytes
// of the module's MAC in upper-case hex); {{ and }} stand for braces.
class NamePattern {
public:
    // False (error says why) for an unknown or unclosed placeholder, a width
    // over 20, or a control character.
    bool Parse(std::string_view pattern, std::string* error);
    // The name of module number n (UTF-8).
    std::string Format(std::uint64_t n, const modcfg::MacAddress& mac) const;
    // The most bytes a name takes in the code page for the numbers up to
    // maxNumber. False when the pattern's text cannot be written in the code
    // page.
    bool LongestName(const TextCodec& codec, std::uint64_t maxNumber, std::size_t* bytes, std::string* error) const;

private:
    struct Piece {
        enum class Kind { Text, Number, Mac } kind = Kind::Text;
        std::string text;
        unsigned width = 0;
        bool zeros = false;
    };
    std::vector<Piece> pieces_;
};

enum class ProvisionResult { Ok, Already, Failed };
const char* ResultName(ProvisionResult result);  // "ok", "already", "failed"

struct LogLine {
    std::string time;
    modcfg::MacAddress mac{};
    std::string address;  // dotted, or empty
    std::string name;     // as one line (shown form)
    ProvisionResult result = ProvisionResult::Failed;
    std::string detail;
};

extern const char kLogHeader[];

// "2025-03-04T09:12:45+01:00": ISO 8601, local, with the offset.
std::string IsoTime(const LocalTime& t);  // "time,mac,address,name,result,detail\n"

// One line of the log, with its line end.
std::string FormatLogLine(const LogLine& line);

// What a log holds about the modules of earlier runs.
struct ProvisionHistory {
    struct Assignment {
        std::uint32_t address = 0;
        std::string name;  // UTF-8
    };
    std::set<modcfg::MacAddress> done;                      // a line with ok or already
    std::map<std::uint32_t, modcfg::MacAddress> addresses;  // every address named, with its latest module
    std::map<modcfg::MacAddress, Assignment> assigned;      // modules not done: their latest address and name
    std::set<modcfg::MacAddress> numbered;                  // modules that were given a name and an address
    bool cutLine = false;                                   // the last line had no line end
    std::size_t lines = 0;                                  // module lines read
};

// Reads a whole log. False (error names the line) when a line is not one of
// the log's lines.
bool ParseLog(std::string_view text, ProvisionHistory* history, std::string* error);

// Adds one outcome to the history, as ParseLog would read its line.
void RecordOutcome(ProvisionHistory& history, const modcfg::MacAddress& mac, std::uint32_t address, bool hasAddress,
                   const std::string& nameUtf8, ProvisionResult result);

}  // namespace modcfgctl
