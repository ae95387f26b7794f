// `set`: one module's read-modify-write.
#include "modcfgctl/tool.h"
#include "modcfgctl/tool_class.h"

namespace modcfgctl {

namespace {

modcfg::ConfigCommand SetCommandOf(const std::map<std::string, std::string>& options) {
    const auto it = options.find("--command");
    if (it == options.end()) return modcfg::ConfigCommand::SetAll;
    const std::string& c = it->second;
    if (c == "all") return modcfg::ConfigCommand::SetAll;
    if (c == "basic") return modcfg::ConfigCommand::SetBasic;
    if (c == "port1") return modcfg::ConfigCommand::SetPort1;
    if (c == "port2") return modcfg::ConfigCommand::SetPort2;
    throw BadInput("--command: '" + c + "' is not all, basic, port1 or port2");
}

}  // namespace

int Tool::Set() {
    const modcfg::MacAddress mac = MacArgument(inv_.args[0]);
    const std::vector<FieldValue> values = Assignments({inv_.args.begin() + 1, inv_.args.end()});
    WriteOptions o;
    o.command = SetCommandOf(inv_.options);
    o.base = Template({{"", &values}});
    if (values.empty() && !o.base) throw BadInput("set: name at least one FIELD=VALUE or give --from FILE.cfg");
    o.dryRun = Has("--dry-run");
    o.verify = !Has("--no-verify");
    o.force = Has("--force");
    o.jobs = 1;
    Open();
    o.pcMac = adapter_.mac;
    std::vector<ModuleJob> jobs(1);
    jobs[0].mac = mac;
    jobs[0].values = values;
    const std::string stop = RunReadModifyWrite(*exchanger_, p_.SystemClock(), jobs, o);
    const ModuleJob& j = jobs[0];
    printer_.Begin();
    JobMembers(j, o);
    if (j.read) {
        printer_.Line(j.changes.empty() ? "changes: none" : "changes:");
        for (const FieldDifference& d : j.changes) printer_.Line("  " + view_.ChangeLine(d, j.before, j.target));
    }
    if (j.unchanged) printer_.Line("unchanged: the module already holds this record; nothing written");
    if (o.dryRun && j.read && j.error.empty() && !j.unchanged) printer_.Line("dry run: nothing written");
    if (j.written)
        printer_.Line(CommandName(static_cast<std::uint8_t>(o.command)) + ": " + Cell::Text(j.setStatus).Shown());
    if (j.verified) printer_.Line("verified: the module holds the record written");
    for (const FieldDifference& d : j.mismatch)
        printer_.Line("  " + d.name + ": wrote " + view_.ChangeValue(j.target, d).Shown() + ", reads " +
                      view_.ChangeValue(j.after, d).Shown());
    printer_.End();
    if (!stop.empty() && j.error.empty()) throw Failed(stop);
    if (!j.ok) {
        // A record refused by the parameter check is refused input: no set was sent.
        if (j.refused) throw BadInput(j.error);
        throw Failed(j.error);
    }
    return kExitOk;
}

}  // namespace modcfgctl
