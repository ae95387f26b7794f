// The serial pane's glue on a window of its own: the scan and its fallback,
// what opening writes to the port (through recording system calls, and
// against a real emulated port when one is mapped), the failures and their
// messages, and the receive worker's lifetime.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "linkbench/resources/resource.h"
#include "linkbench/serial/serial_system_win.h"
#include "linkbench/panes/pane_win.h"
#include "linkbench/serial/serial_win.h"
#include "tests/wine/glue_support.h"
#include "tests/wine/serial_glue_support.h"

namespace {

using namespace serialglue;

TEST_F(SerialPaneTest, StartFillsTheListsWithTheirDefaultsAndScans) {
    UseFakes();
    Session().Init();
    EXPECT_EQ(Entries(IDC_BAUD).size(), 14u);
    EXPECT_EQ(Entries(IDC_BAUD)[Sel(IDC_BAUD)], L"115200");
    EXPECT_EQ(Entries(IDC_DATABITS), (std::vector<std::wstring>{L"5 bit", L"6 bit", L"7 bit", L"8 bit"}));
    EXPECT_EQ(Sel(IDC_DATABITS), 3);
    EXPECT_EQ(Entries(IDC_STOPBITS), (std::vector<std::wstring>{L"1 bit", L"1.5 bit", L"2 bit"}));
    EXPECT_EQ(Sel(IDC_STOPBITS), 0);
    EXPECT_EQ(Entries(IDC_PARITY), (std::vector<std::wstring>{L"NONE", L"ODD", L"EVEN", L"MARK", L"SPACE"}));
    EXPECT_EQ(Sel(IDC_PARITY), 0);
    EXPECT_EQ(Text(IDC_S_INTERVAL), L"500");
    // The device-setup service found nothing: the device list's ports.
    EXPECT_EQ(Entries(IDC_PORT_LIST), (std::vector<std::wstring>{L"COM7", L"COM8"}));
    EXPECT_EQ(Sel(IDC_PORT_LIST), 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(wnd_, IDC_PORT_LIST));
}

// A name from the setup service is enough to keep the device list from being asked at all. The
// empty name is dropped, so the long one sits at index 1 and not 2.
TEST_F(SerialPaneTest, SetupServiceNamesWinAndLongNamesStayWhole) {
    UseFakes();
    rec_.setupNames = {"COM3", "", "PORT_NAME_LONGER_THAN_THE_FIELD_29"};
    Session().Init();
    EXPECT_EQ(Entries(IDC_PORT_LIST), (std::vector<std::wstring>{L"COM3", L"PORT_NAME_LONGER_THAN_THE_FIELD_29"}));
    EXPECT_EQ(rec_.deviceListCalls, 0);
    Select(IDC_PORT_LIST, 1);
    Session().TogglePort();
    // The device prefix is needed for names beyond COM1 to COM9.
    EXPECT_EQ(rec_.path, "\\\\.\\PORT_NAME_LONGER_THAN_THE_FIELD_29");
    EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"串口状态：串口PORT_NAME_LONGER_THAN_THE_FIELD_29已打开");
}

// Scans twice: the first scan lists two ports, so the second also shows that old entries are
// removed before the placeholder goes in.
TEST_F(SerialPaneTest, NoPortShowsThePlaceholderAndRefusesToOpen) {
    UseFakes();
    Session().Init();
    ASSERT_EQ(Entries(IDC_PORT_LIST).size(), 2u);
    // All ports gone: the placeholder alone, even after ports were listed.
    rec_.deviceListNames = {};
    Session().ScanPorts();
    EXPECT_EQ(Entries(IDC_PORT_LIST), (std::vector<std::wstring>{L"无设备"}));
    EXPECT_EQ(Sel(IDC_PORT_LIST), 0);
    Session().TogglePort();
    ASSERT_EQ(rec_.boxes.size(), 1u);
    EXPECT_EQ(rec_.boxes[0].text, L"未发现可用串口设备，打开失败！");
    EXPECT_EQ(rec_.boxes[0].caption, L"提示");
    // Only the icon bits are compared; the type may carry other flags.
    EXPECT_EQ(rec_.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    // The refusal comes before any system call, so the placeholder's text is never tried as a
    // path.
    EXPECT_EQ(rec_.opens, 0);
    EXPECT_FALSE(Session().PortOpen());
    EXPECT_EQ(Text(IDC_OPEN_PORT), L"打开");
    EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"串口状态：未打开");
    ExpectSettingsEnabled(true);
    EXPECT_EQ(SerialReadersRunning(), 0);
}

