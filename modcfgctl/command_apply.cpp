// `apply`: the read-modify-write of every module of a CSV plan at once.
#include "modcfgctl/plan_csv.h"
#include "modcfgctl/tool.h"
#include "modcfgctl/tool_class.h"

namespace modcfgctl {

int Tool::Apply() {
    std::string text, why;
    if (!p_.ReadWholeFile(inv_.args[0], &text, &why)) throw BadInput("cannot read " + inv_.args[0] + ": " + why);
    std::vector<ModuleJob> jobs;
    if (!ParsePlan(text, *codec_, &jobs, &why)) throw BadInput(inv_.args[0] + ": " + why);
    WriteOptions o;
    o.jobs = static_cast<std::size_t>(NumberOption("--jobs", 1, 1024, o.jobs, "a number"));
    o.verify = !Has("--no-verify");
    o.force = Has("--force");
    ValuesToCheck checks;
    for (const ModuleJob& j : jobs)
        checks.emplace_back(inv_.args[0] + ": module " + modcfg::FormatMac(j.mac) + ": ", &j.values);
    o.base = Template(checks);
    Open();
    o.pcMac = adapter_.mac;
    const std::string stop = RunReadModifyWrite(*exchanger_, p_.SystemClock(), jobs, o);
    std::size_t ok = 0, unchanged = 0;
    for (const ModuleJob& j : jobs) {
        ok += j.ok ? 1 : 0;
        unchanged += j.unchanged ? 1 : 0;
    }
    const std::size_t failed = jobs.size() - ok;
    printer_.Begin();
    printer_.BeginList("modules");
    for (const ModuleJob& j : jobs) {
        printer_.BeginObject();
        JobMembers(j, o);
        printer_.EndObject();
    }
    printer_.EndList();
    printer_.Member("ok", Cell::Number(static_cast<std::int64_t>(ok)));
    printer_.Member("failed", Cell::Number(static_cast<std::int64_t>(failed)));
    printer_.Member("unchanged", Cell::Number(static_cast<std::int64_t>(unchanged)));
    std::vector<std::vector<Cell>> rows;
    for (const ModuleJob& j : jobs) {
        std::string result = j.ok ? "ok" : "failed", detail = j.error;
        if (j.unchanged) {
            result = "unchanged";
            detail = "already holds the record; not written";
        } else if (j.ok) {
            detail = std::to_string(j.changes.size()) + (j.changes.size() == 1 ? " field" : " fields") + " changed";
            detail += o.verify ? ", verified" : ", not verified";
        }
        rows.push_back({Cell::Text(modcfg::FormatMac(j.mac)), Cell::Text(result), Cell::Text(detail)});
    }
    printer_.List("", {{"MAC", nullptr}, {"RESULT", nullptr}, {"DETAIL", nullptr}}, rows);
    printer_.Line(std::to_string(jobs.size()) + " modules: " + std::to_string(ok) + " ok, " + std::to_string(failed) +
                  " failed" +
                  (unchanged ? " (" + std::to_string(unchanged) + " of the ok unchanged, not written)" : ""));
    printer_.End();
    if (!stop.empty()) throw Failed(stop);
    return ok == jobs.size() ? kExitOk : kExitFailed;
}

}  // namespace modcfgctl
