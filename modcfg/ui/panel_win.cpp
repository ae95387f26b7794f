// Basic settings panel: showing and storing the record, the address check,
// a record read from a module, the panel's own controls, field help and the
// refresh message. Everything here runs on the UI thread.
#include "modcfg/ui/panel_win.h"

#include <cstring>

#include "dlgkit/controls.h"
#include "modcfg/record/config_rules.h"
#include "modcfg/record/config_texts.h"
#include "modcfg/resources/messages_win.h"
#include "modcfg/resources/resource.h"
#include "modcfg/ui/dialog_controls_win.h"
#include "modcfg/ui/help_texts.h"
#include "modcfg/ui/user_info_win.h"
#include "platform/codepage_win.h"
#include "platform/ui_text_win.h"

namespace modcfg {

namespace {

// Controls a successful read enables, whatever the record's display gave
// them: on the main dialog, and on the single-port page.
const int kReadEnablesMain[] = {IDC_DHCP_LABEL,        IDC_HELP_DHCP,        IDC_DHCP,
                                IDC_USER_LOGIN_LABEL,  IDC_HELP_USER_LOGIN,  IDC_USER_LOGIN,
                                IDC_SERIAL_NEGO_LABEL, IDC_HELP_SERIAL_NEGO, IDC_SERIAL_NEGO};
const int kReadEnablesPage[] = {IDC_PP_RANDOM,         IDC_PP_CONN_TYPE_LABEL, IDC_PP_HELP_CONN_TYPE,
                                IDC_PP_CONN_TYPE,      IDC_PP_LINK_LOSS_LABEL, IDC_PP_HELP_LINK_LOSS,
                                IDC_PP_CLOSE_ON_LOSS,  IDC_PP_PACK_LEN_LABEL,  IDC_PP_PACK_LEN_NOTE,
                                IDC_PP_HELP_PACK_LEN,  IDC_PP_PACK_LEN,        IDC_PP_PACK_TIME_LABEL,
                                IDC_PP_PACK_TIME_NOTE, IDC_PP_HELP_PACK_TIME,  IDC_PP_PACK_TIMEOUT,
                                IDC_PP_CONNECT_LABEL,  IDC_PP_HELP_CONNECT,    IDC_PP_CLEAR_ON_CONNECT};

}  // namespace

RecordPanel::RecordPanel(DialogHost& dialog) : dialog_(dialog) {}

void RecordPanel::ClearRecord() { record_.fill(0); }

void RecordPanel::CreatePages() {
    const std::wstring port1 = platform::UiWide(ConfigTexts::kPort1Tab);
    const std::wstring port2 = platform::UiWide(ConfigTexts::kPort2Tab);

    // Single-port tab: one page, shown.
    singlePortTab_.Subclass(dialog_.Item(IDC_SINGLE_PORT_TAB));
    singlePortTab_.AddPage(port1, IDD_PORT_PAGE, &singlePortPage_);
    singlePortTab_.CreatePages();
    dialog_.ShowItem(IDC_SINGLE_PORT_TAB, true);

    // Two-port tab: two pages, hidden.
    twoPortTab_.Subclass(dialog_.Item(IDC_TWO_PORT_TAB));
    twoPortTab_.AddPage(port1, IDD_PORT_PAGE, &twoPortPage1_);
    twoPortTab_.AddPage(port2, IDD_PORT_PAGE, &twoPortPage2_);
    twoPortTab_.CreatePages();
    dialog_.ShowItem(IDC_TWO_PORT_TAB, false);

    // The "Port 2" page cannot choose a destination kind, clear its buffer on
    // connection or close connections on link loss.
    twoPortPage2_.EnableItem(IDC_PP_CONN_TYPE, false);
    twoPortPage2_.EnableItem(IDC_PP_CLEAR_ON_CONNECT, false);
    twoPortPage2_.EnableItem(IDC_PP_CLOSE_ON_LOSS, false);
    twoPortDisplay_ = false;

    // The retry row is hidden on every page.
    for (PortPageDialog* page : {&singlePortPage_, &twoPortPage2_, &twoPortPage1_}) {
        page->ShowItem(IDC_PP_RETRY_LABEL, false);
        page->ShowItem(IDC_PP_HELP_RETRY, false);
        page->ShowItem(IDC_PP_RETRY, false);
    }

    // The pages post their "Set Port" requests to the main dialog.
    for (PortPageDialog* page : {&singlePortPage_, &twoPortPage1_, &twoPortPage2_}) page->SetMainDialog(dialog_.hwnd());
}

void RecordPanel::EnableSetPortButtons(bool enable) {
    for (PortPageDialog* page : {&singlePortPage_, &twoPortPage1_, &twoPortPage2_})
        page->EnableItem(IDC_PP_SET_PORT, enable);
}

void RecordPanel::ShowSinglePageSetPort() { singlePortPage_.ShowItem(IDC_PP_SET_PORT, true); }

void RecordPanel::ExchangeData(dlgkit::DataExchange& dx) {
    dx.Number(IDC_DEVICE_TYPE, deviceType_);
    dx.Number(IDC_DEVICE_SUBTYPE, deviceSubtype_);
    dx.Number(IDC_SERIAL_NUMBER, serialNumber_);
    dx.Number(IDC_HARDWARE_VERSION, hardwareVersion_);
    dx.Number(IDC_SOFTWARE_VERSION, softwareVersion_);
    dx.Text(IDC_NAME, deviceName_);
    dx.Number(IDC_WEB_PORT, webPort_);
    dx.Text(IDC_USER, userName_);
    dx.Text(IDC_PASSWORD, password_);
}

void RecordPanel::ShowRecord() {
    dlgkit::Dialog& d = dialog_;
    const PanelView v = ShowRecordView(record_);
    // Identity numbers and name are data values, moved by the refresh.
    deviceType_ = v.identity[0];
    deviceSubtype_ = v.identity[1];
    serialNumber_ = v.identity[2];
    hardwareVersion_ = v.identity[3];
    softwareVersion_ = v.identity[4];
    deviceName_ = v.deviceName;
    // The hardware address, "%02X" per box.
    for (int i = 0; i < 6; ++i) d.SetItemText(kMacBoxes[i], platform::BytesToWide(v.macBoxes[i]));
    dlgkit::IpAddressCtrl(d.Item(IDC_IP)).SetAddress(v.ipAddress.data());
    dlgkit::IpAddressCtrl(d.Item(IDC_GATEWAY)).SetAddress(v.gateway.data());
    dlgkit::IpAddressCtrl(d.Item(IDC_MASK)).SetAddress(v.subnetMask.data());
    // DHCP decides whether the addresses can be typed.
    d.SetChecked(IDC_DHCP, v.dhcpChecked);
    for (int id : {IDC_IP, IDC_GATEWAY, IDC_MASK}) d.EnableItem(id, v.addressesEnabled);
    d.SetChecked(IDC_SERIAL_NEGO, v.serialNegotiationChecked);
    // One or two ports, by byte 75.
    twoPortDisplay_ = v.twoPortDisplay;
    d.ShowItem(IDC_TWO_PORT_TAB, twoPortDisplay_);
    d.ShowItem(IDC_SINGLE_PORT_TAB, !twoPortDisplay_);
    // Every page, whichever display is active.
    singlePortPage_.ShowBlock(record_);
    twoPortPage2_.ShowBlock(record_);
    twoPortPage1_.ShowBlock(record_);
    // The data values reach their controls with the refresh.
    PostMessageW(d.hwnd(), WM_CFG_REFRESH, 0, 0);
}

void RecordPanel::OnRefresh() {
    dialog_.UpdateData(false);
    singlePortPage_.UpdateData(false);
    twoPortPage2_.UpdateData(false);
    twoPortPage1_.UpdateData(false);
}

void RecordPanel::StoreRecord(bool withMac) {
    dlgkit::Dialog& d = dialog_;
    // The boxes a store may show run a message loop; a record read from a
    // module meanwhile is kept until the caller has taken what it stored.
    storing_ = true;

    // Control contents into the data values.
    d.UpdateData(true);

    PanelControls c;
    // The name box holds at most 20 bytes of text in the record.
    c.deviceName = platform::CutToWholeChars(deviceName_, RecordLayout::kDeviceNameWidth - 1, platform::AcpLeadBytes());
    // The hardware-address boxes, each read up to its first 4 characters.
    if (withMac) {
        for (int i = 0; i < 6; ++i) c.macBoxes[i] = platform::WideToBytes(d.ItemText(kMacBoxes[i]).substr(0, 4));
    }
    // Addresses, a blank field as 0, disabled or not.
    dlgkit::IpAddressCtrl(d.Item(IDC_IP)).GetAddress(c.ipAddress.data());
    dlgkit::IpAddressCtrl(d.Item(IDC_MASK)).GetAddress(c.subnetMask.data());
    dlgkit::IpAddressCtrl(d.Item(IDC_GATEWAY)).GetAddress(c.gateway.data());
    c.dhcpChecked = d.IsChecked(IDC_DHCP);
    c.passwordChecked = d.IsChecked(IDC_PASSWORD_ON);
    c.serialNegotiationChecked = d.IsChecked(IDC_SERIAL_NEGO);
    // The credentials last accepted (zero until then).
    StoreRecordFields(record_, c, login_, withMac);

    // The pages of the active display; the other page's block stays.
    if (twoPortDisplay_) {
        twoPortPage2_.StoreBlock(record_);
        twoPortPage1_.StoreBlock(record_);
    } else {
        singlePortPage_.StoreBlock(record_);
    }

    storing_ = false;
}

bool RecordPanel::ValidateAddresses() {
    if (AddressesValid(record_)) return true;
    dialog_.MessageBox(platform::UiWide(ConfigTexts::kBadAddresses), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void RecordPanel::ApplyReadRecord(const std::uint8_t* data204) {
    if (storing_) {
        // A store is showing a box; the read is shown once the store is over.
        std::memcpy(pendingRead_, data204, sizeof pendingRead_);
        readPending_ = true;
        return;
    }
    record_.ReplaceWhole(data204);
    ShowRecord();
    // The controls a read enables, whatever the display gave them.
    for (int id : kReadEnablesMain) dialog_.EnableItem(id, true);
    for (int id : kReadEnablesPage) singlePortPage_.EnableItem(id, true);
    // The retry row stays hidden.
    for (int id : {IDC_PP_RETRY_LABEL, IDC_PP_HELP_RETRY, IDC_PP_RETRY}) singlePortPage_.ShowItem(id, false);
    dialog_.ShowStatusText(platform::UiText(ConfigTexts::kGetSuccess));
}

void RecordPanel::ApplyPendingRead() {
    if (!readPending_ || storing_) return;
    readPending_ = false;
    uint8_t data[sizeof pendingRead_];
    std::memcpy(data, pendingRead_, sizeof data);
    ApplyReadRecord(data);
}

void RecordPanel::OnDhcp() {
    const bool dhcp = dialog_.IsChecked(IDC_DHCP);
    for (int id : {IDC_IP, IDC_GATEWAY, IDC_MASK}) dialog_.EnableItem(id, !dhcp);
}

void RecordPanel::OnUserLogin() {
    if (!dialog_.IsChecked(IDC_USER_LOGIN)) return;
    UserInfoDialog info(record_, login_);
    info.DoModal(dialog_.hwnd());
}

// The port-2 box is always hidden; the display follows byte 75 of the record
// shown, never this box.
void RecordPanel::OnEnablePort2() {}

void RecordPanel::OnFieldHelp(UINT id) {
    const HelpEntry* entry = FindHelpEntry(HelpDialog::MainDialog, static_cast<int>(id));
    if (!entry) return;
    dialog_.MessageBox(platform::UiWide(entry->text), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace modcfg
