// `fields`: the record's field names, places and values.
#include "modcfgctl/record_fields.h"
#include "modcfgctl/tool.h"
#include "modcfgctl/tool_class.h"

namespace modcfgctl {

namespace {

std::string Describe(const FieldInfo& f) {
    switch (f.kind) {
    case FieldKind::Number8:
    case FieldKind::Number16:
    case FieldKind::Number32: return "number " + std::to_string(f.minValue) + ".." + std::to_string(f.maxValue);
    case FieldKind::Flag: return "flag 0/1/on/off";
    case FieldKind::Address: return f.firstOctetNonZero ? "IPv4 address, first octet not 0" : "IPv4 address";
    case FieldKind::Mac: return "MAC address";
    case FieldKind::Text:
        return "text, at most " + std::to_string(f.maxTextBytes) + " bytes in the code page" +
               (f.secret ? " (a secret: shown masked)" : "");
    case FieldKind::NetMode: return "TcpServer, TcpClient, UdpServer, UdpClient or 0..3";
    case FieldKind::Parity: return "Odd, Even, Mark, Space, None or 0..4";
    case FieldKind::StopBits: return "stop-bits code 0..2";
    }
    return {};
}

}  // namespace

int Tool::Fields() {
    std::vector<std::vector<Cell>> rows;
    for (const FieldInfo& f : AllFields())
        rows.push_back({Cell::Text(f.name), Cell::Number(static_cast<std::int64_t>(f.offset)),
                        Cell::Number(static_cast<std::int64_t>(f.width)), Cell::Bool(f.readOnly),
                        Cell::Text(Describe(f)), Cell::Text(Describe(f) + (f.readOnly ? " (read only)" : ""))});
    printer_.Begin();
    printer_.List("fields",
                  {{"FIELD", "name"},
                   {"OFFSET", "offset"},
                   {nullptr, "width"},
                   {nullptr, "readOnly"},
                   {nullptr, "values"},
                   {"VALUES", nullptr}},
                  rows);
    printer_.End();
    return kExitOk;
}

}  // namespace modcfgctl
