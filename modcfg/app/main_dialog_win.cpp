// ConfigMainDialog: construction, the message map, the initialisation in its
// fixed order, the English texts, the status line, the About box and the
// drawing of the minimised icon.
#include "modcfg/app/main_dialog_win.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

#include "dlgkit/app.h"
#include "modcfg/app/status_text.h"
#include "modcfg/app/ui_language.h"
#include "modcfg/config/config_texts.h"
#include "modcfg/config/device_config.h"
#include "modcfg/config/text_win.h"
#include "modcfg/protocol/dialog_controls_win.h"
#include "modcfg/resources/messages_win.h"
#include "modcfg/resources/resource.h"

using modcfg::UiWide;
using modcfg::ConfigTexts::kColumnIp;
using modcfg::ConfigTexts::kColumnMac;
using modcfg::ConfigTexts::kColumnName;
using modcfg::ConfigTexts::kColumnVersion;

namespace {

// The About box: template IDD_ABOUT, no behaviour of its own.
class AboutDialog : public dlgkit::Dialog {
public:
    AboutDialog() : dlgkit::Dialog(IDD_ABOUT) {}
};

struct EnglishText {
    int id;
    const wchar_t* text;
};

// English captions over the template's Chinese ones; labels missing here keep
// their Chinese.
const EnglishText kEnglishTexts[] = {
    {IDC_ADAPTER_LABEL, L"Adapter:"},
    {IDC_ADAPTER_REFRESH, L"Refresh"},
    {IDC_MODULE_GROUP, L"Module List(Double Click to get configuration)"},
    {IDC_SEARCH, L"Search"},
    {IDC_FACTORY_RESET, L"Reset"},
    {IDC_LOAD_CONFIG, L"Load Config"},
    {IDC_SAVE_CONFIG, L"Save Config"},
    {IDC_BASIC_GROUP, L"Basic"},
    {IDC_NAME_LABEL, L"Name:"},
    {IDC_DHCP, L"On"},
    {IDC_IP_LABEL, L"IP:"},
    {IDC_MASK_LABEL, L"Mask:"},
    {IDC_GATEWAY_LABEL, L"GateWay:"},
    {IDC_SERIAL_NEGO_LABEL, L"Serial Nego:"},
    {IDC_SERIAL_NEGO, L"On"},
    {IDC_SET_ALL, L"Set ALL"},
    {IDC_STATUS, L"Operation Status:"},
    {IDC_USER_LOGIN_LABEL, L"User Login:"},
    {IDC_USER_LOGIN, L"On"},
    {IDC_SET_BASIC, L"Set Basic"},
};

const int kMacBoxes[] = {IDC_MAC0, IDC_MAC1, IDC_MAC2, IDC_MAC3, IDC_MAC4, IDC_MAC5};

// Formats a wide printf-style message of any length.
std::wstring FormatMessageV(const wchar_t* format, va_list args) {
    if (!format || !*format) return {};
    std::vector<wchar_t> buf(512);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int n = vswprintf(buf.data(), buf.size(), format, copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < buf.size()) return std::wstring(buf.data(), static_cast<size_t>(n));
        if (buf.size() >= (1u << 20)) return std::wstring(buf.data());
        buf.resize(buf.size() * 4);
    }
}

}  // namespace

ConfigMainDialog::ConfigMainDialog() : dlgkit::Dialog(IDD_MAIN) {
    icon_ = LoadIconW(dlgkit::ResourceInstance(), MAKEINTRESOURCEW(IDI_APP));
}

// The exchange is stopped before any part goes: a worker still running may
// use them until its end.
ConfigMainDialog::~ConfigMainDialog() { exchange_.Detach(); }

void ConfigMainDialog::OnDestroy() { exchange_.Detach(); }

