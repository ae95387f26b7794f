// Port page: opening, showing and storing its block, the mode, random-port
// and connection-type handlers, "Set Port" and the field help.
//
// Every function here runs on the UI thread: a record read from a module is
// shown from the UI thread too, so ShowBlock never runs on the exchange's
// worker.
#include "modcfg/ui/port_page_win.h"

#include "dlgkit/controls.h"
#include "dlgkit/text.h"
#include "modcfg/record/config_rules.h"
#include "modcfg/record/config_texts.h"
#include "modcfg/resources/messages_win.h"
#include "modcfg/resources/resource.h"
#include "modcfg/ui/help_texts.h"
#include "platform/codepage_win.h"
#include "platform/ui_text_win.h"

namespace modcfg {

namespace {

// The domain group and the IP group share one place on the page.
const int kDomainGroup[] = {IDC_PP_DNS_LABEL,   IDC_PP_DOMAIN_LABEL, IDC_PP_HELP_DNS,
                            IDC_PP_HELP_DOMAIN, IDC_PP_DNS,          IDC_PP_DOMAIN};
const int kIpGroup[] = {IDC_PP_DEST_IP_LABEL, IDC_PP_DEST_IP, IDC_PP_HELP_DEST_IP};
// Controls that only a mode other than TCP SERVER uses.
const int kModePeers[] = {IDC_PP_RANDOM, IDC_PP_CONN_TYPE, IDC_PP_DEST_IP, IDC_PP_DEST_PORT};

struct PageText {
    int id;
    const wchar_t* english;
};

const PageText kEnglishTexts[] = {
    {IDC_PP_MODE_LABEL, L"Mode:"},           {IDC_PP_LOCAL_PORT_LABEL, L"Local Port:"},
    {IDC_PP_CONN_TYPE_LABEL, L"Conn Type:"}, {IDC_PP_DEST_IP_LABEL, L"Dest IP:"},
    {IDC_PP_DEST_PORT_LABEL, L"Dest Port:"}, {IDC_PP_BAUD_LABEL, L"Baud:"},
    {IDC_PP_DATA_BITS_LABEL, L"Data Bit:"},  {IDC_PP_STOP_BITS_LABEL, L"Stop Bit:"},
    {IDC_PP_PARITY_LABEL, L"Parity:"},       {IDC_PP_LINK_LOSS_LABEL, L"Conn Lost:"},
    {IDC_PP_PACK_LEN_LABEL, L"Pack Len:"},   {IDC_PP_PACK_TIME_LABEL, L"Pack TimeOut:"},
    {IDC_PP_CONNECT_LABEL, L"Reconnect:"},   {IDC_PP_RANDOM, L"Random:"},
    {IDC_PP_CLOSE_ON_LOSS, L"Close Conn"},   {IDC_PP_CLEAR_ON_CONNECT, L"Clear Buff"},
    {IDC_PP_DOMAIN_LABEL, L"DNS:"},          {IDC_PP_SET_PORT, L"Set Port"},
};

}  // namespace

PortPageDialog::PortPageDialog(int index) : dlgkit::Dialog(IDD_PORT_PAGE), portIndex_(index) {}

const dlgkit::MessageMap* PortPageDialog::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        dlgkit::OnCommand<&PortPageDialog::OnModeChange>(IDC_PP_MODE, CBN_SELCHANGE),
        dlgkit::OnCommand<&PortPageDialog::OnRandomClick>(IDC_PP_RANDOM),
        dlgkit::OnCommand<&PortPageDialog::OnConnTypeChange>(IDC_PP_CONN_TYPE, CBN_SELCHANGE),
        dlgkit::OnCommand<&PortPageDialog::OnSetPort>(IDC_PP_SET_PORT),
        dlgkit::OnCommandRange<&PortPageDialog::OnFieldHelp>(IDC_PP_HELP_FIRST, IDC_PP_HELP_LAST, STN_CLICKED),
    };
    static const dlgkit::MessageMap map{dlgkit::Dialog::GetMessageMap(), entries};
    return &map;
}

