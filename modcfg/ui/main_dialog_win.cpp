// ConfigMainDialog: construction, the message map, the initialisation in its
// fixed order, the English texts, the status line, the About box and the
// drawing of the minimised icon.
#include "modcfg/ui/main_dialog_win.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "dlgkit/app.h"
#include "modcfg/record/config_texts.h"
#include "modcfg/record/device_config.h"
#include "modcfg/resources/messages_win.h"
#include "modcfg/resources/resource.h"
#include "modcfg/ui/dialog_controls_win.h"
#include "modcfg/ui/status_text.h"
#include "modcfg/ui/text_win.h"
#include "platform/codepage_win.h"
#include "platform/ui_text_win.h"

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

// Formats a printf-style message of any length.
std::string FormatMessageV(const char* format, va_list args) {
    if (!format || !*format) return {};
    std::vector<char> buf(512);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int n = std::vsnprintf(buf.data(), buf.size(), format, copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
        if (buf.size() >= (1u << 20)) return std::string(buf.data());
        // The length needed when the library tells it; otherwise a bigger guess.
        buf.resize(n >= 0 ? static_cast<size_t>(n) + 1 : buf.size() * 4);
    }
}

}  // namespace

ConfigMainDialog::ConfigMainDialog() : modcfg::DialogHost(IDD_MAIN) {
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
    exchange_.Attach(*this);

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
    platform::ChooseUiLanguage();

    SetUpModuleList();
    if (!platform::UiChinese()) ApplyEnglishTexts();

    // The hardware-address boxes take no input.
    for (int id : modcfg::kMacBoxes) EnableItem(id, false);

    // The adapter selector and the first adapter.
    adapters_.List(0, true);

    panel_.ClearRecord();
    // The port pages in their tabs, set up by the panel that owns them.
    panel_.CreatePages();
    LimitNameBox();
    // The port-2 box stays hidden.
    ShowItem(IDC_ENABLE_PORT2, false);

    // Default focus.
    return TRUE;
}

void ConfigMainDialog::SetUpModuleList() {
    moduleList_.Attach(hwnd(), IDC_MODULE_LIST);
    moduleList_.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    moduleList_.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    moduleList_.InsertColumn(0, platform::UiWide(kColumnName), LVCFMT_CENTER, 66);
    moduleList_.InsertColumn(1, platform::UiWide(kColumnIp), LVCFMT_CENTER, 110);
    moduleList_.InsertColumn(2, platform::UiWide(kColumnMac), LVCFMT_CENTER, 140);
    moduleList_.InsertColumn(3, platform::UiWide(kColumnVersion), LVCFMT_CENTER, 40);
}

void ConfigMainDialog::ApplyEnglishTexts() {
    SetWindowTextW(hwnd(), L"Net Module Configure");
    for (const EnglishText& t : kEnglishTexts) SetItemText(t.id, t.text);
}

void ConfigMainDialog::LimitNameBox() {
    // The module name takes at most 20 characters, and at most the 20 bytes
    // of the ANSI code page that its field in the record holds: a Chinese
    // character takes two of them.
    constexpr size_t kNameBytes = modcfg::RecordLayout::kDeviceNameWidth - 1;
    SendDlgItemMessageW(hwnd(), IDC_NAME, EM_LIMITTEXT, kNameBytes, 0);
    nameBox_.Attach(Item(IDC_NAME), kNameBytes, dlgkit::ByteLimitedEdit::Lines::Single);
}

void ConfigMainDialog::ShowStatus(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatMessageV(format, args);
    va_end(args);
    ShowStatusText(message);
}

void ConfigMainDialog::ShowStatusText(const std::string& utf8) {
    const std::wstring text = BuildStatusText(platform::UiWide(modcfg::ConfigTexts::kStatusPrefix),
                                              platform::BytesToWide(utf8, CP_UTF8), modcfg::AnsiByteLength);
    RunOnUiThread([this, &text] { SetItemText(IDC_STATUS, text); });
}

void ConfigMainDialog::EnableControl(modcfg::ExchangeControl role) { EnableItem(modcfg::DialogControlId(role), true); }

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
