// The serial pane's lines through the serial system-call seam, against a
// scripted port (the ptys of the test machine have no modem lines): the
// configuration at the defaults, the DTR and RTS levels at opening, the
// toggles, the lamps following the modem status and the line events, the
// flow controls, a driver that refuses, the reader's waits, and a port that
// fails, leaves the port list and comes back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "linkbench/resources/resource.h"
#include "linkbench/serial/serial_system_win.h"
#include "linkbench/serial/serial_win.h"
#include "platform/ui_text.h"
#include "tests/wine/glue_support.h"
#include "tests/wine/serial_glue_support.h"

namespace {

using namespace serialglue;

const std::wstring kLinesWords = L"此串口不支持RTS/DTR控制";
const std::wstring kStatusWords = L"此串口不支持读取CTS/DSR/RI/DCD";
const std::wstring kFlowWords = L"此串口不支持所选流控";

std::vector<DWORD> g_modemReadThreads;  // guarded by the scripted port's lock

BOOL WINAPI ThreadNotingModemStatus(HANDLE h, LPDWORD status) {
    {
        std::lock_guard<std::mutex> hold(g_rec->port.lock);
        g_modemReadThreads.push_back(GetCurrentThreadId());
    }
    return FakeModemStatus(h, status);
}

class SerialLinesTest : public SerialPaneTest {
protected:
    void SetUp() override {
        SerialPaneTest::SetUp();
        UseFakes();
        rec_.reported = PlainReportedConfig();
        Session().Init();
    }
    void TearDown() override {
        if (dialog_) SendMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
        SerialPaneTest::TearDown();
    }
    void Open() {
        Session().TogglePort();
        ASSERT_TRUE(Session().PortOpen());
    }
    // The dialog, shown through its menu command.
    HWND Dialog() {
        SendMessageW(wnd_, WM_NULL, 0, 0);
        Session().ShowLinesDialog();
        dialog_ = FindProcessDialog([](HWND w) {
            wchar_t title[64] = {};
            GetWindowTextW(w, title, 64);
            return std::wstring(title) == L"串口设置";
        });
        return dialog_;
    }
    void Choose(int id, int index) {
        HWND list = GetDlgItem(dialog_, id);
        SendMessageW(list, CB_SETCURSEL, index, 0);
        SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    void Click(int id) { SendMessageW(GetDlgItem(dialog_, id), BM_CLICK, 0, 0); }
    bool Checked(int id) { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }
    bool ItemEnabled(int id) { return IsWindowEnabled(GetDlgItem(dialog_, id)) != FALSE; }
    std::wstring Words() { return Text(dialog_, IDC_SL_REFUSED); }
    std::vector<DWORD> Escapes() {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        return rec_.port.escapes;
    }
    void SetModem(DWORD status) {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        rec_.port.modemStatus = status;
    }
    std::vector<bool> Lamps() {
        return {Checked(IDC_SL_CTS), Checked(IDC_SL_DSR), Checked(IDC_SL_RI), Checked(IDC_SL_DCD)};
    }
    uint32_t Received() { return Pane().Counters().Received(); }

    HWND dialog_ = nullptr;
};

TEST_F(SerialLinesTest, TheDialogHoldsItsControlsAndDefaults) {
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(Entries(dialog_, IDC_SL_FLOW), (std::vector<std::wstring>{L"无", L"RTS/CTS", L"XON/XOFF"}));
    for (int id : {IDC_SL_DTR_OPEN, IDC_SL_RTS_OPEN})
        EXPECT_EQ(Entries(dialog_, id), (std::vector<std::wstring>{L"不变", L"高", L"低"}));
    for (int id : {IDC_SL_FLOW, IDC_SL_DTR_OPEN, IDC_SL_RTS_OPEN})
        EXPECT_EQ(SendDlgItemMessageW(dialog_, id, CB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(Checked(IDC_SL_RECONNECT));
    // Closed port: the toggles wait for it, the lamps are dark and disabled.
    EXPECT_FALSE(ItemEnabled(IDC_SL_DTR));
    EXPECT_FALSE(ItemEnabled(IDC_SL_RTS));
    for (int id : {IDC_SL_CTS, IDC_SL_DSR, IDC_SL_RI, IDC_SL_DCD}) EXPECT_FALSE(ItemEnabled(id));
    EXPECT_EQ(Lamps(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(Words(), L"");
    EXPECT_EQ(Text(dialog_, IDCANCEL), L"关闭");
    // 关闭 hides it; the menu shows it again, the same window.
    SendMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindowVisible(dialog_));
    const HWND first = dialog_;
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(dialog_, first);
    EXPECT_TRUE(IsWindowVisible(dialog_));
}

TEST_F(SerialLinesTest, AtTheDefaultsThePortGetsTodaysConfigurationAndTheReaderWaitsOnItsEvents) {
    for (const DCB& reported : {PlainReportedConfig(), OddReportedConfig()}) {
        rec_.reported = reported;
        rec_.writes = 0;
        Open();
        EXPECT_EQ(rec_.writes, 1);
        ExpectOnlySettingsChanged(rec_.reported, rec_.written);
        EXPECT_EQ(rec_.written.XonLim, 1024);
        EXPECT_EQ(rec_.written.XoffLim, 1024);
        EXPECT_TRUE(Escapes().empty());
        // The reader waits for characters, errors and (the lines being
        // readable) line changes.
        EXPECT_TRUE(PumpUntil([&] {
            std::lock_guard<std::mutex> hold(rec_.port.lock);
            return rec_.port.waiting != nullptr;
        }));
        {
            std::lock_guard<std::mutex> hold(rec_.port.lock);
            EXPECT_EQ(rec_.port.mask, static_cast<DWORD>(EV_RXCHAR | EV_ERR | EV_CTS | EV_DSR | EV_RING | EV_RLSD));
        }
        // Bytes wake it at once.
        const uint32_t before = Received();
        rec_.port.Arrive("wake");
        EXPECT_TRUE(PumpUntil([&] { return Received() == before + 4; }, 1000));
        Session().ClosePort();
        EXPECT_TRUE(ReadersReach(0));
    }
    // A driver that refuses the wide input queue gets today's.
    rec_.refuseBigQueue = true;
    Open();
    EXPECT_EQ(rec_.inQueue, 1024u);
    EXPECT_EQ(rec_.outQueue, 1024u);
    EXPECT_TRUE(rec_.boxes.empty());
}

TEST_F(SerialLinesTest, LevelsAtOpeningBecomeTheLineControlFields) {
    ASSERT_TRUE(Dialog());
    struct Case {
        int dtr, rts;  // list indexes: 不变, 高, 低
        DCB reported;
        DWORD wantDtr, wantRts;
        bool dtrHigh, rtsHigh;
    } cases[] = {
        {0, 0, PlainReportedConfig(), DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, true, true},
        {2, 2, PlainReportedConfig(), DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, false, false},
        {1, 2, OddReportedConfig(), DTR_CONTROL_ENABLE, RTS_CONTROL_DISABLE, true, false},
        {2, 1, OddReportedConfig(), DTR_CONTROL_DISABLE, RTS_CONTROL_ENABLE, false, true},
        {0, 0, OddReportedConfig(), DTR_CONTROL_HANDSHAKE, RTS_CONTROL_TOGGLE, false, false},
    };
    // A port of its own per case: each is a driver the program has not
    // changed before.
    rec_.deviceListNames = {"COM1", "COM2", "COM3", "COM4", "COM5"};
    Session().ScanPorts();
    int port = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DTR " << c.dtr << " RTS " << c.rts);
        rec_.reported = c.reported;
        Select(IDC_PORT_LIST, port++);
        Choose(IDC_SL_DTR_OPEN, c.dtr);
        Choose(IDC_SL_RTS_OPEN, c.rts);
        Open();
        EXPECT_EQ(rec_.written.fDtrControl, c.wantDtr);
        EXPECT_EQ(rec_.written.fRtsControl, c.wantRts);
        DCB others = rec_.written;
        others.fDtrControl = c.reported.fDtrControl;
        others.fRtsControl = c.reported.fRtsControl;
        ExpectOnlySettingsChanged(c.reported, others);
        EXPECT_TRUE(ItemEnabled(IDC_SL_DTR));
        EXPECT_TRUE(ItemEnabled(IDC_SL_RTS));
        EXPECT_EQ(Checked(IDC_SL_DTR), c.dtrHigh);
        EXPECT_EQ(Checked(IDC_SL_RTS), c.rtsHigh);
        Session().ClosePort();
    }
    EXPECT_TRUE(Escapes().empty());
}

TEST_F(SerialLinesTest, TogglesSetTheLinesAtOnceAndLaterConfigurationsKeepThem) {
    ASSERT_TRUE(Dialog());
    Open();
    ASSERT_TRUE(Checked(IDC_SL_DTR));
    Click(IDC_SL_DTR);
    Click(IDC_SL_RTS);
    Click(IDC_SL_RTS);
    Click(IDC_SL_DTR);
    Click(IDC_SL_DTR);
    EXPECT_EQ(Escapes(), (std::vector<DWORD>{CLRDTR, CLRRTS, SETRTS, SETDTR, CLRDTR}));
    EXPECT_FALSE(Checked(IDC_SL_DTR));
    EXPECT_TRUE(Checked(IDC_SL_RTS));
    // A flow control chosen now writes the configuration with DTR low, as
    // the toggle left it.
    Choose(IDC_SL_FLOW, 2);
    EXPECT_EQ(rec_.written.fDtrControl, static_cast<DWORD>(DTR_CONTROL_DISABLE));
    EXPECT_EQ(rec_.written.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
    EXPECT_FALSE(Checked(IDC_SL_DTR));
    // Under RTS/CTS the driver keeps RTS: its toggle is disabled and sets nothing.
    Choose(IDC_SL_FLOW, 1);
    EXPECT_FALSE(ItemEnabled(IDC_SL_RTS));
    EXPECT_FALSE(Session().SetLineNow(false, false));
    EXPECT_EQ(Escapes().size(), 5u);
    // Closed: the toggles are disabled again.
    Session().ClosePort();
    EXPECT_FALSE(ItemEnabled(IDC_SL_DTR));
    EXPECT_FALSE(ItemEnabled(IDC_SL_RTS));
    EXPECT_TRUE(rec_.boxes.empty());
}

TEST_F(SerialLinesTest, FlowControlsGiveTheirFieldsAtOpeningAndAtOnceWhileOpen) {
    struct Case {
        int index;
        DWORD ctsFlow, rts, outX, inX;
    } cases[] = {
        {1, 1, RTS_CONTROL_HANDSHAKE, 0, 0},
        {2, 0, RTS_CONTROL_ENABLE, 1, 1},
        {0, 0, RTS_CONTROL_ENABLE, 0, 0},  // as the driver reported it
    };
    ASSERT_TRUE(Dialog());
    auto expectFields = [](const DCB& d, const Case& c) {
        EXPECT_EQ(d.fOutxCtsFlow, c.ctsFlow);
        EXPECT_EQ(d.fRtsControl, c.rts);
        EXPECT_EQ(d.fOutX, c.outX);
        EXPECT_EQ(d.fInX, c.inX);
        EXPECT_EQ(d.XonLim, 1024);
        EXPECT_EQ(d.XoffLim, 1024);
        EXPECT_EQ(d.XonChar, 0x11);
        EXPECT_EQ(d.XoffChar, 0x13);
        EXPECT_EQ(d.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
    };
    // At opening.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Choose(IDC_SL_FLOW, c.index);
        rec_.writes = 0;
        Open();
        EXPECT_EQ(rec_.writes, 1);
        expectFields(rec_.written, c);
        Session().ClosePort();
    }
    // While open: each choice is written at once.
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const int before = rec_.writes;
        Choose(IDC_SL_FLOW, c.index);
        EXPECT_EQ(rec_.writes, before + 1);
        expectFields(rec_.written, c);
        EXPECT_EQ(ItemEnabled(IDC_SL_RTS), c.index != 1);
    }
    EXPECT_EQ(Words(), L"");
}

TEST_F(SerialLinesTest, NoneAndUnchangedMeanTheDriversFieldsFromBeforeTheProgramChangedThem) {
    // The driver keeps what it was given after the port is closed.
    rec_.keepsConfig = true;
    const DCB original = rec_.reported;
    ASSERT_TRUE(Dialog());
    Choose(IDC_SL_FLOW, 1);
    Choose(IDC_SL_DTR_OPEN, 2);
    Open();
    ASSERT_EQ(rec_.reported.fRtsControl, static_cast<DWORD>(RTS_CONTROL_HANDSHAKE));
    Session().ClosePort();
    Choose(IDC_SL_FLOW, 0);
    Choose(IDC_SL_DTR_OPEN, 0);
    Open();
    ExpectOnlySettingsChanged(original, rec_.written);
    Session().ClosePort();
    // A port the program never changed keeps whatever its driver reports.
    Select(IDC_PORT_LIST, 1);
    rec_.reported = OddReportedConfig();
    Open();
    ExpectOnlySettingsChanged(OddReportedConfig(), rec_.written);
}

TEST_F(SerialLinesTest, LampsFollowTheModemStatusAndTheLineEvents) {
    SerialSystemCalls().getCommModemStatus = ThreadNotingModemStatus;
    SetModem(MS_CTS_ON | MS_RLSD_ON);
    Open();
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(Lamps(), (std::vector<bool>{true, false, false, true}));
    // Read again while the dialog is visible.
    SetModem(MS_DSR_ON | MS_RING_ON);
    EXPECT_TRUE(PumpUntil([&] { return Lamps() == std::vector<bool>{false, true, true, false}; }, 1000));
    // A line event: the reader reads the lines on its own thread and the
    // lamps follow, also while the dialog's own reading is paused.
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        g_modemReadThreads.clear();
    }
    KillTimer(dialog_, 1);
    SetModem(MS_CTS_ON);
    EXPECT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        return rec_.port.waiting != nullptr;
    }));
    rec_.port.Fire(EV_CTS);
    EXPECT_TRUE(PumpUntil([&] { return Lamps() == std::vector<bool>{true, false, false, false}; }, 1000));
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        ASSERT_FALSE(g_modemReadThreads.empty());
        for (DWORD t : g_modemReadThreads) EXPECT_NE(t, GetCurrentThreadId()) << "read by the dialog, not the event";
    }
    // Hidden, the dialog reads nothing.
    SendMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
    int reads = 0;
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        reads = rec_.port.modemReads;
    }
    PumpFor(350);
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        EXPECT_EQ(rec_.port.modemReads, reads);
    }
    // Closed: dark.
    ASSERT_TRUE(Dialog());
    Session().ClosePort();
    EXPECT_EQ(Lamps(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(SerialLinesTest, ARefusingDriverIsSaidInWordsAndThePortKeepsWorking) {
    rec_.port.refuseModem = true;
    rec_.port.refuseEscape = true;
    ASSERT_TRUE(Dialog());
    Open();
    // The lines cannot be read: said at once; no line events are asked for.
    EXPECT_EQ(Words(), kStatusWords);
    EXPECT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        return rec_.port.waiting != nullptr;
    }));
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        EXPECT_EQ(rec_.port.mask, static_cast<DWORD>(EV_RXCHAR | EV_ERR));
    }
    // A refused toggle goes back and is said too.
    Click(IDC_SL_DTR);
    EXPECT_TRUE(Checked(IDC_SL_DTR));
    EXPECT_EQ(Words(), kLinesWords + L"\r\n" + kStatusWords);
    // Still open and working: bytes come in, a send goes out.
    EXPECT_TRUE(Session().PortOpen());
    rec_.port.Arrive("still here");
    EXPECT_TRUE(PumpUntil([&] { return Received() == 10; }, 1000));
    EXPECT_EQ(Session().Write("ok", 2), 2);
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        EXPECT_EQ(rec_.port.written, "ok");
    }
    // A new opening starts without words.
    Session().ClosePort();
    EXPECT_EQ(Words(), L"");
    EXPECT_TRUE(rec_.boxes.empty());
}