void PortPageDialog::AddTemplateItems() {
    static const wchar_t* const modes[] = {L"TCP SERVER", L"TCP CLIENT", L"UDP SERVER", L"UDP CLIENT"};
    static const wchar_t* const bauds[] = {L"300",   L"600",   L"1200",  L"2400",   L"4800",   L"9600",   L"14400",
                                           L"19200", L"38400", L"57600", L"115200", L"230400", L"460800", L"921600"};
    static const wchar_t* const dataBits[] = {L"5", L"6", L"7", L"8"};
    static const wchar_t* const stopBits[] = {L"1", L"2"};
    dlgkit::ComboBox mode(Item(IDC_PP_MODE)), baud(Item(IDC_PP_BAUD)), data(Item(IDC_PP_DATA_BITS)),
        stop(Item(IDC_PP_STOP_BITS));
    for (const wchar_t* s : modes) mode.AddString(s);
    for (const wchar_t* s : bauds) baud.AddString(s);
    for (const wchar_t* s : dataBits) data.AddString(s);
    for (const wchar_t* s : stopBits) stop.AddString(s);
}

void PortPageDialog::ShowDomainGroup(bool domain) {
    for (int id : kDomainGroup) ShowItem(id, domain);
    for (int id : kIpGroup) ShowItem(id, !domain);
}

BOOL PortPageDialog::OnInitDialog() {
    // The items the template lists come first, so the page opens as if its
    // lists had been filled by the template itself.
    AddTemplateItems();
    // The framework's initialisation: data values (0, empty) into the controls.
    dlgkit::Dialog::OnInitDialog();

    // The IP group and the destination port shown, the domain group hidden.
    for (int id : kDomainGroup) ShowItem(id, false);
    for (int id : {IDC_PP_DEST_IP_LABEL, IDC_PP_DEST_PORT_LABEL, IDC_PP_DEST_IP, IDC_PP_DEST_PORT, IDC_PP_HELP_DEST_IP,
                   IDC_PP_HELP_DEST_PORT})
        ShowItem(id, true);

    // English captions over the template's Chinese ones.
    if (!platform::UiChinese())
        for (const PageText& t : kEnglishTexts) SetItemText(t.id, t.english);

    // The connection types and the parity items of the language.
    dlgkit::ComboBox conn(Item(IDC_PP_CONN_TYPE)), parity(Item(IDC_PP_PARITY));
    conn.AddString(L"IP");
    conn.AddString(platform::UiWide(ConfigTexts::kConnTypeDomain));
    for (const platform::TextPair& item : ConfigTexts::kParityItems) parity.AddString(platform::UiWide(item));

    // "IP" and "TCP SERVER" selected; the serial lists without a selection.
    conn.SetCurSel(0);
    dlgkit::ComboBox(Item(IDC_PP_MODE)).SetCurSel(0);

    // TCP SERVER needs none of these.
    for (int id : kModePeers) EnableItem(id, false);
    return TRUE;
}

void PortPageDialog::DoDataExchange(dlgkit::DataExchange& dx) {
    dx.Number(IDC_PP_MODE_ECHO, modeEcho);
    dx.Number(IDC_PP_LOCAL_PORT, localPort);
    dx.Number(IDC_PP_DEST_PORT, destPort);
    dx.Text(IDC_PP_DOMAIN, domainName);
    dx.Number(IDC_PP_DNS_PORT, dnsPort);
    dx.Number(IDC_PP_PACK_LEN, packLength);
    dx.Number(IDC_PP_PACK_TIMEOUT, packTimeout);
    dx.Number(IDC_PP_RETRY, retryCount);
}

void PortPageDialog::ShowBlock(const DeviceConfig& record) {
    const PortPageView v = ShowBlockView(record, portIndex_);
    dlgkit::ComboBox mode(Item(IDC_PP_MODE)), baud(Item(IDC_PP_BAUD)), data(Item(IDC_PP_DATA_BITS)),
        stop(Item(IDC_PP_STOP_BITS)), parity(Item(IDC_PP_PARITY)), conn(Item(IDC_PP_CONN_TYPE));

    // The mode and the controls it needs; the "Port 2" page never chooses a
    // destination kind.
    modeEcho = v.modeEcho;
    mode.SetCurSel(v.modeSel);
    for (int id : kModePeers) EnableItem(id, v.modePeersEnabled);
    if (portIndex_ == 0) EnableItem(IDC_PP_CONN_TYPE, false);
    // Local port and destination.
    SetChecked(IDC_PP_RANDOM, v.randomChecked);
    EnableItem(IDC_PP_LOCAL_PORT, v.localPortEnabled);
    localPort = v.localPort;
    dlgkit::IpAddressCtrl(Item(IDC_PP_DEST_IP)).SetAddress(v.destIp.data());
    destPort = v.destPort;
    // Serial settings; a rate outside the list leaves the list as it is.
    if (v.baudSel >= 0) baud.SetCurSel(v.baudSel);
    data.SetCurSel(v.dataBitsSel);
    stop.SetCurSel(v.stopBitsSel);
    parity.SetCurSel(v.paritySel);
    // Flags and packing.
    SetChecked(IDC_PP_CLOSE_ON_LOSS, v.closeOnLinkLoss);
    SetChecked(IDC_PP_CLEAR_ON_CONNECT, v.clearOnConnect);
    packLength = v.packLength;
    packTimeout = v.packTimeout;
    retryCount = v.retryCount;
    // Connection type, domain name and the group shown.
    conn.SetCurSel(v.connTypeSel);
    domainName = v.domainName;
    ShowDomainGroup(v.domainGroupShown);
}

