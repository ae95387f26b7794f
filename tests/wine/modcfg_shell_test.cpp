// Glue tests of the modcfg shell under Wine: the real ConfigMainDialog, the
// PageTabCtrl and the framework's data exchange, built from the program's
// own dialog templates (loaded from modcfg.exe beside this test), inside the
// end-to-end session (its namespace gives the adapters).
#include <algorithm>
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dlgkit/app.h"
#include "dlgkit/dialog.h"
#include "modcfg/app/config_app_win.h"
#include "modcfg/record/config_texts.h"
#include "modcfg/resources/resource.h"
#include "modcfg/ui/main_dialog_win.h"
#include "modcfg/ui/page_tab_win.h"
#include "modcfg/ui/port_page_win.h"
#include "modcfg/ui/status_text.h"
#include "platform/ui_text_win.h"
#include "tests/wine/modcfg_glue_support.h"

namespace {

// For a window of this process the text is fetched by a message to the window's thread. Called
// from another thread, this waits until that thread handles messages. Text beyond 2047 characters
// is cut.
std::wstring Text(HWND w) {
    wchar_t buf[2048] = {};
    GetWindowTextW(w, buf, 2048);
    return buf;
}

// With no output buffer the call just returns the size needed. The length is passed explicitly, so
// no terminator is counted and an empty string gives 0. The result depends on the system's ANSI
// code page: under 936, 'a' and one Chinese character make 3 bytes.
size_t AnsiBytes(const std::wstring& s) {
    return static_cast<size_t>(
        WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr));
}

std::string Utf8(const std::wstring& s) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Null gives an empty list, so the result of getenv can be passed straight in. An empty item
// between commas is kept, but nothing follows a final comma: "a,,b" gives three items and "a,"
// gives one.
std::vector<std::string> Split(const char* text) {
    std::vector<std::string> out;
    if (!text) return out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(item);
    return out;
}

// Watches for a box owned by `owner`, reads it and answers OK.
std::thread AnswerOwnedBox(HWND owner, SeenBox& seen, std::atomic<bool>& answered) {
    return AnswerBox([owner](HWND w) { return GetWindow(w, GW_OWNER) == owner; },
                     [&seen](HWND box) { seen = ReadBox(box); }, answered);
}

// Gives each test a real main dialog of its own. The resource module is set before the dialog is
// created, because its template comes from there, and Winsock stays started for the dialog's whole
// life because the dialog opens sockets.
class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseProgramResources();
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        dialog = std::make_unique<ConfigMainDialog>();
        ASSERT_TRUE(dialog->Create(nullptr));
        ASSERT_NE(dialog->hwnd(), nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a SetUp that failed, and after the test that has already
        // destroyed the window itself, so DestroyWindow has to accept a second call.
        if (dialog) dialog->DestroyWindow();
        dialog.reset();
        WSACleanup();
    }
    std::unique_ptr<ConfigMainDialog> dialog;
};

// Records every text that a control is given, in order.
struct TextLog {
    // Appended to by the subclass procedure on the control's own thread. The test reads it on that
    // same thread, so no lock is needed.
    std::vector<std::wstring> texts;
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
        if (msg == WM_SETTEXT && lp)
            reinterpret_cast<TextLog*>(data)->texts.emplace_back(reinterpret_cast<const wchar_t*>(lp));
        // Passing the message on lets the control really take the text; without it the log would
        // fill while the control kept its old text.
        return DefSubclassProc(w, msg, wp, lp);
    }
};