TEST_F(SerialLinesTest, AConfigurationRefusedForTheDialogsChoicesOpensWithoutThem) {
    ASSERT_TRUE(Dialog());
    struct Case {
        bool rejectLines, rejectFlow;
        int dtr, flow;
        int writes;
        std::wstring words;
    } cases[] = {
        {true, false, 2, 0, 2, kLinesWords},
        {false, true, 0, 1, 2, kFlowWords},
        {true, true, 2, 2, 3, kLinesWords + L"\r\n" + kFlowWords},
    };
    for (const Case& c : cases) {
        rec_.rejectLineFields = c.rejectLines;
        rec_.rejectFlowFields = c.rejectFlow;
        Choose(IDC_SL_DTR_OPEN, c.dtr);
        Choose(IDC_SL_FLOW, c.flow);
        rec_.writes = 0;
        Open();
        EXPECT_EQ(rec_.writes, c.writes);
        ExpectOnlySettingsChanged(rec_.reported, rec_.written);  // what it took: today's
        EXPECT_EQ(Words(), c.words);
        Session().ClosePort();
    }
    EXPECT_TRUE(rec_.boxes.empty());
    // The settings themselves refused: the box of today, the port closed.
    rec_.rejectConfig = true;
    Session().TogglePort();
    EXPECT_FALSE(Session().PortOpen());
    ASSERT_EQ(rec_.boxes.size(), 1u);
    EXPECT_EQ(rec_.boxes[0].text, L"串口配置失败!");
}

