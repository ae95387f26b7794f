// Output helpers: JSON strings and aligned text tables.
//
// Platform-free core.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace modcfgctl {

// A JSON string literal of UTF-8 text (quotes, backslashes and control
// characters escaped).
std::string JsonString(std::string_view utf8);

// Columns of a text table of UTF-8 cells, each padded to the widest cell of
// its column (East Asian wide characters count two), two spaces apart; the
// last column is not padded.
std::string FormatTable(const std::vector<std::vector<std::string>>& rows);

// Width of UTF-8 text in terminal columns.
std::size_t DisplayWidth(std::string_view utf8);

}  // namespace modcfgctl
