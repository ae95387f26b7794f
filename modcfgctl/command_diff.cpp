// `diff`: the fields in which two records differ; each record a .cfg file or
// a module read by its MAC.
#include "modcfgctl/record_fields.h"
#include "modcfgctl/tool.h"
#include "modcfgctl/tool_class.h"

namespace modcfgctl {

int Tool::Diff() {
    // Files are read (and MACs parsed) before anything is sent.
    std::optional<modcfg::DeviceConfig> records[2];
    modcfg::MacAddress macs[2] = {};
    for (int k = 0; k < 2; ++k) {
        const std::string& a = inv_.args[static_cast<std::size_t>(k)];
        modcfg::MacBytes m{};
        if (ParseMacAddress(a, &m))
            macs[k] = m;
        else
            records[k] = ReadCfg(a);
    }
    for (int k = 0; k < 2; ++k) {
        if (records[k]) continue;
        Open();
        records[k] = ReadModule(macs[k]);
    }
    const std::vector<FieldDifference> diffs = DifferingFields(*records[0], *records[1]);
    std::vector<std::vector<Cell>> rows;
    for (const FieldDifference& d : diffs)
        rows.push_back(
            {Cell::Text(d.name), view_.DifferenceValue(*records[0], d), view_.DifferenceValue(*records[1], d)});
    printer_.Begin();
    printer_.Member("a", Cell::Text(inv_.args[0]));
    printer_.Member("b", Cell::Text(inv_.args[1]));
    printer_.Member("same", Cell::Bool(diffs.empty()));
    if (diffs.empty()) printer_.Line("the records are the same");
    printer_.List("differences",
                  {{diffs.empty() ? nullptr : "FIELD", "field"},
                   {diffs.empty() ? nullptr : "A", "a"},
                   {diffs.empty() ? nullptr : "B", "b"}},
                  rows);
    printer_.End();
    // As `git diff --exit-code`: 1 when the records differ.
    return Has("--exit-code") && !diffs.empty() ? kExitFailed : kExitOk;
}

}  // namespace modcfgctl