TEST_F(SerialLinesTest, TheTextsTheProgramSetsFollowTheLanguage) {
    platform::SetUiLanguage(platform::UiLanguage::English);
    struct Chinese {
        ~Chinese() { platform::SetUiLanguage(platform::UiLanguage::Chinese); }
    } back;
    rec_.port.refuseModem = true;
    rec_.port.refuseEscape = true;
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(Entries(dialog_, IDC_SL_FLOW), (std::vector<std::wstring>{L"None", L"RTS/CTS", L"XON/XOFF"}));
    EXPECT_EQ(Entries(dialog_, IDC_SL_DTR_OPEN), (std::vector<std::wstring>{L"Unchanged", L"High", L"Low"}));
    Open();
    Click(IDC_SL_DTR);
    EXPECT_EQ(Words(), L"This port does not support RTS/DTR control.\r\nThis port cannot report CTS/DSR/RI/DCD.");
    rec_.port.Fail();
    EXPECT_TRUE(PumpUntil([&] { return !Session().PortOpen(); }, 1000));
    EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"Serial port: COM7 lost");
    EXPECT_EQ(Text(IDC_OPEN_PORT), L"Open");
}

// ---- a port that goes away ----------------------------------------------------

TEST_F(SerialLinesTest, AFailingPortIsLostAfter200MsWithoutABoxAndABriefFailureIsNot) {
    Open();
    rec_.port.Arrive("before");
    ASSERT_TRUE(PumpUntil([&] { return Received() == 6; }, 1000));
    // A failure that ends within 200 ms changes nothing.
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        rec_.port.failStatus = true;
    }
    PumpFor(100);
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        rec_.port.failStatus = false;
    }
    PumpFor(400);
    EXPECT_TRUE(Session().PortOpen());
    rec_.port.Arrive("again");
    ASSERT_TRUE(PumpUntil([&] { return Received() == 11; }, 1000));

    const DWORD start = GetTickCount();
    rec_.port.Fail();
    EXPECT_TRUE(PumpUntil([&] { return !Session().PortOpen(); }, 1000));
    const DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 190u);
    EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"串口状态：串口COM7已断开");
    EXPECT_EQ(Text(IDC_OPEN_PORT), L"打开");
    ExpectSettingsEnabled(true);
    EXPECT_TRUE(ReadersReach(0));
    EXPECT_EQ(Received(), 11u);  // the counters are kept
    EXPECT_TRUE(rec_.boxes.empty());
    ASSERT_FALSE(rec_.closed.empty());
    EXPECT_EQ(rec_.closed.back(), rec_.handle);
    // Without 自动重连 nothing looks for it.
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        rec_.port.failStatus = false;
    }
    const int opens = rec_.opens;
    PumpFor(1200);
    EXPECT_EQ(rec_.opens, opens);
    EXPECT_FALSE(Session().Searching());
}