TEST_F(SerialPaneTest, OpenWritesTheChosenSettingsAndKeepsTheRestOfTheConfiguration) {
    UseFakes();
    Session().Init();
    struct Case {
        int baud, data, stop, parity;
        DWORD wantBaud;
        BYTE wantSize, wantStop, wantParity;
    } cases[] = {
        {11, 3, 0, 0, 115200, 8, ONESTOPBIT, NOPARITY},  // the defaults
        {8, 2, 1, 4, 43000, 7, ONE5STOPBITS, SPACEPARITY},
        {0, 0, 2, 1, 300, 5, TWOSTOPBITS, ODDPARITY},
        {13, 3, 1, 2, 256000, 8, ONE5STOPBITS, EVENPARITY},
    };
    for (const Case& c : cases) {
        Select(IDC_BAUD, c.baud);
        Select(IDC_DATABITS, c.data);
        Select(IDC_STOPBITS, c.stop);
        Select(IDC_PARITY, c.parity);
        Select(IDC_PORT_LIST, 1);
        Session().TogglePort();
        ASSERT_TRUE(Session().PortOpen());
        EXPECT_EQ(rec_.path, "\\\\.\\COM8");
        EXPECT_EQ(rec_.access, static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE));
        EXPECT_EQ(rec_.share, 0u);
        EXPECT_EQ(rec_.disposition, static_cast<DWORD>(OPEN_EXISTING));
        // Overlapped I/O, so that a waiting read never holds a send; the
        // input queue asked for wide.
        EXPECT_EQ(rec_.flags, static_cast<DWORD>(FILE_FLAG_OVERLAPPED));
        EXPECT_EQ(rec_.inQueue, 65536u);
        EXPECT_EQ(rec_.outQueue, 1024u);
        EXPECT_EQ(rec_.timeouts.ReadIntervalTimeout, 1000u);
        EXPECT_EQ(rec_.timeouts.ReadTotalTimeoutMultiplier, 500u);
        EXPECT_EQ(rec_.timeouts.ReadTotalTimeoutConstant, 5000u);
        EXPECT_EQ(rec_.timeouts.WriteTotalTimeoutMultiplier, 5000u);
        EXPECT_EQ(rec_.written.BaudRate, c.wantBaud);
        EXPECT_EQ(rec_.written.ByteSize, c.wantSize);
        EXPECT_EQ(rec_.written.StopBits, c.wantStop);
        EXPECT_EQ(rec_.written.Parity, c.wantParity);
        EXPECT_EQ(rec_.written.XonLim, 1024);
        EXPECT_EQ(rec_.written.XoffLim, 1024);
        ExpectOnlySettingsChanged(rec_.reported, rec_.written);
        EXPECT_EQ(Session().PortHandle(), rec_.handle);

        EXPECT_EQ(Text(IDC_OPEN_PORT), L"关闭");
        EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"串口状态：串口COM8已打开");
        ExpectSettingsEnabled(false);
        EXPECT_TRUE(ReadersReach(1));

        const HANDLE opened = rec_.handle;
        Session().TogglePort();
        EXPECT_FALSE(Session().PortOpen());
        EXPECT_EQ(Text(IDC_OPEN_PORT), L"打开");
        EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"串口状态：串口已关闭");
        ExpectSettingsEnabled(true);
        ASSERT_FALSE(rec_.closed.empty());
        EXPECT_EQ(rec_.closed.back(), opened);
        EXPECT_TRUE(ReadersReach(0)) << "the receive worker outlived the port";
    }
    EXPECT_TRUE(rec_.boxes.empty());
}

TEST_F(SerialPaneTest, RejectedConfigurationClosesThePortAndChangesNothing) {
    UseFakes();
    Session().Init();
    rec_.rejectConfig = true;
    Select(IDC_STOPBITS, 1);  // 1.5 stop bits with 8 data bits, refused by this driver
    Session().TogglePort();
    ASSERT_EQ(rec_.boxes.size(), 1u);
    EXPECT_EQ(rec_.boxes[0].text, L"串口配置失败!");
    EXPECT_EQ(rec_.boxes[0].caption, L"提示");
    // One attempt only: a refused configuration is not written again.
    EXPECT_EQ(rec_.writes, 1);
    ASSERT_EQ(rec_.closed.size(), 1u);
    // The port was already open when the driver refused, so the failure path has to give the
    // handle back, and exactly once.
    EXPECT_EQ(rec_.closed[0], rec_.handle);
    EXPECT_FALSE(Session().PortOpen());
    EXPECT_EQ(Text(IDC_OPEN_PORT), L"打开");
    EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"串口状态：未打开");
    ExpectSettingsEnabled(true);
    EXPECT_EQ(SerialReadersRunning(), 0);
    // Closing now does nothing: the port is not open.
    Session().ClosePort();
    EXPECT_EQ(rec_.closed.size(), 1u);
    EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"串口状态：未打开");
}

