// Search replies into module list rows, once per MAC text.
#include "modcfg/wire/search_handler.h"

namespace modcfg {

ModuleRow RowOf(const SearchReply& reply) { return {reply.name, reply.ipText, reply.macText, reply.versionText}; }

int SearchHandler::Judge(const ConfigPacket& reply, const ConfigPacket& /*request*/) {
    const std::optional<SearchReply> found = ReadSearchReply(reply);
    if (!found) return kHandlerKeepListening;
    if (!listed_.insert(found->macText).second) return kHandlerKeepListening;  // first reply's row stays
    list_.AppendModuleRow(RowOf(*found));
    return kHandlerKeepListening;
}

}  // namespace modcfg