TEST_F(SerialLinesTest, APortGoneFromThePortListIsLost) {
    Open();
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        rec_.port.gone = true;
    }
    EXPECT_TRUE(PumpUntil([&] { return !Session().PortOpen(); }, 1000));
    EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"串口状态：串口COM7已断开");
    EXPECT_TRUE(rec_.boxes.empty());
}

TEST_F(SerialLinesTest, WithReconnectTheLostPortIsOpenedAgainAsItWas) {
    ASSERT_TRUE(Dialog());
    Click(IDC_SL_RECONNECT);
    ASSERT_TRUE(Session().AutoReconnect());
    Choose(IDC_SL_FLOW, 2);
    Select(IDC_PORT_LIST, 1);  // COM8
    Select(IDC_BAUD, 5);       // 9600
    Open();
    const DCB first = rec_.written;
    rec_.port.Fail();
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        rec_.port.gone = true;
    }
    ASSERT_TRUE(PumpUntil([&] { return !Session().PortOpen(); }, 1000));
    EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"串口状态：串口COM8已断开");
    EXPECT_TRUE(Session().Searching());
    // Meanwhile the lists are usable and show something else.
    ExpectSettingsEnabled(true);
    Select(IDC_BAUD, 11);
    Select(IDC_PORT_LIST, 0);
    // Gone from the list: not opened.
    const int opens = rec_.opens;
    PumpFor(1100);
    EXPECT_EQ(rec_.opens, opens);
    // Back.
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        rec_.port.gone = false;
        rec_.port.failStatus = false;
    }
    const DWORD back = GetTickCount();
    ASSERT_TRUE(PumpUntil([&] { return Session().PortOpen(); }, 1500));
    EXPECT_LE(GetTickCount() - back, 1500u);
    EXPECT_EQ(rec_.path, "\\\\.\\COM8");
    EXPECT_EQ(memcmp(&rec_.written, &first, sizeof first), 0) << "reopened with other settings";
    EXPECT_EQ(Text(IDC_SERIAL_STATUS), L"串口状态：串口COM8已打开");
    EXPECT_EQ(Text(IDC_OPEN_PORT), L"关闭");
    EXPECT_EQ(Sel(IDC_PORT_LIST), 1);
    EXPECT_EQ(Sel(IDC_BAUD), 5);
    ExpectSettingsEnabled(false);
    EXPECT_FALSE(Session().Searching());
    rec_.port.Arrive("after");
    EXPECT_TRUE(PumpUntil([&] { return Received() == 5; }, 1000));
    EXPECT_TRUE(rec_.boxes.empty());
}