TEST_F(SerialPaneTest, PortThatCannotBeOpenedGivesItsMessage) {
    UseFakes();
    Session().Init();
    rec_.failOpen = true;
    Session().TogglePort();
    ASSERT_EQ(rec_.boxes.size(), 1u);
    EXPECT_EQ(rec_.boxes[0].text, L"串口不存在或者被占用！");
    EXPECT_EQ(rec_.boxes[0].caption, L"提示");
    EXPECT_EQ(rec_.writes, 0);
    // No handle was obtained, so there is none to close; passing on the invalid value would show
    // up here.
    EXPECT_TRUE(rec_.closed.empty());
    EXPECT_FALSE(Session().PortOpen());
    EXPECT_EQ(Text(IDC_OPEN_PORT), L"打开");
    ExpectSettingsEnabled(true);
}

TEST_F(SerialPaneTest, QuickReopenLeavesOneReader) {
    UseFakes();
    Session().Init();
    // Nothing waits between opening and closing, so a close may meet a reader that has hardly
    // started.
    for (int i = 0; i < 5; ++i) {
        Session().TogglePort();
        ASSERT_TRUE(Session().PortOpen());
        Session().TogglePort();
    }
    Session().TogglePort();
    EXPECT_TRUE(ReadersReach(1));
    // ReadersReach returns the moment the count is 1, which could be a passing state. The pause
    // lets a leftover reader show itself before the count is read again.
    Sleep(50);
    EXPECT_EQ(SerialReadersRunning(), 1);
    Session().ClosePort();
    EXPECT_EQ(SerialReadersRunning(), 0);  // closing waited for the reader
}

// ---- a real emulated port ----------------------------------------------------------

struct RealRecord {
    DCB read{}, written{};
    bool readOk = false;
};
// Serves the two recording calls as g_rec serves the fakes, and must be set before they are
// installed.
RealRecord* g_real = nullptr;
// Passes the call to the driver and keeps its answer, which the written configuration is later
// compared with.
BOOL WINAPI RecordingGetState(HANDLE h, LPDCB d) {
    const BOOL ok = GetCommState(h, d);
    g_real->read = *d;
    g_real->readOk = ok != FALSE;
    return ok;
}
BOOL WINAPI RecordingSetState(HANDLE h, LPDCB d) {
    // Copied before the call, so it holds what was asked for whatever the driver makes of it.
    g_real->written = *d;
    return SetCommState(h, d);
}

// Does not call UseFakes: apart from the two recording calls, opening, reading and closing go to
// the system.
TEST_F(SerialPaneTest, RealPortOpensWithTheChosenRateAndCloses) {
    Session().Init();  // the real scan
    const std::vector<std::wstring> ports = Entries(IDC_PORT_LIST);
    int com7 = -1;
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i] == L"COM7") com7 = static_cast<int>(i);
    if (com7 < 0) GTEST_SKIP() << "no COM7 mapped in this prefix";
    RealRecord real;
    g_real = &real;
    SerialSystemCalls().getCommState = RecordingGetState;
    SerialSystemCalls().setCommState = RecordingSetState;
    Select(IDC_PORT_LIST, com7);
    Select(IDC_BAUD, 5);      // 9600
    Select(IDC_STOPBITS, 2);  // 2 stop bits
    Session().TogglePort();
    ASSERT_TRUE(Session().PortOpen());
    EXPECT_TRUE(real.readOk);
    ExpectOnlySettingsChanged(real.read, real.written);
    DCB now{};
    now.DCBlength = sizeof now;
    // Asks the driver directly, past the recording calls, so this shows the rate in force and not
    // just the one requested.
    ASSERT_TRUE(GetCommState(Session().PortHandle(), &now));
    EXPECT_EQ(now.BaudRate, 9600u);
    EXPECT_EQ(now.StopBits, TWOSTOPBITS);
    EXPECT_TRUE(ReadersReach(1));
    Session().ClosePort();
    EXPECT_TRUE(ReadersReach(0));
    g_real = nullptr;
}

}  // namespace
