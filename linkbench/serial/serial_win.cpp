// The serial pane's session (see serial_win.h).
#include "linkbench/serial/serial_win.h"

#include <setupapi.h>

#include <string>
#include <vector>

#include "linkbench/resources/resource.h"
#include "linkbench/resources/texts.h"
#include "linkbench/serial/port_config.h"
#include "linkbench/serial/serial_reader.h"
#include "linkbench/serial/serial_system_win.h"
#include "platform/codepage_win.h"
#include "platform/trace_win.h"
#include "platform/ui_text_win.h"

namespace {

// {86E0D1E0-8089-11D0-9CE4-08003E301F73}: the serial-port device interface.
const GUID kComPortInterface = {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

// The settings controls that stay locked while the port is open.
const int kSettingsControls[] = {IDC_BAUD, IDC_PARITY, IDC_DATABITS, IDC_STOPBITS, IDC_PORT_LIST, IDC_SCAN};

std::atomic<int> g_readersRunning{0};

// The reader's port calls, and its stop.
class PortReader : public SerialReadPort {
public:
    PortReader(HANDLE port, panes::ReceivePath& receive, const platform::StopSignal& stop)
        : port_(port), receive_(receive), stop_(stop) {}
    bool Running() override { return !stop_.Raised(); }
    size_t Queued() override {
        DWORD errors = 0;
        COMSTAT status{};
        if (!ClearCommError(port_, &errors, &status)) return 0;
        return status.cbInQue;
    }
    size_t Read(uint8_t* buffer, size_t count) override {
        DWORD got = 0;
        if (!ReadFile(port_, buffer, static_cast<DWORD>(count), &got, nullptr)) return 0;
        return got;
    }
    void Deliver(const uint8_t* bytes, size_t count) override { receive_.OnChunk(bytes, count, &stop_); }
    void Idle() override { Sleep(1); }

private:
    HANDLE port_;
    panes::ReceivePath& receive_;
    const platform::StopSignal& stop_;
};

// ---- real system calls -----------------------------------------------------

const SerialSystem kRealCalls = {
    CreateFileA, SetupComm,   SetCommTimeouts,   GetCommState,       SetCommState,
    CloseHandle, MessageBoxW, SetupApiPortNames, DosDevicePortNames,
};
SerialSystem g_calls = kRealCalls;

}  // namespace

SerialSession::SerialSession(HWND wnd, panes::TerminalPane& pane) : wnd_(wnd), pane_(pane) {
    pane_.Transmit().SetLink(this);
}

const dlgkit::MessageMap* SerialSession::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        dlgkit::OnCommand<&SerialSession::ScanPorts>(IDC_SCAN, dlgkit::kAnyCode),
        dlgkit::OnCommand<&SerialSession::TogglePort>(IDC_OPEN_PORT, dlgkit::kAnyCode),
    };
    static const dlgkit::MessageMap map{nullptr, entries};
    return &map;
}

LRESULT SerialSession::Combo(int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendDlgItemMessageW(wnd_, id, msg, wParam, lParam);
}