// A search's open that ends while the window's thread has not yet taken the
// port: a flow control chosen meanwhile is the one the port gets.
HANDLE g_searchOpened = nullptr;
HANDLE WINAPI SignallingCreateFile(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                                   DWORD flags, HANDLE t) {
    const HANDLE h = FakeCreateFile(path, access, share, sa, disposition, flags, t);
    SetEvent(g_searchOpened);
    return h;
}

TEST_F(SerialLinesTest, AFlowControlChosenWhileTheSearchOpensThePortIsTheOneItGets) {
    ASSERT_TRUE(Dialog());
    Click(IDC_SL_RECONNECT);
    Choose(IDC_SL_FLOW, 1);  // RTS/CTS
    g_searchOpened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SerialSystemCalls().createFile = SignallingCreateFile;
    Open();
    ASSERT_EQ(rec_.written.fRtsControl, static_cast<DWORD>(RTS_CONTROL_HANDSHAKE));
    rec_.port.Fail();
    ASSERT_TRUE(PumpUntil([&] { return !Session().PortOpen(); }, 1000));
    ASSERT_TRUE(Session().Searching());
    ResetEvent(g_searchOpened);
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        rec_.port.failStatus = false;
    }
    // The search has read the choices and opened the port; its report waits
    // for this thread, which chooses no flow control first.
    ASSERT_EQ(WaitForSingleObject(g_searchOpened, 2000), WAIT_OBJECT_0);
    CloseHandle(g_searchOpened);
    Choose(IDC_SL_FLOW, 0);
    ASSERT_TRUE(PumpUntil([&] { return Session().PortOpen(); }, 1500));
    EXPECT_EQ(rec_.written.fOutxCtsFlow, 0u);
    EXPECT_EQ(rec_.written.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
    EXPECT_TRUE(ItemEnabled(IDC_SL_RTS));
    EXPECT_TRUE(Checked(IDC_SL_RTS));
    EXPECT_TRUE(Words().empty());
}

