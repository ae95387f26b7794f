// The search command's judge of received packets, and the rows of the module
// list it produces.
//
// Every reply with code 0x84 whose MAC text is not yet listed becomes one row
// (name, IPv4 address, MAC, version), appended through a ModuleListSink; every
// datagram, listed or not, keeps the search listening. The handler remembers
// the MAC texts of the rows it has appended since the list was last cleared,
// so it never needs to read the list control back (the list holds the rows of
// the latest search only, and nothing else adds rows).
//
// Platform-free core.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>

#include "modcfg/wire/config_packet.h"
#include "modcfg/wire/exchange_engine.h"

namespace modcfg {

// One row of the module list; the texts are single-byte text of the system
// code page (the name is passed on as the module sent it).
struct ModuleRow {
    std::string name;
    std::string ip;
    std::string mac;
    std::string version;
    bool operator==(const ModuleRow& o) const {
        return name == o.name && ip == o.ip && mac == o.mac && version == o.version;
    }
};

// The row a search reply shows.
ModuleRow RowOf(const SearchReply& reply);

// Receives the rows to append to the module list, in the order heard (worker
// thread).
class ModuleListSink {
public:
    virtual ~ModuleListSink() = default;
    virtual void AppendModuleRow(const ModuleRow& row) = 0;
};

class SearchHandler : public ResponseHandler {
public:
    explicit SearchHandler(ModuleListSink& list) : list_(list) {}
    // The module list was emptied (start of every search): forget the rows.
    void Clear() { listed_.clear(); }
    std::size_t RowCount() const { return listed_.size(); }
    // Appends a row for a new MAC; always returns kHandlerKeepListening.
    int Judge(const ConfigPacket& reply, const ConfigPacket& request) override;

private:
    ModuleListSink& list_;
    std::unordered_set<std::string> listed_;
};

}  // namespace modcfg
