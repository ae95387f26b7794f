// CSV plans of `apply` (see plan_csv.h).
#include "modcfgctl/plan_csv.h"

#include <set>

namespace modcfgctl {

// Turns the text of a CSV plan into one job per module, or refuses it at the first problem found.
// SplitCsv deals only with quoting and line ends and records the line on which each row starts.
// ParsePlan then checks the header against the known fields and each later row against the header.
// Jobs gather in a local list that is handed over once every row has passed, so a refused plan
// leaves the caller's list as it was.
bool SplitCsv(std::string_view text, std::vector<CsvRow>* rows, std::string* error) {
    // Left in place, the mark would become part of the first cell and the header would not match
    // "mac".
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    rows->clear();
    std::size_t i = 0, line = 1;
    // A line end at the very end of the text adds no row, but a trailing comma does add an empty
    // cell.
    while (i < text.size()) {
        CsvRow row;
        row.line = line;
        std::string cell;
        bool rowDone = false;
        while (!rowDone) {
            cell.clear();
            if (i < text.size() && text[i] == '"') {
                // Kept because `line` moves on inside the cell; the error names the line where the
                // quote opened.
                const std::size_t startLine = line;
                ++i;
                while (true) {
                    if (i >= text.size()) {
                        *error = "line " + std::to_string(startLine) + ": a quoted cell is not closed";
                        return false;
                    }
                    if (text[i] == '"') {
                        // A doubled quote stands for one and does not close the cell: "a""b" in
                        // quotes gives a"b.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            cell.push_back('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // A line break inside quotes belongs to the cell but is still counted, so
                    // later rows report their true line numbers.
                    if (text[i] == '\n') ++line;
                    cell.push_back(text[i++]);
                }
                if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                    *error = "line " + std::to_string(line) + ": text after a quoted cell";
                    return false;
                }
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                    if (text[i] == '"') {
                        *error = "line " + std::to_string(line) + ": a quote inside an unquoted cell";
                        return false;
                    }
                    cell.push_back(text[i++]);
                }
            }
            row.cells.push_back(cell);
            if (i >= text.size()) {
                rowDone = true;
            } else if (text[i] == ',') {
                ++i;
            } else {
                if (text[i] == '\r') {
                    if (i + 1 >= text.size() || text[i + 1] != '\n') {
                        *error = "line " + std::to_string(line) + ": a CR without LF";
                        return false;
                    }
                    ++i;
                }
                ++i;  // the LF
                ++line;
                rowDone = true;
            }
        }
        // A line holding only an empty pair of quotes counts as blank too; a line of commas does
        // not.
        const bool blank = row.cells.size() == 1 && row.cells[0].empty();
        if (!blank) rows->push_back(std::move(row));
    }
    return true;
}

bool ParsePlan(std::string_view text, const TextCodec& codec, std::vector<ModuleJob>* jobs, std::string* error) {
    std::vector<CsvRow> rows;
    if (!SplitCsv(text, &rows, error)) return false;
    if (rows.empty()) {
        *error = "the plan is empty (its first row is \"mac\" and field names)";
        return false;
    }
    const CsvRow& header = rows[0];
    if (header.cells.empty() || header.cells[0] != "mac") {
        *error = "line " + std::to_string(header.line) + ": the first column must be \"mac\"";
        return false;
    }
    std::vector<const FieldInfo*> fields;
    std::set<std::string> seenFields;
    for (std::size_t c = 1; c < header.cells.size(); ++c) {
        const std::string& name = header.cells[c];
        const FieldInfo* f = FindField(name);
        if (f == nullptr) {
            *error = "line " + std::to_string(header.line) + ": unknown field '" + name + "'";
            return false;
        }
        if (f->readOnly) {
            *error = "line " + std::to_string(header.line) + ": " + name + " is read only";
            return false;
        }
        if (!seenFields.insert(name).second) {
            *error = "line " + std::to_string(header.line) + ": field " + name + " appears twice";
            return false;
        }
        fields.push_back(f);
    }
    // Tested after the header, so a wrong field name is reported even when no module follows.
    if (rows.size() < 2) {
        *error = "the plan lists no module";
        return false;
    }
    std::vector<ModuleJob> out;
    std::set<modcfg::MacAddress> seenMacs;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        const std::string where = "line " + std::to_string(row.line) + ": ";
        // This also keeps the index `c + 1` below in range. An unquoted value with a comma in it
        // ends up here, as it makes one cell too many.
        if (row.cells.size() != header.cells.size()) {
            *error = where + std::to_string(row.cells.size()) + " cells, the header has " +
                     std::to_string(header.cells.size());
            return false;
        }
        ModuleJob j;
        if (!ParseMacAddress(row.cells[0], &j.mac)) {
            *error = where + "'" + row.cells[0] + "' is not a MAC address like 02:5A:51:00:00:01";
            return false;
        }
        // Addresses are compared as parsed, not as written.
        if (!seenMacs.insert(j.mac).second) {
            *error = where + "module " + modcfg::FormatMac(j.mac) + " is listed twice";
            return false;
        }
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const std::string& cell = row.cells[c + 1];
            // Quoting is lost after the split, so a quoted empty cell also leaves the field alone.
            // A row with no values still gives a job, with an empty list.
            if (cell.empty()) continue;
            FieldValue v;
            std::string why;
            if (!ParseFieldValue(*fields[c], cell, codec, &v, &why)) {
                *error = where + why;
                return false;
            }
            j.values.push_back(std::move(v));
        }
        out.push_back(std::move(j));
    }
    *jobs = std::move(out);
    return true;
}

}  // namespace modcfgctl
