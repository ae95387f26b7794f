// A port page (PortPageDialog, child dialog 134): shows and edits the port
// block of index `portIndex` of the working record. The main dialog creates
// three pages inside its two tab controls.
//
// Threads: UI thread only (a record read from a module is shown from the UI
// thread too). ShowBlock sets the data values and leaves their move into the
// controls to the main dialog's WM_CFG_REFRESH.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "dlgkit/dialog.h"
#include "modcfg/app/record_bytes.h"

class PortPageDialog : public dlgkit::Dialog {
public:
    explicit PortPageDialog(int index);

    // 0: the "Port 2" page (block at record offset 74); 1: a "Port 1" page
    // (offset 139). Set by the main dialog, never changed afterwards.
    int portIndex;
    // The main dialog, which receives WM_CFG_SET_PORT from the "Set Port"
    // button; set during the main dialog's initialisation.
    HWND mainDialog = nullptr;

    void ShowBlock(const RecordBytes& record);
    void StoreBlock(RecordBytes& record);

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
    void OnModeChange();        // 1086 selection change
    void OnRandomClick();       // 1082
    void OnConnTypeChange();    // 1120 selection change
    void OnSetPort();           // 1127
    void OnFieldHelp(UINT id);  // 1098 to 1116
    // Shows the domain group and hides the IP group, or the reverse.
    void ShowDomainGroup(bool domain);

    // Data values of the page's data exchange, in exchange order.
    uint32_t modeEcho = 0;      // 1095
    uint32_t localPort = 0;     // 1083
    uint32_t destPort = 0;      // 1085
    std::string domainName;     // 1078, ANSI bytes
    uint32_t dnsPort = 0;       // 1080
    uint32_t packLength = 0;    // 1073
    uint32_t packTimeout = 0;   // 1074
    uint32_t retryCount = 0;    // 1075
};
