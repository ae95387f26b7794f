// ModuleCommands: the configuration commands of the main dialog. Get (a
// double click on IDC_MODULE_LIST), the four sets (IDC_SET_ALL,
// IDC_SET_BASIC and the pages' WM_CFG_SET_PORT), factory reset
// (IDC_FACTORY_RESET), and the reboot lock with its timer.
//
// Starters run on the UI thread. The handlers judge replies on the exchange's
// worker (the pure judges of config_handlers.h) and pass every update of the
// dialog to the UI thread through the exchange's ordered queue: status texts,
// the record read, the reboot lock and its timer (a Win32 timer belongs to
// the thread that sets it). The working record is thus only ever touched on
// the UI thread, never at the same time as a save or a load.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

#include "modcfg/ui/dialog_host_win.h"
#include "modcfg/ui/exchange_win.h"
#include "modcfg/ui/panel_win.h"
#include "modcfg/wire/config_packet.h"
#include "platform/ui_text.h"

namespace modcfg {

class ModuleCommands {
public:
    ModuleCommands(DialogHost& dialog, ConfigExchange& exchange, RecordPanel& panel);
    ModuleCommands(const ModuleCommands&) = delete;
    ModuleCommands& operator=(const ModuleCommands&) = delete;

    void OnGetConfig(NMHDR* header, LRESULT* result);  // IDC_MODULE_LIST double click
    void OnSetAll();                                   // IDC_SET_ALL
    void OnSetBasic();                                 // IDC_SET_BASIC
    void OnSetPort(WPARAM portIndex);                  // WM_CFG_SET_PORT
    void OnFactoryReset();                             // IDC_FACTORY_RESET
    void OnRebootTimer();                              // WM_TIMER of the reboot lock

private:
    class GetHandler;
    class SetHandler;
    class ResetHandler;

    void StartSet(ConfigCommand command);
    // Shows a core status text on the status line, in the order of the
    // exchange's other updates (any thread).
    void PostStatus(const platform::TextPair* text);
    void StartRebootLock();
    void HidePort2Box();
    // The first steps of a command on the selected module: nothing while an
    // exchange runs, else the status line cleared and, without a selected
    // row, the "no module" box. The row, or -1 when the command stops here.
    int SelectedRowForCommand();
    // Disables `disable`, then opens the exchange socket on the adapter
    // chosen now (given back in `adapter`); on failure (its status shown)
    // enables `enableOnFailure` and returns false.
    bool OpenSocket(std::initializer_list<int> disable, std::initializer_list<int> enableOnFailure,
                    LocalAdapter& adapter);

    DialogHost& dialog_;
    ConfigExchange& exchange_;
    RecordPanel& panel_;
};

}  // namespace modcfg
