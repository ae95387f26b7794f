// `get`: a module's record, field by field, and optionally as a .cfg file.
#include "modcfgctl/tool.h"
#include "modcfgctl/tool_class.h"

namespace modcfgctl {

int Tool::Get() {
    const modcfg::MacAddress mac = MacArgument(inv_.args[0]);
    const bool toFile = Has("-o");
    if (toFile && Option("-o").empty()) throw BadInput("-o needs a file name");
    Open();
    const modcfg::DeviceConfig record = ReadModule(mac);
    if (toFile) {
        // The file keeps the record's bytes, the password included.
        std::string why;
        const std::string bytes(reinterpret_cast<const char*>(record.data()), record.size());
        if (!p_.ReplaceFile(Option("-o"), bytes, &why)) throw Failed("cannot write " + Option("-o") + ": " + why);
    }
    printer_.Begin();
    printer_.Member("mac", Cell::Text(modcfg::FormatMac(mac)));
    printer_.Member("file", toFile ? Cell::Text(Option("-o")) : Cell::Null());
    printer_.Fields("record", view_.Fields(record));
    if (toFile) printer_.Line("written to " + Cell::Text(Option("-o")).Shown() + " (204 bytes)");
    printer_.End();
    return kExitOk;
}

}  // namespace modcfgctl
