// Port page: creation, the items its template lists, routing of its controls.
#include "modcfg/config/port_page_win.h"

#include "dlgkit/controls.h"
#include "modcfg/app/messages_win.h"
#include "modcfg/resources/resource.h"

PortPageDialog::PortPageDialog(int index) : dlgkit::Dialog(IDD_PORT_PAGE), portIndex(index) {}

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
    static const wchar_t* const bauds[] = {L"300",   L"600",   L"1200",   L"2400",   L"4800",
                                           L"9600",  L"14400", L"19200",  L"38400",  L"57600",
                                           L"115200", L"230400", L"460800", L"921600"};
    static const wchar_t* const dataBits[] = {L"5", L"6", L"7", L"8"};
    static const wchar_t* const stopBits[] = {L"1", L"2"};
    dlgkit::ComboBox mode(Item(IDC_PP_MODE)), baud(Item(IDC_PP_BAUD)), data(Item(IDC_PP_DATA_BITS)),
        stop(Item(IDC_PP_STOP_BITS));
    for (const wchar_t* s : modes) mode.AddString(s);
    for (const wchar_t* s : bauds) baud.AddString(s);
    for (const wchar_t* s : dataBits) data.AddString(s);
    for (const wchar_t* s : stopBits) stop.AddString(s);
}

BOOL PortPageDialog::OnInitDialog() {
    AddTemplateItems();
    dlgkit::Dialog::OnInitDialog();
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

void PortPageDialog::ShowBlock(const RecordBytes&) {}

void PortPageDialog::StoreBlock(RecordBytes&) {}

void PortPageDialog::OnModeChange() {}

void PortPageDialog::OnRandomClick() {}

void PortPageDialog::OnConnTypeChange() {}

void PortPageDialog::OnSetPort() {
    if (mainDialog) PostMessageW(mainDialog, WM_CFG_SET_PORT, static_cast<WPARAM>(portIndex), 0);
}

void PortPageDialog::OnFieldHelp(UINT) {}
