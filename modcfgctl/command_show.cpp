// `show`: a .cfg file, field by field. Sends nothing.
#include "modcfgctl/tool.h"
#include "modcfgctl/tool_class.h"

namespace modcfgctl {

int Tool::Show() {
    const modcfg::DeviceConfig record = ReadCfg(inv_.args[0]);
    printer_.Begin();
    printer_.Member("file", Cell::Text(inv_.args[0]));
    printer_.Fields("record", view_.Fields(record));
    printer_.End();
    return kExitOk;
}

}  // namespace modcfgctl