TEST_F(SerialLinesTest, UncheckingReconnectOrOpeningByHandEndsTheSearch) {
    ASSERT_TRUE(Dialog());
    Click(IDC_SL_RECONNECT);
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how == 0 ? "unchecked" : "opened by hand");
        if (!Checked(IDC_SL_RECONNECT)) Click(IDC_SL_RECONNECT);
        {
            std::lock_guard<std::mutex> hold(rec_.port.lock);
            rec_.port.failStatus = false;
            rec_.port.gone = false;
        }
        Open();
        rec_.port.Fail();
        ASSERT_TRUE(PumpUntil([&] { return !Session().PortOpen(); }, 1000));
        ASSERT_TRUE(Session().Searching());
        if (how == 0) {
            Click(IDC_SL_RECONNECT);
        } else {
            rec_.failOpen = true;
            Session().TogglePort();
            ASSERT_EQ(rec_.boxes.size(), 1u);
            EXPECT_EQ(rec_.boxes[0].text, L"串口不存在或者被占用！");
            rec_.boxes.clear();
            rec_.failOpen = false;
        }
        EXPECT_FALSE(Session().Searching());
        {
            std::lock_guard<std::mutex> hold(rec_.port.lock);
            rec_.port.failStatus = false;
        }
        const int opens = rec_.opens;
        PumpFor(1200);
        EXPECT_EQ(rec_.opens, opens);
        EXPECT_FALSE(Session().PortOpen());
    }
}