const dlgkit::MessageMap* ConfigMainDialog::GetMessageMap() const {
    using C = ConfigMainDialog;
    static const dlgkit::MessageEntry entries[] = {
        dlgkit::OnMessageOrDefault<&C::OnSysCommand>(WM_SYSCOMMAND),
        dlgkit::OnMessageOrDefault<&C::OnPaint>(WM_PAINT),
        dlgkit::OnMessage<&C::OnQueryDragIcon>(WM_QUERYDRAGICON),
        dlgkit::OnCommand<&C::OnSearch>(IDC_SEARCH),
        // A single click on the module list only selects a row.
        dlgkit::OnNotify<&C::OnGetConfig>(IDC_MODULE_LIST, NM_DBLCLK),
        dlgkit::OnCommand<&C::OnFactoryReset>(IDC_FACTORY_RESET),
        dlgkit::OnCommand<&C::OnSetAll>(IDC_SET_ALL),
        dlgkit::OnCommand<&C::OnSetBasic>(IDC_SET_BASIC),
        dlgkit::OnCommand<&C::OnAdapterChange>(IDC_ADAPTER, CBN_SELCHANGE),
        dlgkit::OnCommand<&C::OnAdapterRefresh>(IDC_ADAPTER_REFRESH),
        dlgkit::OnCommand<&C::OnSave>(IDC_SAVE_CONFIG),
        dlgkit::OnCommand<&C::OnLoad>(IDC_LOAD_CONFIG),
        dlgkit::OnCommand<&C::OnDhcp>(IDC_DHCP),
        dlgkit::OnCommand<&C::OnUserLogin>(IDC_USER_LOGIN),
        dlgkit::OnCommand<&C::OnEnablePort2>(IDC_ENABLE_PORT2),
        dlgkit::OnCommandRange<&C::OnFieldHelp>(IDC_HELP_FIRST, IDC_HELP_LAST, STN_CLICKED),
        dlgkit::OnMessage<&C::OnTimer>(WM_TIMER),
        dlgkit::OnMessage<&C::OnReservedMessage>(WM_CFG_RESERVED),
        dlgkit::OnMessage<&C::OnSetPortMessage>(WM_CFG_SET_PORT),
        dlgkit::OnMessage<&C::OnRefresh>(WM_CFG_REFRESH),
    };
    // No OK or Cancel handling of its own: Enter and Escape end the dialog
    // through the framework's defaults.
    static const dlgkit::MessageMap map{dlgkit::Dialog::GetMessageMap(), entries};
    return &map;
}

BOOL ConfigMainDialog::OnInitDialog() {
    dlgkit::Dialog::OnInitDialog();
    // Expected output on the debugger channel.
    OutputDebugStringA("OnInitDialog.\n");
    // The exchange's updates run on this thread, through this dialog.
    exchange_.Attach(hwnd(), this);

    // The About entry at the end of the system menu.
    if (HMENU sys = GetSystemMenu(hwnd(), FALSE)) {
        wchar_t text[128] = {};
        if (LoadStringW(dlgkit::ResourceInstance(), IDS_ABOUTBOX, text, 128) > 0 && text[0]) {
            AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(sys, MF_STRING, IDM_ABOUTBOX, text);
        }
    }

    // The program icon, big and small.
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

    // The interface language, from the system's default language.
    modcfg::SetUiLanguage(LanguageForLangId(GetSystemDefaultLangID()));

    SetUpModuleList();
    if (!modcfg::UiChinese()) ApplyEnglishTexts();

    // The hardware-address boxes take no input.
    for (int id : kMacBoxes) EnableItem(id, false);

    // The adapter selector and the first adapter.
    adapters_.List(0, true);

    panel_.ClearRecord();
    SetUpPages();
    // The pages post their "Set Port" requests to this dialog.
    panel_.ConnectPages();

    // Default focus.
    return TRUE;
}

void ConfigMainDialog::SetUpModuleList() {
    moduleList_.Attach(hwnd(), IDC_MODULE_LIST);
    moduleList_.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    moduleList_.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    moduleList_.InsertColumn(0, UiWide(kColumnName), LVCFMT_CENTER, 66);
    moduleList_.InsertColumn(1, UiWide(kColumnIp), LVCFMT_CENTER, 110);
    moduleList_.InsertColumn(2, UiWide(kColumnMac), LVCFMT_CENTER, 140);
    moduleList_.InsertColumn(3, UiWide(kColumnVersion), LVCFMT_CENTER, 40);
}

void ConfigMainDialog::ApplyEnglishTexts() {
    SetWindowTextW(hwnd(), L"Net Module Configure");
    for (const EnglishText& t : kEnglishTexts) SetItemText(t.id, t.text);
}