void SerialSession::AddEntry(int id, const std::wstring& text) {
    Combo(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void SerialSession::FillList(int id, const SettingsList& list) {
    Combo(id, CB_RESETCONTENT);
    for (size_t i = 0; i < list.count; ++i) AddEntry(id, platform::BytesToWide(list.entries[i], CP_UTF8));
}

// The text of the selected entry of a list, in the system code page.
std::string SerialSession::SelectedText(int id) {
    const LRESULT sel = Combo(id, CB_GETCURSEL);
    if (sel == CB_ERR) return std::string();
    const LRESULT len = Combo(id, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel));
    if (len == CB_ERR) return std::string();
    std::wstring text(static_cast<size_t>(len) + 1, L'\0');
    Combo(id, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(wcslen(text.c_str()));
    return platform::WideToBytes(text);
}

int SerialSession::Selected(int id) { return static_cast<int>(Combo(id, CB_GETCURSEL)); }

void SerialSession::Warn(const platform::TextPair& text) {
    SerialSystemCalls().messageBox(wnd_, platform::UiWide(text).c_str(),
                                   platform::UiWide(lbtext::kNoticeCaption).c_str(), MB_OK | MB_ICONWARNING);
}

void SerialSession::EnableSettings(bool on) {
    for (int id : kSettingsControls) EnableWindow(GetDlgItem(wnd_, id), on ? TRUE : FALSE);
}

SerialSettings SerialSession::ReadSerialSettings() {
    return SerialSettingsFrom(SelectedText(IDC_BAUD).c_str(), Selected(IDC_DATABITS), Selected(IDC_PARITY),
                              Selected(IDC_STOPBITS));
}

// The reader's body: the receive loop until the stop.
void SerialSession::ReadPort(HANDLE port, const platform::StopSignal& stop) {
    try {
        PortReader reader(port, pane_.Receive(), stop);
        RunSerialReader(reader);
    } catch (...) {
        platform::TraceCaught("serial reader");
    }
    g_readersRunning.fetch_sub(1);
}

void SerialSession::OpenPort() {
    SerialSystem& sys = SerialSystemCalls();
    if (!ports_.portsListed) {
        Warn(lbtext::kNoPortFound);
        return;
    }
    const std::string name = SelectedText(IDC_PORT_LIST);
    const std::string path = SerialDevicePath(name);
    HANDLE port = sys.createFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        Warn(lbtext::kPortUnavailable);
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
        Warn(lbtext::kPortConfigFailed);
        sys.closeHandle(port);
        return;
    }
    SetDlgItemTextW(wnd_, IDC_OPEN_PORT, platform::UiWide(lbtext::kClose).c_str());
    // The port's name is text of the ANSI code page, the status's format UTF-8.
    const std::string nameUtf8 = platform::WideToBytes(platform::BytesToWide(name), CP_UTF8);
    SetDlgItemTextW(
        wnd_, IDC_SERIAL_STATUS,
        platform::BytesToWide(platform::UiFormat(lbtext::kSerialOpened, nameUtf8.c_str()), CP_UTF8).c_str());
    port_.store(port);
    open_.store(true);
    EnableSettings(false);
    // Each open has a worker of its own.
    reader_ = std::make_unique<platform::Worker>();
    g_readersRunning.fetch_add(1);
    if (!reader_->Start([this, port](const platform::StopSignal& stop) { ReadPort(port, stop); }))
        g_readersRunning.fetch_sub(1);
}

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

void SerialSession::Init() {
    FillList(IDC_BAUD, kBaudList);
    FillList(IDC_DATABITS, kDataBitsList);
    FillList(IDC_STOPBITS, kStopBitsList);
    FillList(IDC_PARITY, kParityList);
    SetDlgItemTextW(wnd_, pane_.Ids().interval, L"500");
    Combo(IDC_PARITY, CB_SETCURSEL, static_cast<WPARAM>(kParityList.defaultIndex));
    Combo(IDC_BAUD, CB_SETCURSEL, static_cast<WPARAM>(kBaudList.defaultIndex));
    Combo(IDC_DATABITS, CB_SETCURSEL, static_cast<WPARAM>(kDataBitsList.defaultIndex));
    Combo(IDC_STOPBITS, CB_SETCURSEL, static_cast<WPARAM>(kStopBitsList.defaultIndex));
    ScanPorts();
}

void SerialSession::ScanPorts() {
    SerialSystem& sys = SerialSystemCalls();
    Combo(IDC_PORT_LIST, CB_RESETCONTENT);
    ports_ = PortList{};
    const std::vector<std::string> setup = sys.setupPortNames(wnd_);
    bool setupFound = false;
    for (const std::string& n : setup) setupFound = setupFound || !n.empty();
    ports_ = BuildPortList(setup, setupFound ? std::vector<std::string>{} : sys.deviceListPortNames());
    for (const std::string& entry : ports_.entries)
        AddEntry(IDC_PORT_LIST, platform::BytesToWide(entry, ports_.portsListed ? CP_ACP : CP_UTF8));
    Combo(IDC_PORT_LIST, CB_SETCURSEL, 0);
    SetFocus(GetDlgItem(wnd_, IDC_PORT_LIST));
}

void SerialSession::TogglePort() {
    if (open_.load())
        ClosePort();
    else
        OpenPort();
}

void SerialSession::ClosePort() {
    if (!open_.load()) return;
    open_.store(false);                   // what the send worker sees
    if (reader_) reader_->RequestStop();  // the reader's stop request
    if (pane_.Transmit().SendJobRunning()) pane_.Transmit().StopSendJob();
    Sleep(50);
    // The reader gives up any call into this thread once stopped, so the
    // wait cannot hang here.
    if (reader_) reader_->Finish("serial reader");
    SetDlgItemTextW(wnd_, IDC_OPEN_PORT, platform::UiWide(lbtext::kOpen).c_str());
    SetDlgItemTextW(wnd_, IDC_SERIAL_STATUS, platform::UiWide(lbtext::kSerialClosed).c_str());
    SerialSystemCalls().closeHandle(port_.exchange(INVALID_HANDLE_VALUE));
    EnableSettings(true);
}