// A search inside an open that takes its time: the exit does not wait for it.
HANDLE WINAPI SlowCreateFile(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                             DWORD flags, HANDLE t) {
    Sleep(1000);
    return FakeCreateFile(path, access, share, sa, disposition, flags, t);
}

TEST_F(SerialLinesTest, TheExitDuringTheSearchIsImmediate) {
    Session().SetAutoReconnect(true);
    Open();
    rec_.port.Fail();
    ASSERT_TRUE(PumpUntil([&] { return !Session().PortOpen(); }, 1000));
    ASSERT_TRUE(Session().Searching());
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        rec_.port.failStatus = false;
    }
    // The exit path's close, once while the search sleeps and once while it
    // is inside a slow open.
    PumpFor(100);
    DWORD start = GetTickCount();
    Session().ClosePort();
    EXPECT_LE(GetTickCount() - start, 100u);
    EXPECT_FALSE(Session().Searching());

    Open();
    SerialSystemCalls().createFile = SlowCreateFile;
    rec_.port.Fail();
    ASSERT_TRUE(PumpUntil([&] { return !Session().PortOpen(); }, 1000));
    {
        std::lock_guard<std::mutex> hold(rec_.port.lock);
        rec_.port.failStatus = false;
    }
    PumpFor(700);  // the search is inside its open now
    start = GetTickCount();
    Session().ClosePort();
    EXPECT_LE(GetTickCount() - start, 150u);
    // The search ends by itself, closing what it opened, and reports nothing.
    PumpFor(1500);
    EXPECT_FALSE(Session().PortOpen());
    ASSERT_FALSE(rec_.closed.empty());
    EXPECT_EQ(rec_.closed.back(), rec_.handle);
}

// A write that stays in its call for a while (as one of another job may be
// when the port closes), and a close: their order, under the port's lock.
std::vector<std::string> g_portCalls;
HANDLE g_writeEntered = nullptr;

BOOL WINAPI LingeringWriteFile(HANDLE h, LPCVOID bytes, DWORD count, LPDWORD done, LPOVERLAPPED ov) {
    SetEvent(g_writeEntered);
    Sleep(300);
    const BOOL r = FakeWriteFile(h, bytes, count, done, ov);
    std::lock_guard<std::mutex> hold(g_rec->port.lock);
    g_portCalls.push_back("write ended");
    return r;
}
BOOL WINAPI NotedClose(HANDLE h) {
    {
        std::lock_guard<std::mutex> hold(g_rec->port.lock);
        g_portCalls.push_back("close");
    }
    return FakeClose(h);
}

TEST_F(SerialLinesTest, AWriteOfAnotherThreadStillInItsCallEndsBeforeTheHandleIsClosed) {
    Open();
    g_portCalls.clear();
    g_writeEntered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SerialSystemCalls().writeFile = LingeringWriteFile;
    SerialSystemCalls().closeHandle = NotedClose;
    long wrote = -1;
    std::thread writer([&] { wrote = Session().Write("AT\r", 3); });
    ASSERT_EQ(WaitForSingleObject(g_writeEntered, 2000), WAIT_OBJECT_0);
    Session().ClosePort();
    writer.join();
    CloseHandle(g_writeEntered);
    EXPECT_EQ(wrote, 3);
    EXPECT_EQ(g_portCalls, (std::vector<std::string>{"write ended", "close"}));
    // A write after the close finds the port closed and makes no call.
    EXPECT_EQ(Session().Write("AT\r", 3), 0);
    EXPECT_EQ(g_portCalls.size(), 2u);
}

}  // namespace
