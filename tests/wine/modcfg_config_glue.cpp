// Glue tests of the configuration editing under Wine, on the real
// ConfigMainDialog built from the program's own templates (loaded from
// modcfg.exe beside this test): the refresh message, a read that arrives
// while a store shows a box, and the cuts of record texts at character
// boundaries in the Chinese code page (the session runs with code page 936).
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "dlgkit/app.h"
#include "dlgkit/controls.h"
#include "modcfg/resources/resource.h"
#include "modcfg/ui/main_dialog_win.h"
#include "modcfg/ui/search_win.h"
#include "modcfg/ui/user_info_win.h"
#include "tests/wine/modcfg_glue_support.h"

namespace {

std::wstring Text(HWND w) {
    wchar_t buf[512] = {};
    GetWindowTextW(w, buf, 512);
    return buf;
}

// Waits on its own thread for a box of the process other than the main
// window, runs `whileOpen` with it (on that thread) and closes it with OK.
std::thread OnBox(HWND mainWindow, std::function<void(HWND)> whileOpen, std::atomic<bool>& answered,
                  DWORD timeoutMs = 10000) {
    return AnswerBox([mainWindow](HWND w) { return w != mainWindow; }, std::move(whileOpen), answered, timeoutMs);
}

class ConfigGlue : public ::testing::Test {
protected:
    void SetUp() override {
        UseProgramResources();
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        dialog = std::make_unique<ConfigMainDialog>();
        ASSERT_TRUE(dialog->Create(nullptr));
    }
    void TearDown() override {
        if (dialog) dialog->DestroyWindow();
        dialog.reset();
        WSACleanup();
    }
    HWND SinglePageItem(int id) { return panel().SinglePortPage().Item(id); }
    modcfg::RecordPanel& panel() { return dialog->Panel(); }
    modcfg::DeviceConfig& record() { return dialog->Panel().Record(); }
    std::unique_ptr<ConfigMainDialog> dialog;
};

modcfg::DeviceConfig NamedRecord(const char* name, uint8_t fill) {
    modcfg::DeviceConfig r;
    r.fill(fill);
    r.SetDeviceName(name);
    r.SetIpAddress({10, 0, 0, 5});
    r.Bytes()[75] = 0;
    return r;
}

TEST_F(ConfigGlue, DataValuesReachTheirControlsWithTheRefreshMessage) {
    record() = NamedRecord("First", 0x11);
    panel().ShowRecord();
    // Controls set directly are there at once; the name is a data value.
    uint8_t ip[4];
    dlgkit::IpAddressCtrl(dialog->Item(IDC_IP)).GetAddress(ip);
    EXPECT_EQ(ip[0], 10);
    EXPECT_EQ(Text(dialog->Item(IDC_NAME)), L"");
    EXPECT_EQ(Text(dialog->Item(IDC_DEVICE_TYPE)), L"0");
    PumpPending();
    EXPECT_EQ(Text(dialog->Item(IDC_NAME)), L"First");
    EXPECT_EQ(Text(dialog->Item(IDC_DEVICE_TYPE)), L"17");
    EXPECT_EQ(Text(SinglePageItem(IDC_PP_LOCAL_PORT)), std::to_wstring(0x1111));
}

// A read whose display arrives (through the exchange's queue) while a store
// shows its packing-length warning waits until the store's result has been
// taken, then replaces the record whole; the store never writes into the
// new record.
TEST_F(ConfigGlue, ReadArrivingDuringAStoreIsShownAfterIt) {
    record() = NamedRecord("Old", 0x22);
    panel().ShowRecord();
    PumpPending();
    SetWindowTextW(SinglePageItem(IDC_PP_PACK_LEN), L"2000");  // warns

    const modcfg::DeviceConfig read = NamedRecord("FromModule", 0x33);
    std::array<uint8_t, 204> readBytes;
    std::memcpy(readBytes.data(), read.data(), 204);
    std::atomic<bool> closed{false};
    std::atomic<bool> snapshotTaken{false};
    bool changedDuringStore = true;
    bool pending = false;
    ConfigMainDialog* d = dialog.get();
    std::thread watcher = OnBox(
        dialog->hwnd(),
        [&, d](HWND) {
            // As the get handler does from the worker: the copy and display are
            // queued for the UI thread, which is inside the warning's loop.
            d->Exchange().PostToUi([d, readBytes] { d->Panel().ApplyReadRecord(readBytes.data()); });
            d->Exchange().PostToUi([&, d] {
                changedDuringStore = d->Panel().Record().deviceName() != "Old";
                pending = d->Panel().ReadPending();
                snapshotTaken = true;
            });
            const DWORD start = GetTickCount();
            while (!snapshotTaken && GetTickCount() - start < 5000) Sleep(5);
        },
        closed);
    panel().StoreRecord(false);
    watcher.join();
    ASSERT_TRUE(closed.load());
    ASSERT_TRUE(snapshotTaken.load()) << "the queued updates ran inside the box's loop";
    EXPECT_FALSE(changedDuringStore);
    EXPECT_TRUE(pending);
    // The store's own result is whole: the panel's name over the old record.
    EXPECT_EQ(record().deviceName(), "Old");
    EXPECT_EQ(record().Port(1).packLength(), 2000u);
    EXPECT_EQ(record().Bytes()[40], 0x22);
    // Then, as the save does once it has its copy: the read, whole, and shown.
    panel().ApplyPendingRead();
    EXPECT_EQ(std::memcmp(record().data(), readBytes.data(), 204), 0);
    EXPECT_FALSE(panel().ReadPending());
    PumpPending();
    EXPECT_EQ(Text(dialog->Item(IDC_NAME)), L"FromModule");
    const std::wstring status = Text(dialog->Item(IDC_STATUS));
    EXPECT_TRUE(status.find(L"Get Config Success!") != std::wstring::npos ||
                status.find(L"获取配置成功") != std::wstring::npos)
        << "the read reports its success once shown";
}

// A read enables its list of controls on the main dialog and on the single
// page, whatever showing the record left them, hides the retry row again and
// leaves every other control as the display made it.
TEST_F(ConfigGlue, ReadEnablesItsListAndHidesTheRetryRow) {
    const int mainList[] = {IDC_DHCP_LABEL,        IDC_HELP_DHCP,        IDC_DHCP,
                            IDC_USER_LOGIN_LABEL,  IDC_HELP_USER_LOGIN,  IDC_USER_LOGIN,
                            IDC_SERIAL_NEGO_LABEL, IDC_HELP_SERIAL_NEGO, IDC_SERIAL_NEGO};
    const int pageList[] = {1082, 1131, 1101, 1120, 1132, 1108, 1072, 1133, 1137,
                            1109, 1073, 1134, 1138, 1110, 1074, 1135, 1112, 1076};
    // Controls outside the lists, each disabled beforehand; showing the
    // record does not enable them either (DHCP on, mode TCP SERVER, random
    // port on), so they must stay disabled.
    const int mainOthers[] = {IDC_IP, IDC_GATEWAY, IDC_MASK, IDC_NAME, IDC_SET_BASIC};
    const int pageOthers[] = {IDC_PP_DEST_IP, IDC_PP_DEST_PORT, IDC_PP_LOCAL_PORT, IDC_PP_BAUD,
                              IDC_PP_MODE,    IDC_PP_HELP_BAUD, IDC_PP_SET_PORT};
    for (int id : mainList) dialog->EnableItem(id, false);
    for (int id : mainOthers) dialog->EnableItem(id, false);
    for (modcfg::PortPageDialog* page : {&panel().SinglePortPage(), &panel().TwoPortPage1(), &panel().TwoPortPage2()}) {
        for (int id : pageList) page->EnableItem(id, false);
        for (int id : pageOthers) page->EnableItem(id, false);
    }
    for (int id : {IDC_PP_RETRY_LABEL, IDC_PP_HELP_RETRY, IDC_PP_RETRY}) panel().SinglePortPage().ShowItem(id, true);

    modcfg::DeviceConfig read = NamedRecord("Read", 0);
    read.Bytes()[44] = 1;                              // DHCP on
    read.Bytes()[74 + 2] = read.Bytes()[139 + 2] = 0;  // TCP SERVER
    read.Bytes()[74 + 3] = read.Bytes()[139 + 3] = 1;  // random local port
    panel().ApplyReadRecord(read.data());
    PumpPending();

    for (int id : mainList) EXPECT_TRUE(IsWindowEnabled(dialog->Item(id))) << id;
    for (int id : mainOthers) EXPECT_FALSE(IsWindowEnabled(dialog->Item(id))) << id;
    for (int id : pageList) EXPECT_TRUE(IsWindowEnabled(SinglePageItem(id))) << id;
    for (int id : pageOthers) EXPECT_FALSE(IsWindowEnabled(SinglePageItem(id))) << id;
    // The two-port pages are only shown: the list is the single page's.
    for (modcfg::PortPageDialog* page : {&panel().TwoPortPage1(), &panel().TwoPortPage2()})
        for (int id : {1131, 1072, 1073, 1074, 1076, 1137}) EXPECT_FALSE(IsWindowEnabled(page->Item(id))) << id;
    for (int id : {IDC_PP_RETRY_LABEL, IDC_PP_HELP_RETRY, IDC_PP_RETRY})
        EXPECT_FALSE(GetWindowLongW(SinglePageItem(id), GWL_STYLE) & WS_VISIBLE) << id;
    EXPECT_EQ(std::memcmp(record().data(), read.data(), 204), 0);
    const std::wstring status = Text(dialog->Item(IDC_STATUS));
    EXPECT_TRUE(status.find(L"Get Config Success!") != std::wstring::npos ||
                status.find(L"获取配置成功") != std::wstring::npos)
        << "the read reports its success";
}

// In code page 936 a double-byte character that would straddle a field's
// limit is left out whole: the name (20 bytes), the domain name (33 bytes).
TEST_F(ConfigGlue, TextsAreCutOnCharacterBoundaries) {
    if (GetACP() != 936) GTEST_SKIP() << "needs the Chinese code page";
    record() = NamedRecord("x", 0);
    panel().ShowRecord();
    PumpPending();
    SetWindowTextW(dialog->Item(IDC_NAME), L"a一二三四五六七八九十");                       // 1 + 20 bytes
    SetWindowTextW(SinglePageItem(IDC_PP_DOMAIN), L"b一二三四五六七八九十一二三四五六七");  // 1 + 34 bytes
    panel().StoreRecord(false);
    const auto& b = record().Bytes();
    EXPECT_EQ(record().deviceName().size(), 19u) << "a and nine characters";
    EXPECT_EQ(b[5], 'a');
    EXPECT_EQ(b[24], 0);
    EXPECT_EQ(record().Port(1).domainName().size(), 33u) << "b and sixteen characters";
    EXPECT_EQ(b[139 + 31 + 33], 0);
}

void PutOnClipboard(HWND owner, const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(h), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
}

// The name box takes typed and pasted text only as far as the 20 bytes of
// its field in the record hold it (a Chinese character takes two); text put
// in by the program is cut by the store instead.
TEST_F(ConfigGlue, NameBoxTakesNoMoreBytesThanItsField) {
    if (GetACP() != 936) GTEST_SKIP() << "needs the Chinese code page";
    HWND name = dialog->Item(IDC_NAME);
    const struct Case {
        const wchar_t* before;
        int selFrom, selTo;
        bool paste;
        const wchar_t* input;
        const wchar_t* after;
    } cases[] = {
        {L"", 0, 0, false, L"一", L"一"},
        {L"一二三四五六七八九十", 10, 10, false, L"a", L"一二三四五六七八九十"},  // a 21st byte
        {L"一二三四五六七八九十", 0, 1, false, L"a", L"a二三四五六七八九十"},     // two bytes for one
        {L"一二三四五六七八九a", 10, 10, false, L"十", L"一二三四五六七八九a"},   // two bytes, one left
        {L"ab", 2, 2, true, L"一二三四五六七八九十", L"ab一二三四五六七八九"},    // what fits of a paste
        {L"ab", 2, 2, true, L"cd", L"abcd"},
        {L"一二三四五六七八九", 0, 9, true, L"x一二三四五六七八九十\r\nz", L"x一二三四五六七八九"},
    };
    for (const Case& c : cases) {
        SetWindowTextW(name, c.before);
        SendMessageW(name, EM_SETSEL, c.selFrom, c.selTo);
        if (c.paste) {
            PutOnClipboard(dialog->hwnd(), c.input);
            SendMessageW(name, WM_PASTE, 0, 0);
        } else {
            for (const wchar_t* p = c.input; *p; ++p) SendMessageW(name, WM_CHAR, *p, 1);
        }
        EXPECT_EQ(Text(name), c.after) << std::string(c.before, c.before + wcslen(c.before)).size() << " " << c.selFrom
                                       << "-" << c.selTo << (c.paste ? " paste" : " type");
    }
    // Set by the program, the text is not limited; the store cuts it.
    SetWindowTextW(name, L"一二三四五六七八九十a");
    EXPECT_EQ(Text(name), L"一二三四五六七八九十a");
}

TEST_F(ConfigGlue, LoginDialogKeepsSevenBytesOfWholeCharacters) {
    if (GetACP() != 936) GTEST_SKIP() << "needs the Chinese code page";
    record() = NamedRecord("x", 0);
    std::memcpy(record().data() + 47, "usr\0\0\0\0\0", 8);
    std::memcpy(record().data() + 56, "pwd\0\0\0\0\0", 8);
    std::atomic<bool> closed{false};
    std::wstring shownName, shownPassword;
    std::thread watcher = OnBox(
        dialog->hwnd(),
        [&](HWND box) {
            shownName = Text(GetDlgItem(box, IDC_UI_NAME));
            shownPassword = Text(GetDlgItem(box, IDC_UI_PASSWORD));
            SendMessageW(GetDlgItem(box, IDC_UI_NAME), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abcdef中"));
            SendMessageW(GetDlgItem(box, IDC_UI_PASSWORD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"一二三四"));
        },
        closed);
    modcfg::LoginCredentials credentials;
    modcfg::UserInfoDialog info(record(), credentials);
    EXPECT_EQ(info.DoModal(dialog->hwnd()), IDOK);
    watcher.join();
    EXPECT_EQ(shownName, L"usr");
    EXPECT_EQ(shownPassword, L"pwd");
    EXPECT_EQ(std::memcmp(credentials.userName.data(), "abcdef\0\0", 8), 0);
    // Three characters (6 bytes) fit; the fourth would straddle the limit.
    EXPECT_EQ(credentials.password[6], 0);
    EXPECT_NE(credentials.password[5], 0);
    EXPECT_EQ(credentials.password[7], 0);
}

// Refusals and warnings carry the exclamation icon.
TEST_F(ConfigGlue, RefusalsWarningsAndHelpShowTheExclamationIcon) {
    const std::function<void()> actions[] = {
        [&] { EXPECT_FALSE(panel().ValidateAddresses()); },  // record all zero
        [&] {
            SetWindowTextW(SinglePageItem(IDC_PP_PACK_LEN), L"513");
            panel().StoreRecord(false);
        },
        [&] { SendMessageW(dialog->hwnd(), WM_COMMAND, MAKEWPARAM(IDC_HELP_NAME, STN_CLICKED), 0); },
        [&] {
            SendMessageW(panel().SinglePortPage().hwnd(), WM_COMMAND, MAKEWPARAM(IDC_PP_HELP_RETRY, STN_CLICKED), 0);
        },
    };
    for (const auto& action : actions) {
        SeenBox seen;
        std::atomic<bool> closed{false};
        std::thread watcher = OnBox(
            dialog->hwnd(), [&](HWND box) { seen = ReadBox(box); }, closed);
        action();
        watcher.join();
        EXPECT_TRUE(closed.load());
        EXPECT_FALSE(seen.text.empty());
        EXPECT_TRUE(seen.exclamationIcon) << std::string(seen.text.begin(), seen.text.end()).size();
        EXPECT_EQ(seen.caption, dlgkit::AppTitle());
    }
}

// A command whose socket cannot be bound (no adapter chosen: an empty
// address) shows the bind error and enables its controls again; nothing
// stays locked.
TEST_F(ConfigGlue, StartersWhoseSocketFailsEnableTheirControlsAgain) {
    dialog->SetLocalAdapter(LocalAdapter{});
    HWND list = dialog->Item(IDC_MODULE_LIST);
    modcfg::ModuleRow row;
    row.name = "M";
    row.ip = "10.0.0.9";
    row.mac = "02:5A:51:00:00:09";
    row.version = "1";
    modcfg::AppendModuleListRow(list, row);
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));

