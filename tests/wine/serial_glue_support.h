// The serial pane's glue tests share this: recording system calls that
// stand in for a port (what opening writes, what a scripted driver answers:
// its queue, its events, its modem lines, its refusals, its failures and
// its disappearance), and a window with the serial pane's controls, its
// terminal pane and its session.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "linkbench/panes/pane_win.h"
#include "linkbench/resources/resource.h"
#include "linkbench/serial/serial_system_win.h"
#include "linkbench/serial/serial_win.h"
#include "tests/wine/glue_support.h"

namespace serialglue {

// ---- recording system calls ------------------------------------------------

// A scripted port: its driver's queue, events, lines and refusals. The
// receive worker and the send worker call it while the test's thread
// scripts it, so every field is read and written under the lock.
struct ScriptedPort {
    std::mutex lock;
    std::string queue;           // bytes waiting in the driver's input queue
    std::string written;         // bytes the program wrote
    bool failStatus = false;     // ClearCommError and ReadFile fail (ERROR_NOT_READY)
    bool gone = false;           // the name has left the device name list
    bool refuseModem = false;    // GetCommModemStatus fails (ERROR_NOT_SUPPORTED)
    bool refuseEscape = false;   // EscapeCommFunction fails (ERROR_NOT_SUPPORTED)
    DWORD modemStatus = 0;       // MS_CTS_ON ...
    DWORD mask = 0;              // the event mask set
    std::vector<DWORD> escapes;  // EscapeCommFunction calls
    int modemReads = 0;
    int eventWaits = 0;
    DWORD events = 0;  // events that came while no wait was pending
    LPOVERLAPPED waiting = nullptr;
    LPDWORD waitingMask = nullptr;

