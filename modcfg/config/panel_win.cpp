// Basic settings panel: showing and storing the record, the address check,
// the panel's own controls, field help and the refresh message.
#include "modcfg/app/main_dialog_win.h"
#include "modcfg/resources/resource.h"

void ConfigMainDialog::DoDataExchange(dlgkit::DataExchange& dx) {
    dx.Number(IDC_DEVICE_TYPE, panel.deviceType);
    dx.Number(IDC_DEVICE_SUBTYPE, panel.deviceSubtype);
    dx.Number(IDC_SERIAL_NUMBER, panel.serialNumber);
    dx.Number(IDC_HARDWARE_VERSION, panel.hardwareVersion);
    dx.Number(IDC_SOFTWARE_VERSION, panel.softwareVersion);
    dx.Text(IDC_NAME, panel.deviceName);
    dx.Number(IDC_WEB_PORT, panel.webPort);
    dx.Text(IDC_USER, panel.userName);
    dx.Text(IDC_PASSWORD, panel.password);
}

void ConfigMainDialog::ShowRecord() {}

void ConfigMainDialog::StoreRecord(bool) {}

bool ConfigMainDialog::ValidateAddresses() { return false; }

void ConfigMainDialog::OnDhcp() {}

void ConfigMainDialog::OnUserLogin() {}

void ConfigMainDialog::OnEnablePort2() {}

void ConfigMainDialog::OnFieldHelp(UINT) {}

LRESULT ConfigMainDialog::OnRefresh(WPARAM, LPARAM) { return 0; }
