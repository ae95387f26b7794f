// The forms of text in the tool's output: escaped lines, the record's
// code-page texts shown and kept reversible, and aligned tables.
//
// A script reads the text output line by line, so one value is always one
// line: EscapeLine writes a backslash as \\, a tab as \t, a newline as \n, a
// carriage return as \r, every other control character as \xHH (C0 and DEL)
// or \uHHHH (C1, and the line and paragraph separators U+2028 and U+2029),
// and every byte that is not valid UTF-8 as \xHH. UnescapeLine reverses it.
//
// Platform-free core.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "modcfgctl/text_codec.h"

namespace modcfgctl {

std::string EscapeLine(std::string_view text);

// The two escaped forms of text: an output line (EscapeLine), and the inside
// of a JSON string (RFC 8259: quotes and backslashes escaped, control
// characters and U+2028 / U+2029 as \uHHHH, a byte that is not valid UTF-8
// as U+FFFD).
enum class EscapeForm { Line, Json };
std::string Escaped(std::string_view text, EscapeForm form);
// The text EscapeLine was given; false when `escaped` holds a backslash that
// starts none of its escapes.
bool UnescapeLine(std::string_view escaped, std::string* text);

// Code-page bytes of a module (a name, a domain) as one output line: the
// runs that decode as their text, each byte that decodes in no run as \xHH,
// all escaped as EscapeLine does.
std::string LineText(const TextCodec& codec, std::string_view bytes);

// The UTF-8 sequence at `at`: its length (1 to 4) and code point, or 0 when
// the bytes there are no valid UTF-8 (an overlong form, a surrogate, a code
// point past U+10FFFF, a cut sequence).
std::size_t NextUtf8(std::string_view text, std::size_t at, char32_t* codePoint);

// The bytes as upper-case hex digits without separators ("4142FF").
std::string HexDigits(std::string_view bytes);

// Columns of a text table of UTF-8 cells, each padded to the widest cell of
// its column (East Asian wide characters count two), two spaces apart; the
// last column is not padded. The cells are written as given: the caller
// escapes them.
std::string FormatTable(const std::vector<std::vector<std::string>>& rows);

// Width of UTF-8 text in terminal columns.
std::size_t DisplayWidth(std::string_view utf8);

}  // namespace modcfgctl
