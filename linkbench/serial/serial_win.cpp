// Serial pane: port discovery, settings lists and the port session.
// (Stand-in until the serial link lands.)
#include "linkbench/resources/resource.h"
#include "linkbench/shell/app_win.h"

void InitSerialPane(HWND wnd) {
    AttachTextArea(wnd, IDC_S_RX_AREA);
    AttachTextArea(wnd, IDC_S_TX_AREA);
    SetDlgItemTextW(wnd, IDC_S_INTERVAL, L"500");
    LimitTextArea(wnd, IDC_S_RX_AREA);
    LimitTextArea(wnd, IDC_S_TX_AREA);
}
void ScanPorts() {}
void TogglePort(FileSlot*) {}
void ClosePort() {}
bool SerialPortOpen() { return false; }
HANDLE SerialPortHandle() { return INVALID_HANDLE_VALUE; }
