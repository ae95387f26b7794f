// The files of the send tools: a command list (.lbcmd) and a set of reply
// rules (.lbrule), UTF-8 text that a person can read and edit.
//
//   linkbench-commands 1
//   send<TAB>NAME<TAB>text|hex<TAB>DATA<TAB>newline=0|1<TAB>checksum=NAME<TAB>pause=MS
//   wait<TAB>NAME<TAB>text|hex<TAB>PATTERN<TAB>timeout=MS
//
//   linkbench-rules 1
//   rule<TAB>on|off<TAB>serial|network<TAB>every|once<TAB>text|hex<TAB>PATTERN<TAB>text|hex<TAB>REPLY<TAB>
//       checksum=NAME<TAB>delay=MS                                             (one line)
//
// The first line is the header. Lines end in LF or CR LF; a line that
// starts with '#' is a comment and an empty line says nothing. Fields are
// separated by one TAB. Text fields write TAB, LF, CR and the backslash as
// \t, \n, \r and \\; hex fields hold tokens of one or two hex digits
// separated by spaces. Checksum names: none, modbus, xmodem, crc32, sum8,
// xor8. A UTF-8 byte order mark before the header is accepted.
//
// Saving writes exactly this form: LF line ends, no byte order mark, no
// comments, hex as uppercase two-digit tokens separated by single spaces.
// Loading refuses anything else and names the first line it refuses
// (counted from 1, every line included); the caller then keeps its list.
//
// Platform-free core; nothing here holds state.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "linkbench/sendtools/commands.h"

namespace sendtools {

constexpr char kCommandFileHeader[] = "linkbench-commands 1";
constexpr char kRuleFileHeader[] = "linkbench-rules 1";

// Why a line was refused.
enum class LineFault : uint8_t {
    Header,        // the first line is not the header
    Utf8,          // the line is not UTF-8 text
    Kind,          // the first field names no kind of line
    FieldCount,    // too many or too few fields
    Key,           // a key=value field with another key than the one due there
    Value,         // a word or value that the field does not take
    Range,         // a number outside its limits
    Hex,           // a hex field with a token that is not one or two hex digits
    Escape,        // a backslash that starts no escape
    EmptyName,     // an entry without a name
    EmptyPattern,  // a wait step or a rule whose pattern has no bytes
};

struct LoadError {
    size_t line = 0;  // counted from 1
    LineFault fault = LineFault::Header;
};

std::string SaveCommandFile(const std::vector<CommandEntry>& entries);
// True with the file's entries; false with the first refused line (entries
// untouched).
bool LoadCommandFile(std::string_view file, std::vector<CommandEntry>* entries, LoadError* error);

std::string SaveRuleFile(const std::vector<ReplyRule>& rules);
bool LoadRuleFile(std::string_view file, std::vector<ReplyRule>* rules, LoadError* error);

}  // namespace sendtools
