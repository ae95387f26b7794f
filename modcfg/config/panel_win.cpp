// Basic settings panel: showing and storing the record, the address check,
// the panel's own controls, field help and the refresh message.
//
// Everything here runs on the UI thread (a record read from a module is
// shown from the UI thread as well, see commands_win.cpp).
#include "dlgkit/controls.h"
#include "dlgkit/text.h"
#include "modcfg/app/main_dialog_win.h"
#include "modcfg/app/messages_win.h"
#include "modcfg/app/ui_language.h"
#include "modcfg/config/config_rules.h"
#include "modcfg/config/config_texts.h"
#include "modcfg/config/help_texts.h"
#include "modcfg/config/text_win.h"
#include "modcfg/config/user_info_win.h"
#include "modcfg/resources/resource.h"

using namespace modcfg;

namespace {

// The hardware-address boxes, one byte of `mac` each, in record order.
const int kMacBoxes[] = {IDC_MAC0, IDC_MAC1, IDC_MAC2, IDC_MAC3, IDC_MAC4, IDC_MAC5};

}  // namespace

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

void ConfigMainDialog::ShowRecord() {
    const PanelView v = ShowRecordView(record);
    // 1. identity numbers and name: data values, moved by the refresh
    panel.deviceType = v.identity[0];
    panel.deviceSubtype = v.identity[1];
    panel.serialNumber = v.identity[2];
    panel.hardwareVersion = v.identity[3];
    panel.softwareVersion = v.identity[4];
    panel.deviceName = v.deviceName;
    // 2. the hardware address, "%02X" per box
    for (int i = 0; i < 6; ++i) SetItemText(kMacBoxes[i], dlgkit::AnsiToWide(v.macBoxes[i]));
    // 3. addresses
    dlgkit::IpAddressCtrl(Item(IDC_IP)).SetAddress(v.ipAddress.data());
    dlgkit::IpAddressCtrl(Item(IDC_GATEWAY)).SetAddress(v.gateway.data());
    dlgkit::IpAddressCtrl(Item(IDC_MASK)).SetAddress(v.subnetMask.data());
    // 4. DHCP decides whether the addresses can be typed
    SetChecked(IDC_DHCP, v.dhcpChecked);
    for (int id : {IDC_IP, IDC_GATEWAY, IDC_MASK}) EnableItem(id, v.addressesEnabled);
    // 5. serial negotiation
    SetChecked(IDC_SERIAL_NEGO, v.serialNegotiationChecked);
    // 6-7. one or two ports, by byte 75
    panel.twoPortDisplay = v.twoPortDisplay;
    ShowItem(IDC_TWO_PORT_TAB, panel.twoPortDisplay);
    ShowItem(IDC_SINGLE_PORT_TAB, !panel.twoPortDisplay);
    // 8. every page, whichever display is active
    singlePortPage.ShowBlock(record);
    twoPortPage2.ShowBlock(record);
    twoPortPage1.ShowBlock(record);
    // 9. the data values reach their controls with the refresh
    PostMessageW(hwnd(), WM_CFG_REFRESH, 0, 0);
}

LRESULT ConfigMainDialog::OnRefresh(WPARAM, LPARAM) {
    UpdateData(false);
    singlePortPage.UpdateData(false);
    twoPortPage2.UpdateData(false);
    twoPortPage1.UpdateData(false);
    return 0;
}

void ConfigMainDialog::StoreRecord(bool withMac) {
    // The boxes a store may show run a message loop; a record read from a
    // module meanwhile is kept until the caller has taken what it stored
    // (commands_win.cpp, files_win.cpp call ApplyPendingRead).
    panel.storing = true;

    // 1. control contents into the data values
    UpdateData(true);

    PanelControls c;
    // 2. the name box holds at most 20 bytes of text in the record
    c.deviceName = CutToWholeCharacters(panel.deviceName, RecordLayout::kDeviceNameWidth - 1, AnsiLeadByte);
    // 3. the hardware-address boxes, each read up to its first 4 characters
    if (withMac) {
        for (int i = 0; i < 6; ++i) c.macBoxes[i] = dlgkit::WideToAnsi(ItemText(kMacBoxes[i]).substr(0, 4));
    }
    // 4. addresses, a blank field as 0, disabled or not
    dlgkit::IpAddressCtrl(Item(IDC_IP)).GetAddress(c.ipAddress.data());
    dlgkit::IpAddressCtrl(Item(IDC_MASK)).GetAddress(c.subnetMask.data());
    dlgkit::IpAddressCtrl(Item(IDC_GATEWAY)).GetAddress(c.gateway.data());
    // 5. check boxes
    c.dhcpChecked = IsChecked(IDC_DHCP);
    c.passwordChecked = IsChecked(IDC_PASSWORD_ON);
    c.serialNegotiationChecked = IsChecked(IDC_SERIAL_NEGO);
    // 6. the credentials last accepted (zero until then)
    LoginCredentials credentials;
    for (int i = 0; i < 8; ++i) {
        credentials.userName[i] = panel.loginUserName[i];
        credentials.password[i] = panel.loginPassword[i];
    }
    StoreRecordFields(record, c, credentials, withMac);

    // 7. the pages of the active display; the other page's block stays
    if (panel.twoPortDisplay) {
        twoPortPage2.StoreBlock(record);
        twoPortPage1.StoreBlock(record);
    } else {
        singlePortPage.StoreBlock(record);
    }

    panel.storing = false;
}

bool ConfigMainDialog::ValidateAddresses() {
    if (AddressesValid(record)) return true;
    MessageBox(Wide(ConfigTexts::kBadAddresses.In(UiChinese())), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void ConfigMainDialog::OnDhcp() {
    const bool dhcp = IsChecked(IDC_DHCP);
    for (int id : {IDC_IP, IDC_GATEWAY, IDC_MASK}) EnableItem(id, !dhcp);
}

void ConfigMainDialog::OnUserLogin() {
    if (!IsChecked(IDC_USER_LOGIN)) return;
    UserInfoDialog dialog(record, panel);
    dialog.DoModal(hwnd());
}

// The port-2 box is always hidden; the display follows byte 75 of the record
// shown, never this box.
void ConfigMainDialog::OnEnablePort2() {}

void ConfigMainDialog::OnFieldHelp(UINT id) {
    const HelpEntry* entry = FindHelpEntry(HelpDialog::MainDialog, static_cast<int>(id));
    if (!entry) return;
    MessageBox(Wide(HelpEntryText(*entry, UiChinese())), MB_OK | MB_ICONEXCLAMATION);
}
