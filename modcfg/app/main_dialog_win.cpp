// ConfigMainDialog: construction, the message map, the initialisation in its
// fixed order, the English texts, the status line, the About box and the
// drawing of the minimised icon.
#include "modcfg/app/main_dialog_win.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

#include "dlgkit/app.h"
#include "dlgkit/text.h"
#include "modcfg/app/messages_win.h"
#include "modcfg/app/status_text.h"
#include "modcfg/app/ui_language.h"
#include "modcfg/resources/resource.h"

namespace {

// The About box: template 100, no behaviour of its own.
class AboutDialog : public dlgkit::Dialog {
public:
    AboutDialog() : dlgkit::Dialog(IDD_ABOUT) {}
};

struct EnglishText {
    int id;
    const wchar_t* text;
};

// Controls that change to English; labels missing here keep their Chinese.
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

// The exchange is stopped before any other member goes: a worker still
// running may use them until its end.
ConfigMainDialog::~ConfigMainDialog() { exchange.Detach(); }

void ConfigMainDialog::OnDestroy() { exchange.Detach(); }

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
    // 1. the framework's initialisation
    dlgkit::Dialog::OnInitDialog();
    OutputDebugStringA("OnInitDialog.\n");

    // 2. the About entry at the end of the system menu
    if (HMENU sys = GetSystemMenu(hwnd(), FALSE)) {
        wchar_t text[128] = {};
        if (LoadStringW(dlgkit::ResourceInstance(), IDS_ABOUTBOX, text, 128) > 0 && text[0]) {
            AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(sys, MF_STRING, IDM_ABOUTBOX, text);
        }
    }

    // 3. the program icon, big and small
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

    // 4. the interface language
    SetUiLanguage(LanguageForLangId(GetSystemDefaultLangID()));

    // 5. the module list
    SetUpModuleList();

    // 6. English texts
    if (!UiChinese()) ApplyEnglishTexts();

    // 7. the hardware-address boxes take no input
    for (int id : kMacBoxes) EnableItem(id, false);

    // 8. the adapter selector and the first adapter
    ListAdapters(0, true);

    // 9. the working record
    record.fill(0);

    // 10-17. the port pages in their tab controls
    SetUpPages();

    // 18. the pages post their "Set Port" requests to this dialog
    singlePortPage.mainDialog = hwnd();
    twoPortPage1.mainDialog = hwnd();
    twoPortPage2.mainDialog = hwnd();

    // 19. default focus
    return TRUE;
}

void ConfigMainDialog::SetUpModuleList() {
    moduleList.Attach(hwnd(), IDC_MODULE_LIST);
    moduleList.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    moduleList.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    const bool zh = UiChinese();
    moduleList.InsertColumn(0, zh ? L"设备名" : L"Name", LVCFMT_CENTER, 66);
    moduleList.InsertColumn(1, zh ? L"设备IP" : L"IP", LVCFMT_CENTER, 110);
    moduleList.InsertColumn(2, zh ? L"设备MAC" : L"MAC", LVCFMT_CENTER, 140);
    moduleList.InsertColumn(3, zh ? L"版本" : L"Ver", LVCFMT_CENTER, 40);
}

void ConfigMainDialog::ApplyEnglishTexts() {
    SetWindowTextW(hwnd(), L"Net Module Configure");
    for (const EnglishText& t : kEnglishTexts) SetItemText(t.id, t.text);
}

void ConfigMainDialog::SetUpPages() {
    // 10. the page objects exist with their indices: 1, 1 and 0
    const wchar_t* port1 = UiText(L"端口1", L"Port 1");
    const wchar_t* port2 = UiText(L"端口2", L"Port 2");

    // 11. single-port tab: one page, shown
    singlePortTab.Subclass(Item(IDC_SINGLE_PORT_TAB));
    singlePortTab.AddPage(port1, IDD_PORT_PAGE, &singlePortPage);
    singlePortTab.CreatePages();
    ShowItem(IDC_SINGLE_PORT_TAB, true);

    // 12. two-port tab: two pages, hidden
    twoPortTab.Subclass(Item(IDC_TWO_PORT_TAB));
    twoPortTab.AddPage(port1, IDD_PORT_PAGE, &twoPortPage1);
    twoPortTab.AddPage(port2, IDD_PORT_PAGE, &twoPortPage2);
    twoPortTab.CreatePages();
    ShowItem(IDC_TWO_PORT_TAB, false);

    // 13. the "Port 2" page cannot choose a destination kind, clear its buffer
    //     on connection or close connections on link loss
    twoPortPage2.EnableItem(IDC_PP_CONN_TYPE, false);
    twoPortPage2.EnableItem(IDC_PP_CLEAR_ON_CONNECT, false);
    twoPortPage2.EnableItem(IDC_PP_CLOSE_ON_LOSS, false);

    // 14. one port shown
    panel.twoPortDisplay = false;

    // 15. the retry row is hidden on every page
    for (PortPageDialog* page : {&singlePortPage, &twoPortPage2, &twoPortPage1}) {
        page->ShowItem(IDC_PP_RETRY_LABEL, false);
        page->ShowItem(IDC_PP_HELP_RETRY, false);
        page->ShowItem(IDC_PP_RETRY, false);
    }

    // 16. the module name takes at most 20 characters
    SendDlgItemMessageW(hwnd(), IDC_NAME, EM_LIMITTEXT, 20, 0);

    // 17. the port-2 box stays hidden
    ShowItem(IDC_ENABLE_PORT2, false);
}

void ConfigMainDialog::ShowStatus(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::wstring message = FormatMessageV(format, args);
    va_end(args);
    const std::wstring text = BuildStatusText(CurrentUiLanguage(), message, dlgkit::AnsiByteCount);
    RunOnUiThread([this, &text] { SetItemText(IDC_STATUS, text); });
}

LocalAdapter ConfigMainDialog::LocalAdapterCopy() const {
    std::lock_guard<std::mutex> lock(adapterLock_);
    return localAdapter_;
}

void ConfigMainDialog::SetLocalAdapter(const LocalAdapter& adapter) {
    std::lock_guard<std::mutex> lock(adapterLock_);
    localAdapter_ = adapter;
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