TEST_F(MainDialogTest, StatusLineFromAWorkerArrivesInOrderAndWithinTheByteLimit) {
    HWND status = dialog->Item(IDC_STATUS);
    const std::wstring prefix = platform::UiWide(modcfg::ConfigTexts::kStatusPrefix);
    TextLog log;
    SetWindowSubclass(status, TextLog::Proc, 1, reinterpret_cast<DWORD_PTR>(&log));

    // Over-long: 'a' and then double-byte characters; the cut keeps whole
    // characters within 499 bytes.
    const std::wstring longMessage = L"a" + std::wstring(600, L'中');
    const std::string longUtf8 = Utf8(longMessage);
    std::wstring expectedLong = prefix + L"a";
    while (AnsiBytes(expectedLong + L"中") <= 499) expectedLong += L"中";

    std::atomic<bool> done{false};
    std::vector<std::wstring> seenAfterCall;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            dialog->ShowStatus("step %d", i);
            // The call returns once the control shows the text.
            seenAfterCall.push_back(Text(status));
        }
        dialog->ShowStatus("%s : %d", "socket error", 10048);
        dialog->ShowStatus(longUtf8.c_str());
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, 10000));
    worker.join();
    RemoveWindowSubclass(status, TextLog::Proc, 1);

    ASSERT_EQ(log.texts.size(), 102u);
    for (int i = 0; i < 100; ++i) {
        const std::wstring expected = prefix + L"step " + std::to_wstring(i);
        EXPECT_EQ(log.texts[static_cast<size_t>(i)], expected) << "order at " << i;
        EXPECT_EQ(seenAfterCall[static_cast<size_t>(i)], expected) << "shown when the call returned, " << i;
    }
    EXPECT_EQ(log.texts[100], prefix + L"socket error : 10048");
    EXPECT_EQ(log.texts[101], expectedLong);
    EXPECT_LE(AnsiBytes(Text(status)), 499u);
    EXPECT_GE(AnsiBytes(Text(status)), 498u);
    EXPECT_EQ(Text(status), expectedLong);

    // On the UI thread directly; an empty message leaves the prefix alone.
    dialog->ShowStatus("");
    EXPECT_EQ(Text(status), prefix);
    dialog->ShowStatus(std::string(1000, 'x').c_str());
    EXPECT_EQ(AnsiBytes(Text(status)), 499u);
}

TEST_F(MainDialogTest, SystemMenuEndsWithASeparatorAndTheAboutEntry) {
    // FALSE asks for the window's own copy of the menu with its added entries; TRUE would reset it
    // to the standard one.
    HMENU menu = GetSystemMenu(dialog->hwnd(), FALSE);
    ASSERT_NE(menu, nullptr);
    const int n = GetMenuItemCount(menu);
    ASSERT_GE(n, 3);
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(n - 1), text, 128, MF_BYPOSITION);
    EXPECT_EQ(GetMenuItemID(menu, n - 1), 16u);
    EXPECT_EQ(std::wstring(text), L"关于 Lumeo网络配置工具(&A)...");
    // A separator has no text to look for, so the entry before the last is examined by position
    // and its type flag read.
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(n - 2), TRUE, &info));
    EXPECT_TRUE(info.fType & MFT_SEPARATOR);
}

