// ConfigMainDialog: the one modal dialog of modcfg (template 102). It owns
// the working record, the exchange engine, the panel state, the three port
// pages in the two tab controls and the chosen local adapter, and routes
// every control notification and private message to its handler. The
// handlers live with the part of the program they belong to:
//   modcfg/app/main_dialog_win.cpp   start-up, texts, status line, About box,
//                                    icon drawing, message 1025
//   modcfg/app/adapters_win.cpp      adapter selector (1043, 1044)
//   modcfg/protocol/search_win.cpp   search (1014)
//   modcfg/protocol/commands_win.cpp get (1017 double click), set (1013,
//                                    1126, message 1026), reset (1018), timer
//   modcfg/config/panel_win.cpp      ShowRecord, StoreRecord,
//                                    ValidateAddresses, 1057, 1116, 1117,
//                                    help marks 1099-1115, message 1027,
//                                    the data exchange
//   modcfg/config/files_win.cpp      save and load (1015, 1016)
//
// Threads: everything here belongs to the UI thread, except
//   - ShowStatus and RunOnUiThread, callable from any thread (a call from a
//     worker runs on the UI thread before it returns, so calls keep their
//     order);
//   - LocalAdapterCopy, callable from any thread;
//   - the exchange's worker, which runs the response handlers while
//     exchange.busy is set: it may read `record`, write it in the get
//     handler and call ShowRecord; every control change it makes goes through
//     RunOnUiThread (or a message). The UI thread never blocks waiting for a
//     worker: the worker's calls into it would never be answered.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "dlgkit/controls.h"
#include "dlgkit/dialog.h"
#include "modcfg/app/adapter_entry.h"
#include "modcfg/app/page_tab_win.h"
#include "modcfg/app/record_bytes.h"
#include "modcfg/config/panel_win.h"
#include "modcfg/config/port_page_win.h"
#include "modcfg/protocol/exchange_win.h"

class ConfigMainDialog : public dlgkit::Dialog {
public:
    ConfigMainDialog();
    ~ConfigMainDialog() override;

    // ---- shared state -------------------------------------------------------
    // The working record: zeroed in the initialisation.
    RecordBytes record{};
    ConfigExchange exchange;
    PanelState panel;
    // The single-port tab's "Port 1" page, the two-port tab's "Port 1" page
    // and its "Port 2" page (port indices 1, 1, 0).
    PortPageDialog singlePortPage{1};
    PortPageDialog twoPortPage1{1};
    PortPageDialog twoPortPage2{0};
    PageTabCtrl singlePortTab;   // 1097
    PageTabCtrl twoPortTab;      // 1098
    dlgkit::ListCtrl moduleList; // 1017, attached in the initialisation

    // ---- status line ----------------------------------------------------------
    // Shows the language prefix followed directly by the printf-style
    // message (wide format: %d, %u, %ls for wide and %hs for ANSI strings),
    // at most 499 bytes in the ANSI code page in all. Any thread.
    void ShowStatus(const wchar_t* format, ...);

    // ---- the chosen local adapter -----------------------------------------------
    LocalAdapter LocalAdapterCopy() const;
    void SetLocalAdapter(const LocalAdapter& adapter);
    // Walks the system's adapter list; when `fill`, adds one selector entry
    // per adapter and selects the first; makes the adapter at position
    // `wanted` (from 0) the LocalAdapter. False when the list cannot be had.
    bool ListAdapters(int wanted, bool fill);

    // ---- the record in the panel and pages (panel_win.cpp) ---------------------
    void ShowRecord();
    void StoreRecord(bool withMac);
    bool ValidateAddresses();

    const dlgkit::MessageMap* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(dlgkit::DataExchange& dx) override;
    // The window is going away: a running exchange is stopped and its socket
    // closed now, while every member that its handler may use still exists.
    void OnDestroy() override;

private:
    // main_dialog_win.cpp
    void ApplyEnglishTexts();
    void SetUpModuleList();
    void SetUpPages();
    bool OnSysCommand(WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnPaint(WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);
    LRESULT OnReservedMessage(WPARAM wParam, LPARAM lParam);  // 1025
    // adapters_win.cpp
    void OnAdapterChange();    // 1043 selection change
    void OnAdapterRefresh();   // 1044
    // protocol/search_win.cpp
    void OnSearch();           // 1014
    // protocol/commands_win.cpp
    void OnGetConfig(NMHDR* header, LRESULT* result);  // 1017 double click
    void OnSetAll();           // 1013
    void OnSetBasic();         // 1126
    void OnFactoryReset();     // 1018
    LRESULT OnSetPortMessage(WPARAM portIndex, LPARAM);  // 1026
    LRESULT OnTimer(WPARAM timerId, LPARAM);
    // config/panel_win.cpp
    void OnDhcp();             // 1057
    void OnUserLogin();        // 1116
    void OnEnablePort2();      // 1117
    void OnFieldHelp(UINT id); // 1099 to 1115
    LRESULT OnRefresh(WPARAM, LPARAM);  // 1027
    // config/files_win.cpp
    void OnSave();             // 1015
    void OnLoad();             // 1016

    HICON icon_ = nullptr;
    mutable std::mutex adapterLock_;
    LocalAdapter localAdapter_;
};