    auto status = [&] { return Text(dialog->Item(IDC_STATUS)); };
    ASSERT_EQ(modcfg::ModuleListSelectedRow(list), 0);
    // Set ALL, Set Basic, reset. No box may appear (one would be closed
    // and reported, rather than hang the test).
    for (int button : {IDC_SET_ALL, IDC_SET_BASIC, IDC_FACTORY_RESET}) {
        SetWindowTextW(dialog->Item(IDC_STATUS), L"");
        SeenBox unexpected;
        std::atomic<bool> closed{false};
        std::thread watcher = OnBox(
            dialog->hwnd(), [&](HWND box) { unexpected = ReadBox(box); }, closed, 1000);
        SendMessageW(dialog->hwnd(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        watcher.join();
        EXPECT_TRUE(unexpected.text.empty()) << button << " showed a box";
        EXPECT_NE(status().find(L"bind error : "), std::wstring::npos) << button;
        for (int id : {IDC_SET_ALL, IDC_ADAPTER, IDC_FACTORY_RESET, IDC_MODULE_LIST})
            EXPECT_TRUE(IsWindowEnabled(dialog->Item(id))) << id;
        EXPECT_FALSE(dialog->Exchange().Busy());
    }
    // A double click on the row: the MAC boxes, then the bind error.
    SetWindowTextW(dialog->Item(IDC_STATUS), L"");
    NMITEMACTIVATE act{};
    act.hdr.hwndFrom = list;
    act.hdr.idFrom = IDC_MODULE_LIST;
    act.hdr.code = NM_DBLCLK;
    act.iItem = 0;
    SendMessageW(dialog->hwnd(), WM_NOTIFY, IDC_MODULE_LIST, reinterpret_cast<LPARAM>(&act));
    EXPECT_EQ(Text(dialog->Item(IDC_MAC5)), L"09");
    EXPECT_NE(status().find(L"bind error : "), std::wstring::npos);
    EXPECT_TRUE(IsWindowEnabled(list));
    EXPECT_TRUE(IsWindowEnabled(dialog->Item(IDC_ADAPTER)));
    EXPECT_FALSE(dialog->Exchange().Busy());
}

}  // namespace
