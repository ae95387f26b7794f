// Serial pane: the settings lists, the port scan and the port session (open,
// close, and the receive worker that runs while the port is open).
#include "linkbench/shell/app_win.h"

#include <setupapi.h>

#include <atomic>
#include <string>
#include <vector>

#include "linkbench/resources/resource.h"
#include "linkbench/serial/port_config.h"
#include "linkbench/serial/port_names.h"
#include "linkbench/serial/serial_reader.h"
#include "linkbench/serial/serial_settings.h"
#include "linkbench/serial/serial_system_win.h"
#include "linkbench/shell/app_win.h"
#include "linkbench/panes/pane_win.h"
#include "platform/codepage_win.h"
#include "platform/trace_win.h"

namespace {

// {86E0D1E0-8089-11D0-9CE4-08003E301F73}: the serial-port device interface.
const GUID kComPortInterface = {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

// The settings controls that stay locked while the port is open.
const int kSettingsControls[] = {IDC_BAUD, IDC_PARITY, IDC_DATABITS, IDC_STOPBITS, IDC_PORT_LIST, IDC_SCAN};

HWND g_wnd = nullptr;   // window's thread only
PortList g_ports;       // window's thread only

// The port session. The window's thread opens and closes; the receive worker
// reads the open flag and the generation without a lock.
struct SerialSession {
    std::atomic<HANDLE> port{INVALID_HANDLE_VALUE};
    std::atomic<bool> open{false};
    // Raised at every open: a worker of an earlier open never runs on
    // against a later one, however late it sees the cleared flag.
    std::atomic<unsigned> generation{0};
    HANDLE reader = nullptr;   // window's thread only
};
SerialSession g_session;
std::atomic<int> g_readersRunning{0};

panes::TerminalPane* g_pane = nullptr;   // the serial terminal pane; window's thread sets it at start

// The session as the pane's sends see it.
class SessionLink : public panes::SerialLink {
public:
    bool PortOpen() const override { return SerialPortOpen(); }
    HANDLE PortHandle() const override { return SerialPortHandle(); }
};
const SessionLink kLink;

LRESULT Combo(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessageW(g_wnd, id, msg, wParam, lParam);
}

void AddEntry(int id, const std::wstring& text) { Combo(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())); }

void FillList(int id, const SettingsList& list) {
    Combo(id, CB_RESETCONTENT);
    for (size_t i = 0; i < list.count; ++i) AddEntry(id, platform::BytesToWide(list.entries[i], CP_UTF8));
}

// The text of the selected entry of a list, in the system code page.
std::string SelectedText(int id) {
    const LRESULT sel = Combo(id, CB_GETCURSEL);
    if (sel == CB_ERR) return std::string();
    const LRESULT len = Combo(id, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel));
    if (len == CB_ERR) return std::string();
    std::wstring text(static_cast<size_t>(len) + 1, L'\0');
    Combo(id, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(wcslen(text.c_str()));
    return platform::WideToBytes(text);
}

int Selected(int id) { return static_cast<int>(Combo(id, CB_GETCURSEL)); }

void Warn(const wchar_t* text) { SerialSystemCalls().messageBox(g_wnd, text, L"提示", MB_OK | MB_ICONWARNING); }

void EnableSettings(bool on) {
    for (int id : kSettingsControls) EnableWindow(GetDlgItem(g_wnd, id), on ? TRUE : FALSE);
}

SerialSettings ReadSerialSettings() {
    return SerialSettingsFrom(SelectedText(IDC_BAUD).c_str(), Selected(IDC_DATABITS), Selected(IDC_PARITY),
                              Selected(IDC_STOPBITS));
}

// ---- receive worker --------------------------------------------------------

struct ReaderStart {
    HANDLE port;
    unsigned generation;
};

class PortReader : public SerialReadPort {
public:
    explicit PortReader(const ReaderStart& s) : s_(s) {}
    bool Running() override { return g_session.open.load() && g_session.generation.load() == s_.generation; }
    size_t Queued() override {
        DWORD errors = 0;
        COMSTAT status{};
        if (!ClearCommError(s_.port, &errors, &status)) return 0;
        return status.cbInQue;
    }
    size_t Read(uint8_t* buffer, size_t count) override {
        DWORD got = 0;
        if (!ReadFile(s_.port, buffer, static_cast<DWORD>(count), &got, nullptr)) return 0;
        return got;
    }
    void Deliver(const uint8_t* bytes, size_t count) override { g_pane->Receive().OnChunk(bytes, count, nullptr); }
    void Idle() override { Sleep(1); }

private:
    ReaderStart s_;
};

DWORD WINAPI SerialReader(LPVOID arg) {
    ReaderStart* start = static_cast<ReaderStart*>(arg);
    try {
        PortReader reader(*start);
        RunSerialReader(reader);
    } catch (...) {
        // A worker ends quietly; nothing may cross the thread's entry.
        platform::TraceCaught("serial reader");
    }
    delete start;
    g_readersRunning.fetch_sub(1);
    return 0;
}

// ---- real system calls -----------------------------------------------------

const SerialSystem kRealCalls = {
    CreateFileA, SetupComm, SetCommTimeouts, GetCommState, SetCommState, CloseHandle, MessageBoxW,
    SetupApiPortNames, DosDevicePortNames,
};
SerialSystem g_calls = kRealCalls;

void OpenPort() {
    SerialSystem& sys = SerialSystemCalls();
    if (!g_ports.portsListed) {
        Warn(L"未发现可用串口设备，打开失败！");
        return;
    }
    const std::string name = SelectedText(IDC_PORT_LIST);
    const std::string path = SerialDevicePath(name);
    HANDLE port = sys.createFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        Warn(L"串口不存在或者被占用！");
        return;
    }
    // Queue sizes, time-outs and the read of the configuration report
    // nothing; only the write of the configuration is judged.
    sys.setupComm(port, kSerialQueueBytes, kSerialQueueBytes);
    const SerialTimeouts t;
    COMMTIMEOUTS timeouts{t.readInterval, t.readTotalMultiplier, t.readTotalConstant, t.writeTotalMultiplier,
                          t.writeTotalConstant};
    sys.setCommTimeouts(port, &timeouts);
    DCB config{};
    config.DCBlength = sizeof config;
    sys.getCommState(port, &config);
    ApplySerialSettings(config, ReadSerialSettings());
    if (!sys.setCommState(port, &config)) {
        Warn(L"串口配置失败!");
        sys.closeHandle(port);
        return;
    }
    SetDlgItemTextW(g_wnd, IDC_OPEN_PORT, L"关闭");
    SetDlgItemTextW(g_wnd, IDC_SERIAL_STATUS, (L"串口状态：串口" + platform::BytesToWide(name) + L"已打开").c_str());
    g_session.port.store(port);
    const unsigned generation = g_session.generation.fetch_add(1) + 1;
    g_session.open.store(true);
    EnableSettings(false);
    ReaderStart* start = new ReaderStart{port, generation};
    g_readersRunning.fetch_add(1);
    g_session.reader = CreateThread(nullptr, 0, SerialReader, start, 0, nullptr);
    if (!g_session.reader) {
        g_readersRunning.fetch_sub(1);
        delete start;
    }
}

}  // namespace

