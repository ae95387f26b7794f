// `reset`: a module's factory settings.
#include "modcfgctl/tool.h"
#include "modcfgctl/tool_class.h"

namespace modcfgctl {

int Tool::Reset() {
    const modcfg::MacAddress mac = MacArgument(inv_.args[0]);
    Open();
    const Transaction t = RunOne(MakeReset(mac));
    printer_.Begin();
    printer_.Member("mac", Cell::Text(modcfg::FormatMac(mac)));
    printer_.Member("ok", Cell::Bool(true));
    printer_.Member("status", Cell::Text(t.statusText));
    printer_.Line(Cell::Text(t.statusText).Shown());
    printer_.End();
    return kExitOk;
}

}  // namespace modcfgctl