void ConfigMainDialog::SetUpPages() {
    const std::wstring port1 = UiWide(modcfg::ConfigTexts::kPort1Tab);
    const std::wstring port2 = UiWide(modcfg::ConfigTexts::kPort2Tab);
    modcfg::PortPageDialog& single = panel_.SinglePortPage();
    modcfg::PortPageDialog& two1 = panel_.TwoPortPage1();
    modcfg::PortPageDialog& two2 = panel_.TwoPortPage2();

    // Single-port tab: one page, shown.
    singlePortTab_.Subclass(Item(IDC_SINGLE_PORT_TAB));
    singlePortTab_.AddPage(port1, IDD_PORT_PAGE, &single);
    singlePortTab_.CreatePages();
    ShowItem(IDC_SINGLE_PORT_TAB, true);

    // Two-port tab: two pages, hidden.
    twoPortTab_.Subclass(Item(IDC_TWO_PORT_TAB));
    twoPortTab_.AddPage(port1, IDD_PORT_PAGE, &two1);
    twoPortTab_.AddPage(port2, IDD_PORT_PAGE, &two2);
    twoPortTab_.CreatePages();
    ShowItem(IDC_TWO_PORT_TAB, false);

    // The "Port 2" page cannot choose a destination kind, clear its buffer on
    // connection or close connections on link loss.
    two2.EnableItem(IDC_PP_CONN_TYPE, false);
    two2.EnableItem(IDC_PP_CLEAR_ON_CONNECT, false);
    two2.EnableItem(IDC_PP_CLOSE_ON_LOSS, false);

    // The retry row is hidden on every page.
    for (modcfg::PortPageDialog* page : {&single, &two2, &two1}) {
        page->ShowItem(IDC_PP_RETRY_LABEL, false);
        page->ShowItem(IDC_PP_HELP_RETRY, false);
        page->ShowItem(IDC_PP_RETRY, false);
    }

    // The module name takes at most 20 characters, and at most the 20 bytes
    // of the ANSI code page that its field in the record holds: a Chinese
    // character takes two of them.
    constexpr size_t kNameBytes = modcfg::RecordLayout::kDeviceNameWidth - 1;
    SendDlgItemMessageW(hwnd(), IDC_NAME, EM_LIMITTEXT, kNameBytes, 0);
    nameBox_.Attach(Item(IDC_NAME), kNameBytes, dlgkit::ByteLimitedEdit::Lines::Single);

    // The port-2 box stays hidden.
    ShowItem(IDC_ENABLE_PORT2, false);
}

void ConfigMainDialog::ShowStatus(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::wstring message = FormatMessageV(format, args);
    va_end(args);
    ShowStatusMessage(message);
}

void ConfigMainDialog::ShowStatusMessage(const std::wstring& message) {
    const std::wstring text =
        BuildStatusText(UiWide(modcfg::ConfigTexts::kStatusPrefix), message, modcfg::AnsiByteLength);
    RunOnUiThread([this, &text] { SetItemText(IDC_STATUS, text); });
}

modcfg::AdapterChoice ConfigMainDialog::ChosenAdapter() const {
    const LocalAdapter adapter = adapters_.Chosen();
    modcfg::AdapterChoice choice;
    choice.address = adapter.address;
    for (size_t i = 0; i < choice.mac.size(); ++i) choice.mac[i] = adapter.mac[i];
    return choice;
}

void ConfigMainDialog::ShowExchangeStatus(const std::string& utf8) {
    ShowStatusMessage(utf8.empty() ? std::wstring() : modcfg::WideFromUtf8(utf8));
}

void ConfigMainDialog::EnableExchangeControl(modcfg::ExchangeControl role) {
    EnableItem(modcfg::DialogControlId(role), true);
}

void ConfigMainDialog::OnSearch() {
    const modcfg::AdapterChoice adapter = ChosenAdapter();
    search_.Start(hwnd(), adapter.address, adapter.mac, modcfg::UiChinese());
}

LRESULT ConfigMainDialog::OnSetPortMessage(WPARAM portIndex, LPARAM) {
    commands_.OnSetPort(portIndex);
    return 0;
}

LRESULT ConfigMainDialog::OnTimer(WPARAM, LPARAM) {
    commands_.OnRebootTimer();
    return 0;
}

LRESULT ConfigMainDialog::OnRefresh(WPARAM, LPARAM) {
    panel_.OnRefresh();
    return 0;
}

bool ConfigMainDialog::OnSysCommand(WPARAM wParam, LPARAM, LRESULT& result) {
    if ((wParam & 0xFFF0) != IDM_ABOUTBOX) return false;
    AboutDialog about;
    about.DoModal(hwnd());
    result = 0;
    return true;
}

// Minimised: the icon centred in the client area over its erased background.
// Otherwise the default painting.
bool ConfigMainDialog::OnPaint(WPARAM, LPARAM, LRESULT& result) {
    if (!IsIconic(hwnd())) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    SendMessageW(hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int cx = GetSystemMetrics(SM_CXICON);
    const int cy = GetSystemMetrics(SM_CYICON);
    RECT rc;
    GetClientRect(hwnd(), &rc);
    const int x = (rc.right - rc.left - cx + 1) / 2;
    const int y = (rc.bottom - rc.top - cy + 1) / 2;
    DrawIcon(dc, x, y, icon_);
    EndPaint(hwnd(), &ps);
    result = 0;
    return true;
}

LRESULT ConfigMainDialog::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(icon_); }

LRESULT ConfigMainDialog::OnReservedMessage(WPARAM, LPARAM) { return 0; }
