// A port page (PortPageDialog, child dialog IDD_PORT_PAGE): shows and edits the port
// block of index `portIndex` of the working record. The main dialog creates
// three pages inside its two tab controls.
//
// Threads: UI thread only (a record read from a module is shown from the UI
// thread too). ShowBlock sets the data values and leaves their move into the
// controls to the main dialog's WM_CFG_REFRESH, and "Set Port"
// (IDC_PP_SET_PORT) posts WM_CFG_SET_PORT to the main dialog.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "dlgkit/dialog.h"
#include "modcfg/record/device_config.h"

namespace modcfg {

class PortPageDialog : public dlgkit::Dialog {
public:
    // `index` 0: the "Port 2" page (block at record offset 74); 1: a "Port 1"
    // page (offset 139). Never changed afterwards.
    explicit PortPageDialog(int index);

    // The main dialog, which receives WM_CFG_SET_PORT from the "Set Port"
    // button; set during the main dialog's initialisation.
    void SetMainDialog(HWND mainDialog) { mainDialog_ = mainDialog; }

    void ShowBlock(const DeviceConfig& record);
    void StoreBlock(DeviceConfig& record);

    const dlgkit::MessageMap* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(dlgkit::DataExchange& dx) override;
    // Enter and Escape belong to the main dialog, never to a page.
    void OnOK() override {}
    void OnCancel() override {}

private:
    // The items of the mode, baud, data-bit and stop-bit lists.
    void AddTemplateItems();
    void OnModeChange();        // IDC_PP_MODE selection change
    void OnRandomClick();       // IDC_PP_RANDOM
    void OnConnTypeChange();    // IDC_PP_CONN_TYPE selection change
    void OnSetPort();           // IDC_PP_SET_PORT
    void OnFieldHelp(UINT id);  // IDC_PP_HELP_FIRST to IDC_PP_HELP_LAST
    // Shows the domain group and hides the IP group, or the reverse.
    void ShowDomainGroup(bool domain);

    const int portIndex_;
    HWND mainDialog_ = nullptr;

    // Data values of the page's data exchange, in exchange order.
    uint32_t modeEcho = 0;     // IDC_PP_MODE_ECHO
    uint32_t localPort = 0;    // IDC_PP_LOCAL_PORT
    uint32_t destPort = 0;     // IDC_PP_DEST_PORT
    std::string domainName;    // IDC_PP_DOMAIN, ANSI bytes
    uint32_t dnsPort = 0;      // IDC_PP_DNS_PORT
    uint32_t packLength = 0;   // IDC_PP_PACK_LEN
    uint32_t packTimeout = 0;  // IDC_PP_PACK_TIMEOUT
    uint32_t retryCount = 0;   // IDC_PP_RETRY
};

}  // namespace modcfg
