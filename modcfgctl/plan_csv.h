// The plan of `apply`: a CSV file whose header row is "mac" followed by field
// names, and whose every other row is one module (its MAC, then its values).
//
// Fields are separated by commas; a field may be quoted with double quotes
// (a doubled quote inside stands for one), so values may hold commas. Lines
// end with LF or CR LF; blank lines are skipped; a UTF-8 byte-order mark at
// the start is skipped. Every cell is checked here, before anything is sent:
// an unknown or read-only field, a malformed MAC, a MAC listed twice, a row
// with too few or too many cells, an unterminated quote or a value out of its
// field's range refuses the whole plan with the line number.
//
// Platform-free core.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "modcfgctl/read_modify_write.h"
#include "modcfgctl/text_codec.h"

namespace modcfgctl {

// Splits CSV text into rows of cells (line numbers from 1 kept per row).
struct CsvRow {
    std::size_t line = 0;
    std::vector<std::string> cells;
};
bool SplitCsv(std::string_view text, std::vector<CsvRow>* rows, std::string* error);

// Parses a whole plan into jobs (one per row, values in header order). An
// empty cell leaves that field of that module as it is.
bool ParsePlan(std::string_view text, const TextCodec& codec, std::vector<ModuleJob>* jobs, std::string* error);

}  // namespace modcfgctl
