// RecordPanel: the basic settings panel of the main dialog and the working
// record it shows. It owns the 204-byte record, the data values of the
// dialog's data exchange, the login credentials, the three port pages and
// the two tab controls that hold them. It shows the record in the panel and
// the pages (ShowRecord), stores them back (StoreRecord), checks the
// addresses before a write (ValidateAddresses) and handles the panel's own
// controls: IDC_DHCP, IDC_USER_LOGIN, IDC_ENABLE_PORT2, the help marks
// IDC_HELP_FIRST to IDC_HELP_LAST, and the refresh message WM_CFG_REFRESH.
// Every change to the pages' controls is made here or by the pages.
//
// Threads: UI thread only. A record read from a module is copied and shown on
// the UI thread too (ApplyReadRecord, queued by the get command), so it never
// interleaves with a store, a save or a load.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "modcfg/record/device_config.h"
#include "modcfg/ui/dialog_host_win.h"
#include "modcfg/ui/page_tab_win.h"
#include "modcfg/ui/port_page_win.h"

namespace modcfg {

class RecordPanel {
public:
    // `dialog` is the main dialog whose controls and status line the panel uses.
    explicit RecordPanel(DialogHost& dialog);
    RecordPanel(const RecordPanel&) = delete;
    RecordPanel& operator=(const RecordPanel&) = delete;

    // The working record, zeroed (part of the dialog's initialisation).
    void ClearRecord();
    DeviceConfig& Record() { return record_; }
    const DeviceConfig& Record() const { return record_; }

    // Creates the pages inside the tab controls (part of the dialog's
    // initialisation): the single-port tab IDC_SINGLE_PORT_TAB, shown, holds
    // the "Port 1" page; the two-port tab IDC_TWO_PORT_TAB, hidden, holds a
    // "Port 1" and a "Port 2" page. The "Port 2" page cannot choose a
    // destination kind, clear its buffer or close connections; no page shows
    // its retry row. The pages post their "Set Port" requests
    // (WM_CFG_SET_PORT) to the main dialog.
    void CreatePages();
    // The single-port tab's "Port 1" page, the two-port tab's "Port 1" page
    // and its "Port 2" page (port indices 1, 1, 0).
    PortPageDialog& SinglePortPage() { return singlePortPage_; }
    PortPageDialog& TwoPortPage1() { return twoPortPage1_; }
    PortPageDialog& TwoPortPage2() { return twoPortPage2_; }
    // The pages' "Set Port" buttons, held by the reboot lock and let go.
    void EnableSetPortButtons(bool enable);
    // The single-port page's "Set Port" button shown (a get does this).
    void ShowSinglePageSetPort();

    // The main dialog's data exchange, in exchange order.
    void ExchangeData(dlgkit::DataExchange& dx);

    void ShowRecord();
    void StoreRecord(bool withMac);
    bool ValidateAddresses();

    // A record read from a module (the 204 data bytes of an accepted get
    // reply): replaces the working record and shows it, enables the controls
    // a read enables, hides the retry row and reports success. While a store
    // runs it is kept and carried out by ApplyPendingRead.
    void ApplyReadRecord(const std::uint8_t* data204);
    // Carries out a read kept during a store, if any: called by the save and
    // the set once they have taken their copy of the stored record.
    void ApplyPendingRead();
    bool ReadPending() const { return readPending_; }

    // Handlers of the panel's controls, forwarded by the main dialog.
    void OnDhcp();              // IDC_DHCP
    void OnUserLogin();         // IDC_USER_LOGIN
    void OnEnablePort2();       // IDC_ENABLE_PORT2
    void OnFieldHelp(UINT id);  // IDC_HELP_FIRST to IDC_HELP_LAST
    void OnRefresh();           // WM_CFG_REFRESH

private:
    DialogHost& dialog_;
    DeviceConfig record_{};
    PortPageDialog singlePortPage_{1};
    PortPageDialog twoPortPage1_{1};
    PortPageDialog twoPortPage2_{0};
    // The tab controls that hold the pages (destroyed before them).
    PageTabCtrl singlePortTab_;  // IDC_SINGLE_PORT_TAB
    PageTabCtrl twoPortTab_;     // IDC_TWO_PORT_TAB
    // Two port pages (IDC_TWO_PORT_TAB) shown instead of one (IDC_SINGLE_PORT_TAB).
    bool twoPortDisplay_ = false;

    // Data values exchanged with the main dialog's fields.
    uint32_t deviceType_ = 0;       // IDC_DEVICE_TYPE
    uint32_t deviceSubtype_ = 0;    // IDC_DEVICE_SUBTYPE
    uint32_t serialNumber_ = 0;     // IDC_SERIAL_NUMBER
    uint32_t hardwareVersion_ = 0;  // IDC_HARDWARE_VERSION
    uint32_t softwareVersion_ = 0;  // IDC_SOFTWARE_VERSION
    std::string deviceName_;        // IDC_NAME, ANSI bytes
    uint32_t webPort_ = 0;          // IDC_WEB_PORT
    std::string userName_;          // IDC_USER, ANSI bytes
    std::string password_;          // IDC_PASSWORD, ANSI bytes

    // Written only by the user-info dialog's OK.
    LoginCredentials login_;

    // Set while StoreRecord runs. Its message boxes (the number prompt, the
    // packing-length warning) run a message loop in which a record read from
    // a module could arrive; such a record is kept here and shown once the
    // caller of the store has taken the stored record (ApplyPendingRead).
    bool storing_ = false;
    bool readPending_ = false;
    uint8_t pendingRead_[DeviceConfig::kSize] = {};
};

}  // namespace modcfg
