// ConfigMainDialog: the one modal dialog of modcfg (template IDD_MAIN). It is
// composed of parts it owns, each with its own state, and its message map
// forwards every control notification and private message to the part it
// belongs to:
//   AdapterSelector   IDC_ADAPTER, IDC_ADAPTER_REFRESH, the chosen LocalAdapter
//   ModuleSearch      IDC_SEARCH and the module list rows
//   ModuleCommands    get (IDC_MODULE_LIST double click), IDC_SET_ALL,
//                     IDC_SET_BASIC, WM_CFG_SET_PORT, IDC_FACTORY_RESET, the
//                     reboot timer
//   RecordPanel       the working record, ShowRecord, StoreRecord,
//                     ValidateAddresses, the port pages in their tab controls
//                     IDC_SINGLE_PORT_TAB and IDC_TWO_PORT_TAB, IDC_DHCP,
//                     IDC_USER_LOGIN, IDC_ENABLE_PORT2, the help marks,
//                     WM_CFG_REFRESH, the data exchange
//   CfgFiles          IDC_SAVE_CONFIG, IDC_LOAD_CONFIG
// Each part is handed the dialog once, as the DialogHost it implements
// (dialog_host_win.h). The dialog itself does the start-up in its fixed
// order, the English texts, the status line, the About box, the minimised
// icon and WM_CFG_RESERVED, and it owns the one ConfigExchange that the
// search and the commands share.
//
// Threads: everything here belongs to the UI thread, except
//   - ShowStatus and ShowStatusText, callable from any thread (a call from
//     a worker runs on the UI thread before it returns, so calls keep their
//     order);
//   - ChosenAdapter, callable from any thread;
//   - the exchange's worker, which runs the response handlers while the
//     exchange is busy; every change they make to the dialog goes to the UI
//     thread through the exchange's queue. The UI thread never blocks waiting
//     for a worker: the worker's calls into it would never be answered.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <string>

#include "dlgkit/byte_limited_edit.h"
#include "dlgkit/controls.h"
#include "modcfg/ui/adapter_entry.h"
#include "modcfg/ui/adapter_selector_win.h"
#include "modcfg/ui/commands_win.h"
#include "modcfg/ui/dialog_host_win.h"
#include "modcfg/ui/exchange_win.h"
#include "modcfg/ui/files_win.h"
#include "modcfg/ui/panel_win.h"
#include "modcfg/ui/search_win.h"

class ConfigMainDialog : public modcfg::DialogHost {
public:
    ConfigMainDialog();
    ~ConfigMainDialog() override;

    // Shows the language prefix followed directly by the printf-style
    // message (UTF-8 format and strings), at most 499 bytes in the ANSI code
    // page in all. Any thread.
    void ShowStatus(const char* format, ...);

    // What the parts reach the dialog through: the status line, the chosen
    // local adapter (both from any thread), the controls of the exchange's
    // roles.
    void ShowStatusText(const std::string& utf8) override;
    LocalAdapter ChosenAdapter() const override { return adapters_.Chosen(); }
    void EnableControl(modcfg::ExchangeControl role) override;

    // Choosing the local adapter.
    void SetLocalAdapter(const LocalAdapter& adapter) { adapters_.Choose(adapter); }

    modcfg::ConfigExchange& Exchange() { return exchange_; }
    modcfg::RecordPanel& Panel() { return panel_; }

    const dlgkit::MessageMap* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(dlgkit::DataExchange& dx) override { panel_.ExchangeData(dx); }
    // The window is going away: a running exchange is stopped and its socket
    // closed now, while every part that its handler may use still exists.
    void OnDestroy() override;

private:
    void ApplyEnglishTexts();
    void SetUpModuleList();
    void LimitNameBox();

    // Message map entries: the dialog's own, and those forwarded to its parts.
    bool OnSysCommand(WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnPaint(WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);
    LRESULT OnReservedMessage(WPARAM wParam, LPARAM lParam);
    void OnAdapterChange() { adapters_.OnChange(); }
    void OnAdapterRefresh() { adapters_.OnRefresh(); }
    void OnSearch() { search_.Start(); }
    void OnGetConfig(NMHDR* header, LRESULT* result) { commands_.OnGetConfig(header, result); }
    void OnSetAll() { commands_.OnSetAll(); }
    void OnSetBasic() { commands_.OnSetBasic(); }
    void OnFactoryReset() { commands_.OnFactoryReset(); }
    LRESULT OnSetPortMessage(WPARAM portIndex, LPARAM);
    LRESULT OnTimer(WPARAM timerId, LPARAM);
    void OnDhcp() { panel_.OnDhcp(); }
    void OnUserLogin() { panel_.OnUserLogin(); }
    void OnEnablePort2() { panel_.OnEnablePort2(); }
    void OnFieldHelp(UINT id) { panel_.OnFieldHelp(id); }
    LRESULT OnRefresh(WPARAM, LPARAM);
    void OnSave() { files_.OnSave(); }
    void OnLoad() { files_.OnLoad(); }

    HICON icon_ = nullptr;
    modcfg::ConfigExchange exchange_;
    AdapterSelector adapters_{*this, exchange_};
    modcfg::RecordPanel panel_{*this};
    modcfg::ModuleSearch search_{*this, exchange_};
    modcfg::ModuleCommands commands_{*this, exchange_, panel_};
    modcfg::CfgFiles files_{*this, panel_};
    dlgkit::ListCtrl moduleList_;      // IDC_MODULE_LIST, attached in the initialisation
    dlgkit::ByteLimitedEdit nameBox_;  // IDC_NAME
};