    // The driver reports events: a pending wait ends with them, else they
    // wait for the next one. Caller holds the lock.
    void FireLocked(DWORD what) {
        if (waiting) {
            *waitingMask = what;
            waiting->Internal = 0;
            waiting->InternalHigh = 0;
            SetEvent(waiting->hEvent);
            waiting = nullptr;
        } else {
            events |= what;
        }
    }
    void Fire(DWORD what) {
        std::lock_guard<std::mutex> hold(lock);
        FireLocked(what);
    }
    // Bytes arrive.
    void Arrive(const std::string& bytes) {
        std::lock_guard<std::mutex> hold(lock);
        queue += bytes;
        FireLocked(EV_RXCHAR);
    }
    // The port fails: its calls, and a wait pending on it.
    void Fail() {
        std::lock_guard<std::mutex> hold(lock);
        failStatus = true;
        if (waiting) {
            waiting->Internal = 0xC00000A3;  // STATUS_DEVICE_NOT_READY
            SetEvent(waiting->hEvent);
            waiting = nullptr;
        }
    }
};

struct Recorder {
    // what the pane asked for
    std::string path;
    DWORD access = 0, share = 0xFFFF, disposition = 0, flags = 0xFFFF;
    DWORD inQueue = 0, outQueue = 0;
    COMMTIMEOUTS timeouts{};
    DCB written{};
    std::vector<DCB> allWritten;
    int opens = 0, writes = 0;
    std::vector<HANDLE> closed;
    std::vector<SeenBox> boxes;
    int deviceListCalls = 0;
    // what the fake driver answers
    HANDLE handle = nullptr;
    bool failOpen = false;
    bool rejectConfig = false;
    // Refuses a configuration that asks for a line level or a flow control
    // that the driver reported otherwise.
    bool rejectLineFields = false;
    bool rejectFlowFields = false;
    bool refuseBigQueue = false;
    bool keepsConfig = false;  // reports what was written last, as a driver keeps it after a close
    DCB reported{};
    std::vector<std::string> setupNames, deviceListNames;
    ScriptedPort port;
};
inline Recorder* g_rec = nullptr;

// An overlapped call starts: as the system does, it resets the caller's
// event first.
inline void Start(LPOVERLAPPED ov) {
    if (ov && ov->hEvent) ResetEvent(ov->hEvent);
}

inline void Complete(LPOVERLAPPED ov, DWORD bytes) {
    ov->Internal = 0;
    ov->InternalHigh = bytes;
    SetEvent(ov->hEvent);
}

inline HANDLE WINAPI FakeCreateFile(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                                    DWORD flags, HANDLE) {
    g_rec->opens++;
    g_rec->path = path;
    g_rec->access = access;
    g_rec->share = share;
    g_rec->disposition = disposition;
    g_rec->flags = flags;
    if (g_rec->failOpen) return INVALID_HANDLE_VALUE;
    // An event stands in for the port's handle; the scripted port answers
    // every call on it.
    g_rec->handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return g_rec->handle;
}
inline BOOL WINAPI FakeSetupComm(HANDLE, DWORD in, DWORD out) {
    g_rec->inQueue = in;
    g_rec->outQueue = out;
    return g_rec->refuseBigQueue && in > 1024 ? FALSE : TRUE;
}
inline BOOL WINAPI FakeSetTimeouts(HANDLE, LPCOMMTIMEOUTS t) {
    g_rec->timeouts = *t;
    return TRUE;
}
inline BOOL WINAPI FakeGetState(HANDLE, LPDCB dcb) {
    *dcb = g_rec->reported;
    return TRUE;
}
inline BOOL WINAPI FakeSetState(HANDLE, LPDCB dcb) {
    g_rec->writes++;
    g_rec->allWritten.push_back(*dcb);
    const DCB& r = g_rec->reported;
    if (g_rec->rejectConfig) return FALSE;
    if (g_rec->rejectLineFields && (dcb->fDtrControl != r.fDtrControl || dcb->fRtsControl != r.fRtsControl))
        return FALSE;
    if (g_rec->rejectFlowFields && (dcb->fOutxCtsFlow != r.fOutxCtsFlow || dcb->fOutX != r.fOutX)) return FALSE;
    g_rec->written = *dcb;
    if (g_rec->keepsConfig) g_rec->reported = *dcb;
    return TRUE;
}
inline BOOL WINAPI FakeClose(HANDLE h) {
    g_rec->closed.push_back(h);
    return CloseHandle(h);
}
inline std::vector<std::string> FakeSetupNames(HWND) { return g_rec->setupNames; }
inline std::vector<std::string> FakeDeviceList() {
    g_rec->deviceListCalls++;
    return g_rec->deviceListNames;
}
inline BOOL WINAPI FakeClearCommError(HANDLE, LPDWORD errors, LPCOMSTAT status) {
    ScriptedPort& p = g_rec->port;
    std::lock_guard<std::mutex> hold(p.lock);
    if (p.failStatus) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    if (errors) *errors = 0;
    if (status) {
        *status = COMSTAT{};
        status->cbInQue = static_cast<DWORD>(p.queue.size());
    }
    return TRUE;
}
inline BOOL WINAPI FakeReadFile(HANDLE, LPVOID buffer, DWORD count, LPDWORD, LPOVERLAPPED ov) {
    Start(ov);
    ScriptedPort& p = g_rec->port;
    std::lock_guard<std::mutex> hold(p.lock);
    if (p.failStatus) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    const DWORD n = count < p.queue.size() ? count : static_cast<DWORD>(p.queue.size());
    memcpy(buffer, p.queue.data(), n);
    p.queue.erase(0, n);
    Complete(ov, n);
    return TRUE;
}
inline BOOL WINAPI FakeWriteFile(HANDLE, LPCVOID bytes, DWORD count, LPDWORD, LPOVERLAPPED ov) {
    Start(ov);
    ScriptedPort& p = g_rec->port;
    std::lock_guard<std::mutex> hold(p.lock);
    p.written.append(static_cast<const char*>(bytes), count);
    Complete(ov, count);
    return TRUE;
}
inline BOOL WINAPI FakeSetCommMask(HANDLE, DWORD mask) {
    ScriptedPort& p = g_rec->port;
    std::lock_guard<std::mutex> hold(p.lock);
    p.mask = mask;
    p.events = 0;
    p.FireLocked(0);  // a pending wait ends, as the driver ends it
    p.events = 0;
    return TRUE;
}
inline BOOL WINAPI FakeWaitCommEvent(HANDLE, LPDWORD mask, LPOVERLAPPED ov) {
    Start(ov);
    ScriptedPort& p = g_rec->port;
    std::lock_guard<std::mutex> hold(p.lock);
    p.eventWaits++;
    if (p.failStatus) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    const DWORD ready = (p.events | (p.queue.empty() ? 0 : EV_RXCHAR)) & p.mask;
    p.events = 0;
    if (ready) {
        *mask = ready;
        Complete(ov, 0);
        return TRUE;
    }
    ov->Internal = 0x103;  // STATUS_PENDING
    p.waiting = ov;
    p.waitingMask = mask;
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
}
inline BOOL WINAPI FakeCancelIo(HANDLE) {
    ScriptedPort& p = g_rec->port;
    std::lock_guard<std::mutex> hold(p.lock);
    if (p.waiting) {
        p.waiting->Internal = 0xC0000120;  // STATUS_CANCELLED
        SetEvent(p.waiting->hEvent);
        p.waiting = nullptr;
    }
    return TRUE;
}
inline BOOL WINAPI FakeModemStatus(HANDLE, LPDWORD status) {
    ScriptedPort& p = g_rec->port;
    std::lock_guard<std::mutex> hold(p.lock);
    p.modemReads++;
    if (p.refuseModem) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    *status = p.modemStatus;
    return TRUE;
}
inline BOOL WINAPI FakeEscape(HANDLE, DWORD function) {
    ScriptedPort& p = g_rec->port;
    std::lock_guard<std::mutex> hold(p.lock);
    p.escapes.push_back(function);
    if (p.refuseEscape) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    return TRUE;
}
inline bool FakePresent(const std::string&) {
    ScriptedPort& p = g_rec->port;
    std::lock_guard<std::mutex> hold(p.lock);
    return !p.gone;
}

// A configuration as a driver might report it: flow control, modem lines and
// special characters all set to something other than their zero values.
inline DCB OddReportedConfig() {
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

// The configuration of a plain driver: no flow control, DTR and RTS
// enabled, DC1 and DC3.
inline DCB PlainReportedConfig() {
    DCB d;
    memset(&d, 0, sizeof d);
    d.DCBlength = sizeof d;
    d.BaudRate = 9600;
    d.fBinary = 1;
    d.fDtrControl = DTR_CONTROL_ENABLE;
    d.fRtsControl = RTS_CONTROL_ENABLE;
    d.XonLim = 2048;
    d.XoffLim = 512;
    d.ByteSize = 8;
    d.XonChar = 0x11;
    d.XoffChar = 0x13;
    return d;
}

// The written configuration equals the reported one outside the six fields
// that opening sets.
inline void ExpectOnlySettingsChanged(DCB reported, DCB written) {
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
        // Posted reports of the readers land while the fakes still answer.
        PumpFor(20);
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
        s.clearCommError = FakeClearCommError;
        s.readFile = FakeReadFile;
        s.writeFile = FakeWriteFile;
        s.setCommMask = FakeSetCommMask;
        s.waitCommEvent = FakeWaitCommEvent;
        s.cancelIo = FakeCancelIo;
        s.getCommModemStatus = FakeModemStatus;
        s.escapeCommFunction = FakeEscape;
        s.portPresent = FakePresent;
    }
    void Child(const wchar_t* cls, const wchar_t* text, DWORD style, int id, int height = 20) {
        MakeChild(wnd_, cls, text, style, id, 100, height);
    }
    std::wstring Text(int id) { return Text(wnd_, id); }
    static std::wstring Text(HWND wnd, int id) {
        wchar_t buf[256] = {};
        GetDlgItemTextW(wnd, id, buf, 256);
        return buf;
    }
    std::vector<std::wstring> Entries(int id) { return Entries(wnd_, id); }
    static std::vector<std::wstring> Entries(HWND wnd, int id) {
        std::vector<std::wstring> out;
        const int n = static_cast<int>(SendDlgItemMessageW(wnd, id, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t buf[256] = {};
            SendDlgItemMessageW(wnd, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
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

}  // namespace serialglue
