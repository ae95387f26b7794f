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

namespace {

// ---- recording system calls ------------------------------------------------

struct Recorder {
    // what the pane asked for
    std::string path;
    DWORD access = 0, share = 0xFFFF, disposition = 0, flags = 0xFFFF;
    DWORD inQueue = 0, outQueue = 0;
    COMMTIMEOUTS timeouts{};
    DCB written{};
    int opens = 0, writes = 0;
    std::vector<HANDLE> closed;
    std::vector<SeenBox> boxes;
    int deviceListCalls = 0;
    // what the fake driver answers
    HANDLE handle = nullptr;
    bool failOpen = false;
    bool rejectConfig = false;
    DCB reported{};
    std::vector<std::string> setupNames, deviceListNames;
};
Recorder* g_rec = nullptr;

HANDLE WINAPI FakeCreateFile(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                             DWORD flags, HANDLE) {
    g_rec->opens++;
    g_rec->path = path;
    g_rec->access = access;
    g_rec->share = share;
    g_rec->disposition = disposition;
    g_rec->flags = flags;
    if (g_rec->failOpen) return INVALID_HANDLE_VALUE;
    // An event stands in for the port: the worker's queries on it fail, so
    // it idles.
    g_rec->handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return g_rec->handle;
}
BOOL WINAPI FakeSetupComm(HANDLE, DWORD in, DWORD out) {
    g_rec->inQueue = in;
    g_rec->outQueue = out;
    return TRUE;
}
BOOL WINAPI FakeSetTimeouts(HANDLE, LPCOMMTIMEOUTS t) {
    g_rec->timeouts = *t;
    return TRUE;
}
BOOL WINAPI FakeGetState(HANDLE, LPDCB dcb) {
    *dcb = g_rec->reported;
    return TRUE;
}
BOOL WINAPI FakeSetState(HANDLE, LPDCB dcb) {
    g_rec->writes++;
    g_rec->written = *dcb;
    return g_rec->rejectConfig ? FALSE : TRUE;
}
BOOL WINAPI FakeClose(HANDLE h) {
    g_rec->closed.push_back(h);
    return CloseHandle(h);
}
std::vector<std::string> FakeSetupNames(HWND) { return g_rec->setupNames; }
std::vector<std::string> FakeDeviceList() {
    g_rec->deviceListCalls++;
    return g_rec->deviceListNames;
}

// A configuration as a driver might report it: flow control, modem lines and
// special characters all set to something other than their zero values.
DCB OddReportedConfig() {
    DCB d;
    memset(&d, 0, sizeof d);
    d.DCBlength = sizeof d;
    d.BaudRate = 4800;
    d.fBinary = 1;
    d.fParity = 1;
    d.fOutxCtsFlow = 1;
    d.fOutxDsrFlow = 1;
    d.fDtrControl = DTR_CONTROL_HANDSHAKE;
    d.fDsrSensitivity = 1;
    d.fTXContinueOnXoff = 1;
    d.fOutX = 1;
    d.fInX = 1;
    d.fErrorChar = 1;
    d.fNull = 1;
    d.fRtsControl = RTS_CONTROL_TOGGLE;
    d.fAbortOnError = 1;
    d.XonLim = 7;
    d.XoffLim = 9;
    d.ByteSize = 6;
    d.Parity = MARKPARITY;
    d.StopBits = TWOSTOPBITS;
    d.XonChar = 0x11;
    d.XoffChar = 0x13;
    d.ErrorChar = '?';
    d.EofChar = 0x1A;
    d.EvtChar = '\n';
    return d;
}

// The written configuration equals the reported one outside the six fields
// that opening sets.
void ExpectOnlySettingsChanged(DCB reported, DCB written) {
    for (DCB* d : {&reported, &written}) {
        d->BaudRate = 0;
        d->ByteSize = d->Parity = d->StopBits = 0;
        d->XonLim = d->XoffLim = 0;
    }
    EXPECT_EQ(memcmp(&reported, &written, sizeof(DCB)), 0) << "a field other than the settings changed";
}

// ---- a window with the serial pane's controls ----------------------------------

class SerialPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SerialPaneTest";
        RegisterClassW(&wc);
        wnd_ = CreateWindowExW(0, L"SerialPaneTest", L"serial", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr,
                               wc.hInstance, nullptr);
        ASSERT_TRUE(wnd_);
        for (int id : {IDC_PORT_LIST, IDC_DATABITS, IDC_STOPBITS, IDC_BAUD, IDC_PARITY})
            Child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL, id, 200);
        Child(L"BUTTON", L"扫描", BS_PUSHBUTTON, IDC_SCAN);
        Child(L"BUTTON", L"打开", BS_PUSHBUTTON | BS_MULTILINE, IDC_OPEN_PORT);
        Child(L"STATIC", L"串口状态：未打开", SS_SUNKEN, IDC_SERIAL_STATUS);
        for (int id : {IDC_S_RX_AREA, IDC_S_TX_AREA}) Child(L"EDIT", L"", ES_MULTILINE, id);
        Child(L"EDIT", L"", ES_NUMBER, IDC_S_INTERVAL);
        rec_.setupNames = {};
        rec_.deviceListNames = {"COM7", "COM8"};
        rec_.reported = OddReportedConfig();
        g_rec = &rec_;
        RecordedBoxes() = &rec_.boxes;
    }
    void TearDown() override {
        if (session_) session_->ClosePort();
        RestoreSerialSystemCalls();
        g_rec = nullptr;
        RecordedBoxes() = nullptr;
        if (wnd_) DestroyWindow(wnd_);
    }
    void UseFakes() {
        SerialSystem& s = SerialSystemCalls();
        s.createFile = FakeCreateFile;
        s.setupComm = FakeSetupComm;
        s.setCommTimeouts = FakeSetTimeouts;
        s.getCommState = FakeGetState;
        s.setCommState = FakeSetState;
        s.closeHandle = FakeClose;
        s.messageBox = RecordBox;
        s.setupPortNames = FakeSetupNames;
        s.deviceListPortNames = FakeDeviceList;
    }
    void Child(const wchar_t* cls, const wchar_t* text, DWORD style, int id, int height = 20) {
        CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, height, wnd_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    }
    std::wstring Text(int id) {
        wchar_t buf[256] = {};
        GetDlgItemTextW(wnd_, id, buf, 256);
        return buf;
    }
    std::vector<std::wstring> Entries(int id) {
        std::vector<std::wstring> out;
        const int n = static_cast<int>(SendDlgItemMessageW(wnd_, id, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t buf[256] = {};
            SendDlgItemMessageW(wnd_, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }
    int Sel(int id) { return static_cast<int>(SendDlgItemMessageW(wnd_, id, CB_GETCURSEL, 0, 0)); }
    void Select(int id, int index) { SendDlgItemMessageW(wnd_, id, CB_SETCURSEL, index, 0); }
    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(wnd_, id)) != FALSE; }
    void ExpectSettingsEnabled(bool on) {
        for (int id : {IDC_BAUD, IDC_PARITY, IDC_DATABITS, IDC_STOPBITS, IDC_PORT_LIST, IDC_SCAN})
            EXPECT_EQ(Enabled(id), on) << "control " << id;
    }
    // Waits up to ms for the count of running readers to reach n.
    bool ReadersReach(int n, int ms = 1000) {
        for (int waited = 0; waited < ms; waited += 5) {
            if (SerialReadersRunning() == n) return true;
            Sleep(5);
        }
        return SerialReadersRunning() == n;
    }

    // The terminal pane of this test's window. Panes are kept for the test
    // program's life, as the program keeps its own: a reader that ends late
    // still finds its pane.
    panes::TerminalPane& Pane() {
        if (!pane_) pane_ = new panes::TerminalPane(panes::kSerialPaneIds, wnd_, platform::UiThread::Current());
        return *pane_;
    }
    // The session of this test's window and pane, kept likewise.
    SerialSession& Session() {
        if (!session_) session_ = new SerialSession(wnd_, Pane());
        return *session_;
    }

    HWND wnd_ = nullptr;
    panes::TerminalPane* pane_ = nullptr;
    SerialSession* session_ = nullptr;
    Recorder rec_;
};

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

