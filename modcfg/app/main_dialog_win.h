// ConfigMainDialog: the one modal dialog of modcfg (template IDD_MAIN). It is
// composed of parts it owns, each with its own state, and its message map
// forwards every control notification and private message to the part it
// belongs to:
//   AdapterSelector (modcfg/app)       IDC_ADAPTER, IDC_ADAPTER_REFRESH, the
//                                      chosen LocalAdapter
//   ModuleSearch (modcfg/protocol)     IDC_SEARCH and the module list rows
//   ModuleCommands (modcfg/protocol)   get (IDC_MODULE_LIST double click),
//                                      IDC_SET_ALL, IDC_SET_BASIC,
//                                      WM_CFG_SET_PORT, IDC_FACTORY_RESET, the
//                                      reboot timer
//   RecordPanel (modcfg/config)        the working record, ShowRecord,
//                                      StoreRecord, ValidateAddresses, the
//                                      port pages, IDC_DHCP, IDC_USER_LOGIN,
//                                      IDC_ENABLE_PORT2, the help marks,
//                                      WM_CFG_REFRESH, the data exchange
//   CfgFiles (modcfg/config)           IDC_SAVE_CONFIG, IDC_LOAD_CONFIG
// The dialog itself does the start-up in its fixed order, the English texts,
// the status line, the About box, the minimised icon and WM_CFG_RESERVED, and
// it is the host of the one ConfigExchange that the search and the commands
// share.
//
// Threads: everything here belongs to the UI thread, except
//   - ShowStatus and ShowStatusMessage, callable from any thread (a call from
//     a worker runs on the UI thread before it returns, so calls keep their
//     order);
//   - LocalAdapterCopy and ChosenAdapter, callable from any thread;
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
#include "dlgkit/dialog.h"
#include "modcfg/app/adapter_entry.h"
#include "modcfg/app/adapter_selector_win.h"
#include "modcfg/app/page_tab_win.h"
#include "modcfg/config/files_win.h"
#include "modcfg/config/panel_win.h"
#include "modcfg/protocol/command_host_win.h"
#include "modcfg/protocol/commands_win.h"
#include "modcfg/protocol/exchange_win.h"
#include "modcfg/protocol/search_win.h"

class ConfigMainDialog : public dlgkit::Dialog, private modcfg::CommandHost, private modcfg::ExchangeHost {
public:
    ConfigMainDialog();
    ~ConfigMainDialog() override;

    // Shows the language prefix followed directly by the printf-style
    // message (wide format: %d, %u, %ls for wide and %hs for ANSI strings),
    // at most 499 bytes in the ANSI code page in all. Any thread.
    void ShowStatus(const wchar_t* format, ...);

    // The chosen local adapter (any thread), and choosing one.
    LocalAdapter LocalAdapterCopy() const { return adapters_.Chosen(); }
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
    // The status line and the adapter, as the parts see them.
    void ShowStatusMessage(const std::wstring& message) override;
    modcfg::AdapterChoice ChosenAdapter() const override;
    // The exchange's updates of the dialog.
    void ShowExchangeStatus(const std::string& utf8) override;
    void EnableExchangeControl(modcfg::ExchangeControl role) override;

    void ApplyEnglishTexts();
    void SetUpModuleList();
    void SetUpPages();

    // Message map entries: the dialog's own, and those forwarded to its parts.
    bool OnSysCommand(WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnPaint(WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);
    LRESULT OnReservedMessage(WPARAM wParam, LPARAM lParam);
    void OnAdapterChange() { adapters_.OnChange(); }
    void OnAdapterRefresh() { adapters_.OnRefresh(); }
    void OnSearch();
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
    modcfg::RecordPanel panel_{*this, *this};
    modcfg::ModuleSearch search_{exchange_};
    modcfg::ModuleCommands commands_{*this, exchange_, panel_, *this};
    modcfg::CfgFiles files_{*this, panel_, *this};
    PageTabCtrl singlePortTab_;        // IDC_SINGLE_PORT_TAB
    PageTabCtrl twoPortTab_;           // IDC_TWO_PORT_TAB
    dlgkit::ListCtrl moduleList_;      // IDC_MODULE_LIST, attached in the initialisation
    dlgkit::ByteLimitedEdit nameBox_;  // IDC_NAME
};
