// Win32 side of the device search and the module list (the module list, IDC_MODULE_LIST):
// the search starter, the rows appended on the user-interface thread, and
// reading a row's MAC back for the other commands.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>

#include "modcfg/ui/dialog_host_win.h"
#include "modcfg/ui/exchange_win.h"
#include "modcfg/wire/config_packet.h"
#include "modcfg/wire/search_handler.h"

namespace modcfg {

// ModuleSearch: the Search button (IDC_SEARCH) of a dialog whose exchange is
// attached to it, and the rows it appends to the module list.
class ModuleSearch {
public:
    ModuleSearch(DialogHost& dialog, ConfigExchange& exchange) : dialog_(dialog), exchange_(exchange) {}
    ModuleSearch(const ModuleSearch&) = delete;
    ModuleSearch& operator=(const ModuleSearch&) = delete;

    // User-interface thread. Does nothing while an exchange runs; else clears
    // the status line and the module list, disables the button and the
    // adapter selector, opens the socket on the adapter chosen now (enabling
    // both again on failure), shows "正在搜索设备....." / "Searching Device....."
    // in the interface language and starts the exchange with a search handler
    // whose rows are appended on the user-interface thread. True when the
    // worker started.
    bool Start();

private:
    DialogHost& dialog_;
    ConfigExchange& exchange_;
};

// Module list rows (user-interface thread).
void AppendModuleListRow(HWND list, const ModuleRow& row);
// The MAC column text of a row (at most 19 characters), empty when no row.
std::string ModuleListMacText(HWND list, int row);
// The six bytes of a row's MAC text (invalid characters count 0).
MacAddress ModuleListMac(HWND list, int row);
// The first selected row, or -1.
int ModuleListSelectedRow(HWND list);

}  // namespace modcfg