void PortPageDialog::StoreBlock(DeviceConfig& record) {
    // Control contents into the data values (a failing number field has
    // shown its prompt; it and the values after it keep their contents).
    UpdateData(true);

    dlgkit::ComboBox mode(Item(IDC_PP_MODE)), baud(Item(IDC_PP_BAUD)), data(Item(IDC_PP_DATA_BITS)),
        stop(Item(IDC_PP_STOP_BITS)), parity(Item(IDC_PP_PARITY)), conn(Item(IDC_PP_CONN_TYPE));
    PortPageControls c;
    c.modeSel = mode.CurSel();
    c.randomChecked = IsChecked(IDC_PP_RANDOM);
    c.localPort = localPort;
    c.connTypeSel = conn.CurSel();
    dlgkit::IpAddressCtrl(Item(IDC_PP_DEST_IP)).GetAddress(c.destIp.data());
    c.destPort = destPort;
    c.baudSel = baud.CurSel();
    c.dataBitsSel = data.CurSel();
    c.stopBitsSel = stop.CurSel();
    c.paritySel = parity.CurSel();
    c.closeOnLinkLoss = IsChecked(IDC_PP_CLOSE_ON_LOSS);
    c.packLength = packLength;
    c.packTimeout = packTimeout;
    c.clearOnConnect = IsChecked(IDC_PP_CLEAR_ON_CONNECT);
    // The field holds 33 bytes of text: a longer name keeps its first 33
    // bytes, without splitting a double-byte character.
    c.domainName = platform::CutToWholeChars(domainName, PortLayout::kDomainNameWidth - 1, platform::AcpLeadBytes());
    c.retryCount = retryCount;

    // The block in its fixed order, with the packing-length warning at its
    // place; the store goes on after it.
    modcfg::StoreBlock(record, portIndex_, c, [this] {
        MessageBox(platform::UiWide(ConfigTexts::kPackLengthTooLong), MB_OK | MB_ICONEXCLAMATION);
    });
}

void PortPageDialog::OnModeChange() {
    if (dlgkit::ComboBox(Item(IDC_PP_MODE)).CurSel() != 0) {
        for (int id : kModePeers) EnableItem(id, true);
        return;
    }
    // TCP SERVER: no random port, no destination kind or address; the local
    // port is used. The destination port keeps its state.
    EnableItem(IDC_PP_RANDOM, false);
    EnableItem(IDC_PP_CONN_TYPE, false);
    EnableItem(IDC_PP_DEST_IP, false);
    EnableItem(IDC_PP_LOCAL_PORT, true);
    SetChecked(IDC_PP_RANDOM, false);
}

void PortPageDialog::OnRandomClick() { EnableItem(IDC_PP_LOCAL_PORT, !IsChecked(IDC_PP_RANDOM)); }

void PortPageDialog::OnConnTypeChange() {
    // The "Port 2" page keeps the IP group whatever is chosen; its choice is
    // still stored.
    if (portIndex_ != 1) return;
    ShowDomainGroup(dlgkit::ComboBox(Item(IDC_PP_CONN_TYPE)).CurSel() == 1);
}

void PortPageDialog::OnSetPort() {
    if (mainDialog_) PostMessageW(mainDialog_, WM_CFG_SET_PORT, static_cast<WPARAM>(portIndex_), 0);
}

void PortPageDialog::OnFieldHelp(UINT id) {
    const HelpEntry* entry = FindHelpEntry(HelpDialog::PortPage, static_cast<int>(id));
    if (!entry) return;
    MessageBox(platform::UiWide(entry->text), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace modcfg