SerialSystem& SerialSystemCalls() { return g_calls; }
void RestoreSerialSystemCalls() { g_calls = kRealCalls; }
int SerialReadersRunning() { return g_readersRunning.load(); }

std::vector<std::string> SetupApiPortNames(HWND parent) {
    std::vector<std::string> names;
    HDEVINFO set = SetupDiGetClassDevsA(&kComPortInterface, nullptr, parent, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return names;
    for (DWORD member = 0;; ++member) {
        SP_DEVINFO_DATA info{};
        info.cbSize = sizeof info;
        if (!SetupDiEnumDeviceInfo(set, member, &info)) break;
        std::string name;
        // Reading the name needs query access only: asking for more fails
        // for accounts that may not write device keys.
        HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
        if (key != INVALID_HANDLE_VALUE) {
            // A 24-byte field takes the usual names; a longer one is read whole.
            std::vector<char> field(24, '\0');
            DWORD size = static_cast<DWORD>(field.size());
            LONG r = RegQueryValueExA(key, "PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(field.data()), &size);
            if (r == ERROR_MORE_DATA) {
                field.assign(size, '\0');
                r = RegQueryValueExA(key, "PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(field.data()), &size);
            }
            if (r == ERROR_SUCCESS) name = PortNameFromValue(field.data(), size);
            RegCloseKey(key);
        }
        names.push_back(name);
    }
    SetupDiDestroyDeviceInfoList(set);
    return names;
}

std::vector<std::string> DosDevicePortNames() {
    std::vector<char> list(16384);
    for (;;) {
        const DWORD n = QueryDosDeviceA(nullptr, list.data(), static_cast<DWORD>(list.size()));
        if (n != 0) return ComNamesFromDeviceList(list.data(), n);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || list.size() >= (4u << 20)) return {};
        list.resize(list.size() * 2);
    }
}

void InitSerialPane(HWND wnd, panes::TerminalPane& pane) {
    g_wnd = wnd;
    g_pane = &pane;
    pane.Transmit().SetLink(&kLink);
    FillList(IDC_BAUD, kBaudList);
    FillList(IDC_DATABITS, kDataBitsList);
    FillList(IDC_STOPBITS, kStopBitsList);
    FillList(IDC_PARITY, kParityList);
    SetDlgItemTextW(wnd, IDC_S_INTERVAL, L"500");
    Combo(IDC_PARITY, CB_SETCURSEL, static_cast<WPARAM>(kParityList.defaultIndex));
    Combo(IDC_BAUD, CB_SETCURSEL, static_cast<WPARAM>(kBaudList.defaultIndex));
    Combo(IDC_DATABITS, CB_SETCURSEL, static_cast<WPARAM>(kDataBitsList.defaultIndex));
    Combo(IDC_STOPBITS, CB_SETCURSEL, static_cast<WPARAM>(kStopBitsList.defaultIndex));
    ScanPorts();
}

void ScanPorts() {
    SerialSystem& sys = SerialSystemCalls();
    Combo(IDC_PORT_LIST, CB_RESETCONTENT);
    g_ports = PortList{};
    const std::vector<std::string> setup = sys.setupPortNames(g_wnd);
    bool setupFound = false;
    for (const std::string& n : setup) setupFound = setupFound || !n.empty();
    g_ports = BuildPortList(setup, setupFound ? std::vector<std::string>{} : sys.deviceListPortNames());
    for (const std::string& entry : g_ports.entries)
        AddEntry(IDC_PORT_LIST, platform::BytesToWide(entry, g_ports.portsListed ? CP_ACP : CP_UTF8));
    Combo(IDC_PORT_LIST, CB_SETCURSEL, 0);
    SetFocus(GetDlgItem(g_wnd, IDC_PORT_LIST));
}

void TogglePort() {
    if (g_session.open.load())
        ClosePort();
    else
        OpenPort();
}

void ClosePort() {
    if (!g_session.open.load()) return;
    g_session.open.store(false);   // the worker's stop request
    if (g_pane && g_pane->Transmit().SendJobRunning()) g_pane->Transmit().StopSendJob();
    Sleep(50);
    SetDlgItemTextW(g_wnd, IDC_OPEN_PORT, L"打开");
    SetDlgItemTextW(g_wnd, IDC_SERIAL_STATUS, L"串口状态：串口已关闭");
    if (g_session.reader) CloseHandle(g_session.reader);   // released, not joined
    g_session.reader = nullptr;
    SerialSystemCalls().closeHandle(g_session.port.exchange(INVALID_HANDLE_VALUE));
    EnableSettings(true);
}

bool SerialPortOpen() { return g_session.open.load(); }
HANDLE SerialPortHandle() { return g_session.port.load(); }