TEST_F(MainDialogTest, ProgramIconIsTheBigSmallAndDragIcon) {
    HICON icon = reinterpret_cast<HICON>(SendMessageW(dialog->hwnd(), WM_GETICON, ICON_BIG, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    // A non-null result could still be a stale handle; this call succeeds only for a real icon. It
    // also creates two bitmaps that belong to the caller, hence the deletions, while the icon
    // itself stays the dialog's.
    ASSERT_TRUE(GetIconInfo(icon, &info)) << "a real icon";
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(dialog->hwnd(), WM_GETICON, ICON_SMALL, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(dialog->hwnd(), WM_QUERYDRAGICON, 0, 0)), icon);
    // Minimised, painting draws it; the dialog keeps working.
    ShowWindow(dialog->hwnd(), SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(dialog->hwnd()));
    // RDW_UPDATENOW makes the painting happen inside this call, so the minimised state is painted
    // before the window is restored.
    RedrawWindow(dialog->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ShowWindow(dialog->hwnd(), SW_RESTORE);
    EXPECT_FALSE(IsIconic(dialog->hwnd()));
}

TEST_F(MainDialogTest, AdapterSelectorFollowsTheSystemListAndTheSelection) {
    // The expected adapters, in the system's order: given by the end-to-end
    // test that sets up the interfaces, else the session's one adapter.
    const char* given = std::getenv("MODCFG_EXPECT_ADDRESSES");
    std::vector<std::string> addresses = Split(given ? given : std::getenv("E2E_ADDR"));
    std::vector<std::string> macs = Split(std::getenv("MODCFG_EXPECT_MACS"));
    ASSERT_FALSE(addresses.empty()) << "no expected adapters";

    HWND selector = dialog->Item(IDC_ADAPTER);
    ASSERT_EQ(SendMessageW(selector, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(addresses.size()));
    for (size_t i = 0; i < addresses.size(); ++i) {
        wchar_t entry[256] = {};
        SendMessageW(selector, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
        EXPECT_EQ(std::wstring(entry).rfind(std::to_wstring(i + 1) + L".", 0), 0u) << Utf8(entry);
    }
    EXPECT_EQ(SendMessageW(selector, CB_GETCURSEL, 0, 0), 0);

    auto check = [&](size_t i, const char* when) {
        const LocalAdapter a = dialog->ChosenAdapter();
        EXPECT_EQ(std::string(a.address), addresses[i]) << when;
        if (i < macs.size()) {
            char mac[18];
            snprintf(mac, sizeof(mac), "%02x:%02x:%02x:%02x:%02x:%02x", a.mac[0], a.mac[1], a.mac[2], a.mac[3],
                     a.mac[4], a.mac[5]);
            EXPECT_EQ(std::string(mac), macs[i]) << when;
        } else {
            EXPECT_NE(a.mac[0] | a.mac[1] | a.mac[2] | a.mac[3] | a.mac[4] | a.mac[5], 0) << when;
        }
    };
    check(0, "at start");

    // A user's choice: the selection and its change notification. A change
    // also closes an exchange socket left open.
    for (size_t i = addresses.size(); i-- > 0;) {
        const LocalAdapter current = dialog->ChosenAdapter();
        ASSERT_TRUE(dialog->Exchange().OpenSocket(current.address, current.mac)) << "socket on " << current.address;
        ASSERT_TRUE(dialog->Exchange().SocketOpen());
        SendMessageW(selector, CB_SETCURSEL, i, 0);
        SendMessageW(dialog->hwnd(), WM_COMMAND, MAKEWPARAM(IDC_ADAPTER, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(selector));
        check(i, "after choosing an entry");
        EXPECT_FALSE(dialog->Exchange().SocketOpen()) << "the exchange socket is still open after an adapter change";
    }
    // Refresh after choosing the last entry: the list again, the first chosen.
    SendMessageW(selector, CB_SETCURSEL, addresses.size() - 1, 0);
    SendMessageW(dialog->hwnd(), WM_COMMAND, MAKEWPARAM(IDC_ADAPTER, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(selector));
    SendMessageW(dialog->Item(IDC_ADAPTER_REFRESH), BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(selector, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(addresses.size()));
    EXPECT_EQ(SendMessageW(selector, CB_GETCURSEL, 0, 0), 0);
    check(0, "after refresh");
}

// The dialog's window going away while a search runs: the worker is stopped
// and its socket closed then, while every member of the dialog still exists
// (a handler may still be using them), not only when the exchange member
// itself is destroyed after the others.
TEST_F(MainDialogTest, DestroyingTheWindowStopsARunningExchangeAndFreesItsPort) {
    const LocalAdapter adapter = dialog->ChosenAdapter();
    ASSERT_NE(adapter.address[0], '\0') << "no adapter in this namespace";
    sockaddr_in port60000{};
    port60000.sin_family = AF_INET;
    port60000.sin_addr.s_addr = inet_addr(adapter.address);
    port60000.sin_port = htons(60000);

    // Foreign datagrams every 100 ms keep the search listening.
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        while (!stop) {
            sendto(s, "foreign", 7, 0, reinterpret_cast<const sockaddr*>(&port60000), sizeof port60000);
            Sleep(100);
        }
        closesocket(s);
    });
    SendMessageW(dialog->hwnd(), WM_COMMAND, MAKEWPARAM(IDC_SEARCH, BN_CLICKED),
                 reinterpret_cast<LPARAM>(dialog->Item(IDC_SEARCH)));
    EXPECT_TRUE(dialog->Exchange().Busy());
    PumpFor(2500);  // longer than four time-outs
    EXPECT_TRUE(dialog->Exchange().Busy()) << "the trickle keeps the search alive";
    EXPECT_TRUE(dialog->Exchange().SocketOpen());

    const DWORD before = GetTickCount();
    dialog->DestroyWindow();
    EXPECT_LT(GetTickCount() - before, 1500u) << "stopped at its next receive";
    EXPECT_FALSE(dialog->Exchange().SocketOpen());
    const SOCKET probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    EXPECT_EQ(bind(probe, reinterpret_cast<const sockaddr*>(&port60000), sizeof port60000), 0)
        << "port 60000 still held: " << WSAGetLastError();
    closesocket(probe);
    stop = true;
    trickle.join();
}

// ---- PageTabCtrl ---------------------------------------------------------------

class PageTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseProgramResources();
        ASSERT_TRUE(host.Create(nullptr));
        // The host must be shown, because IsWindowVisible is true only if every ancestor is
        // visible too; under a hidden host no page would ever count as visible.
        SetWindowPos(host.hwnd(), nullptr, 0, 0, 800, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
        tabWindow = CreateWindowExW(WS_EX_CONTROLPARENT, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                    10, 10, 700, 600, host.hwnd(), reinterpret_cast<HMENU>(500), nullptr, nullptr);
        ASSERT_NE(tabWindow, nullptr);
        ASSERT_TRUE(tab.Subclass(tabWindow));
        // One page more than the control accepts. These are objects without windows; a page gets
        // its window in CreatePages.
        for (int i = 0; i < 17; ++i) pages.push_back(std::make_unique<modcfg::PortPageDialog>(i % 2));
    }
    // Destroying the host takes the tab control and the page windows with it, while the page
    // objects they belong to still exist.
    void TearDown() override { host.DestroyWindow(); }

    // Sends the press and release to the middle of the tab in the control's client coordinates; a
    // tab from 50 to 110 is hit at 80. Both messages are handled before this returns, so the
    // result can be checked at once.
    void Click(int index) {
        RECT r{};
        SendMessageW(tabWindow, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(tabWindow, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(tabWindow, WM_LBUTTONUP, 0, at);
    }
    std::vector<int> Visible() const {
        std::vector<int> v;
        // Stops at the number of accepted pages, since the others have no window. The index fits
        // both lists because the tests add pages in order from the first.
        for (int i = 0; i < tab.PageCount(); ++i)
            if (IsWindowVisible(pages[static_cast<size_t>(i)]->hwnd())) v.push_back(i);
        return v;
    }

    dlgkit::Dialog host{IDD_USER_INFO};
    HWND tabWindow = nullptr;
    PageTabCtrl tab;
    std::vector<std::unique_ptr<modcfg::PortPageDialog>> pages;
};

TEST_F(PageTabTest, SixteenPagesAreHeldAndASeventeenthIsRefused) {
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(tab.AddPage(L"P" + std::to_wstring(i + 1), IDD_PORT_PAGE, pages[static_cast<size_t>(i)].get()))
            << i;
    EXPECT_FALSE(tab.AddPage(L"P17", IDD_PORT_PAGE, pages[16].get()));
    EXPECT_EQ(tab.PageCount(), 16);
    ASSERT_TRUE(tab.CreatePages());
    EXPECT_EQ(SendMessageW(tabWindow, TCM_GETITEMCOUNT, 0, 0), 16);
    EXPECT_EQ(pages[16]->hwnd(), nullptr) << "the refused page was created";
    for (int i = 0; i < 16; ++i) {
        wchar_t title[32] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = title;
        item.cchTextMax = 32;
        SendMessageW(tabWindow, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::wstring(title), L"P" + std::to_wstring(i + 1));
        EXPECT_EQ(GetParent(pages[static_cast<size_t>(i)]->hwnd()), tabWindow);
    }
}

TEST_F(PageTabTest, PagesFillTheDisplayAreaAndOnlyAClickSwitches) {
    for (int i = 0; i < 3; ++i)
        tab.AddPage(L"Page " + std::to_wstring(i), IDD_PORT_PAGE, pages[static_cast<size_t>(i)].get());
    ASSERT_TRUE(tab.CreatePages());

    RECT client{}, first{};
    GetClientRect(tabWindow, &client);
    SendMessageW(tabWindow, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    for (int i = 0; i < 3; ++i) {
        RECT r{};
        GetWindowRect(pages[static_cast<size_t>(i)]->hwnd(), &r);
        // The rectangle is converted as two points from screen to tab coordinates, so it can be
        // compared with the tab item's rectangle.
        MapWindowPoints(nullptr, tabWindow, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, first.left);
        EXPECT_EQ(r.top, first.bottom + 1);
        // With a client area of 700 by 600 and a first tab whose left is 2 and bottom 22, a page
        // starts at 2, 23 and measures 696 by 575.
        EXPECT_EQ(r.right - r.left, client.right - first.left - 2);
        EXPECT_EQ(r.bottom - r.top, client.bottom - (first.bottom + 1) - 2);
    }
    EXPECT_EQ(Visible(), std::vector<int>{0});
    EXPECT_EQ(tab.ShownPage(), 0);

    Click(2);
    EXPECT_EQ(Visible(), std::vector<int>{2});
    EXPECT_EQ(tab.ShownPage(), 2);
    Click(2);  // the selected tab again: nothing changes
    EXPECT_EQ(Visible(), std::vector<int>{2});
    Click(1);
    EXPECT_EQ(Visible(), std::vector<int>{1});

    // The keyboard moves the tab selection but not the page.
    SetFocus(tabWindow);
    // Page 1 is showing, so the key moves the selection to tab 2 while page 1 must stay visible.
    SendMessageW(tabWindow, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(tabWindow, WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(SendMessageW(tabWindow, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Visible(), std::vector<int>{1});
}

// ---- data exchange -----------------------------------------------------------------

// Four fields of the main dialog's template in a dialog of its own.
class ExchangeProbe : public dlgkit::Dialog {
public:
    ExchangeProbe() : dlgkit::Dialog(IDD_MAIN) {}
    // The starting values differ from what the test types in, so a field the exchange did not
    // reach can be told from one it stored.
    uint32_t first = 1, second = 2, fourth = 4;
    std::string third = "old";

protected:
    BOOL OnInitDialog() override { return TRUE; }  // keeps the template's texts
    // One function serves both directions, and the order of its calls matters: a refused number
    // leaves the fields listed after it untouched.
    void DoDataExchange(dlgkit::DataExchange& dx) override {
        dx.Number(IDC_DEVICE_TYPE, first);
        dx.Number(IDC_DEVICE_SUBTYPE, second);
        dx.Text(IDC_NAME, third);
        dx.Number(IDC_SERIAL_NUMBER, fourth);
    }
};

TEST(DataExchange, NumberPromptByLanguageLeavesThatValueAndTheRestAlone) {
    UseProgramResources();
    ConfigApp app;  // the program's App: its prompt follows the language
    EXPECT_EQ(dlgkit::AppTitle(), L"modcfg_glue_tests");
    using platform::UiLanguage;
    for (UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        platform::SetUiLanguage(language);
        ExchangeProbe probe;
        ASSERT_TRUE(probe.Create(nullptr));
        SetDlgItemTextW(probe.hwnd(), IDC_DEVICE_TYPE, L" 17 ");
        SetDlgItemTextW(probe.hwnd(), IDC_DEVICE_SUBTYPE, L"x1");
        SetDlgItemTextW(probe.hwnd(), IDC_NAME, L"new");
        SetDlgItemTextW(probe.hwnd(), IDC_SERIAL_NUMBER, L"5");

        SeenBox seen;
        std::atomic<bool> answered{false};
        std::thread watcher = AnswerOwnedBox(probe.hwnd(), seen, answered);
        const bool ok = probe.UpdateData(true);  // returns once the prompt is answered
        watcher.join();

        EXPECT_TRUE(answered);
        EXPECT_FALSE(ok);
        EXPECT_EQ(seen.text,
                  language == UiLanguage::Chinese ? L"请输入一个正整数。" : L"Please enter a positive integer.");
        EXPECT_EQ(seen.caption, L"modcfg_glue_tests");
        EXPECT_TRUE(seen.exclamationIcon);
        EXPECT_EQ(probe.first, 17u) << "a field before the failing one is taken";
        EXPECT_EQ(probe.second, 2u);
        EXPECT_EQ(probe.third, "old");
        EXPECT_EQ(probe.fourth, 4u);
        EXPECT_EQ(GetFocus(), probe.Item(IDC_DEVICE_SUBTYPE));

        // Fixed, the exchange goes through; and back into the controls.
        SetDlgItemTextW(probe.hwnd(), IDC_DEVICE_SUBTYPE, L"4294967295");
        EXPECT_TRUE(probe.UpdateData(true));
        EXPECT_EQ(probe.second, 4294967295u);
        EXPECT_EQ(probe.third, "new");
        EXPECT_EQ(probe.fourth, 5u);
        probe.first = 0;
        probe.third = GetACP() == 936 ? "\xD6\xD0\xCE\xC4" : "ab";
        EXPECT_TRUE(probe.UpdateData(false));
        EXPECT_EQ(Text(probe.Item(IDC_DEVICE_TYPE)), L"0");
        EXPECT_EQ(Text(probe.Item(IDC_NAME)), GetACP() == 936 ? L"中文" : L"ab");
        probe.DestroyWindow();
    }
    platform::SetUiLanguage(UiLanguage::Chinese);
}

}  // namespace