TEST_F(SerialPaneTest, SetupServiceNamesWinAndLongNamesStayWhole) {
    UseFakes();
    rec_.setupNames = {"COM3", "", "PORT_NAME_LONGER_THAN_THE_FIELD_29"};
    Session().Init();
    EXPECT_EQ(Entries(IDC_PORT_LIST), (std::vector<std::wstring>{L"COM3", L"PORT_NAME_LONGER_THAN_THE_FIELD_29"}));
    EXPECT_EQ(rec_.deviceListCalls, 0);
    Select(IDC_PORT_LIST, 1);
    Session().TogglePort();
    EXPECT_EQ(rec_.path, "\\\\.\\PORT_NAME_LONGER_THAN_THE_FIELD_29");
    EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"串口状态：串口PORT_NAME_LONGER_THAN_THE_FIELD_29已打开");
}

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
    EXPECT_EQ(rec_.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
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
        EXPECT_EQ(rec_.flags, 0u);  // synchronous I/O
        EXPECT_EQ(rec_.inQueue, 1024u);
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
    EXPECT_EQ(rec_.writes, 1);
    ASSERT_EQ(rec_.closed.size(), 1u);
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
    EXPECT_TRUE(rec_.closed.empty());
    EXPECT_FALSE(Session().PortOpen());
    EXPECT_EQ(Text(IDC_OPEN_PORT), L"打开");
    ExpectSettingsEnabled(true);
}

TEST_F(SerialPaneTest, QuickReopenLeavesOneReader) {
    UseFakes();
    Session().Init();
    for (int i = 0; i < 5; ++i) {
        Session().TogglePort();
        ASSERT_TRUE(Session().PortOpen());
        Session().TogglePort();
    }
    Session().TogglePort();
    EXPECT_TRUE(ReadersReach(1));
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
RealRecord* g_real = nullptr;
BOOL WINAPI RecordingGetState(HANDLE h, LPDCB d) {
    const BOOL ok = GetCommState(h, d);
    g_real->read = *d;
    g_real->readOk = ok != FALSE;
    return ok;
}
BOOL WINAPI RecordingSetState(HANDLE h, LPDCB d) {
    g_real->written = *d;
    return SetCommState(h, d);
}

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
    ASSERT_TRUE(GetCommState(Session().PortHandle(), &now));
    EXPECT_EQ(now.BaudRate, 9600u);
    EXPECT_EQ(now.StopBits, TWOSTOPBITS);
    EXPECT_TRUE(ReadersReach(1));
    Session().ClosePort();
    EXPECT_TRUE(ReadersReach(0));
    g_real = nullptr;
}

}  // namespace
