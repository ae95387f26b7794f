// `adapters`: the adapters with an IPv4 address other than loopback.
#include "modcfgctl/tool.h"
#include "modcfgctl/tool_class.h"

namespace modcfgctl {

int Tool::Adapters() {
    std::vector<std::vector<Cell>> rows;
    for (const Adapter& a : ListAdapters())
        rows.push_back({Cell::Text(a.address), Cell::Text(modcfg::FormatMac(a.mac)), Cell::Text(a.name)});
    printer_.Begin();
    printer_.List("adapters", {{"ADDRESS", "address"}, {"MAC", "mac"}, {"NAME", "name"}}, rows);
    printer_.End();
    return kExitOk;
}

}  // namespace modcfgctl
