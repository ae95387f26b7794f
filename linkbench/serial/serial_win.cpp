// The serial pane's session (see serial_win.h).
#include "linkbench/serial/serial_win.h"

#include <setupapi.h>

#include <string>
#include <vector>

#include "linkbench/resources/resource.h"
#include "linkbench/resources/texts.h"
#include "linkbench/serial/port_config.h"
#include "linkbench/serial/serial_lines_win.h"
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

// Raised on the window's thread before a worker starts and lowered on the worker as ReadPort ends,
// so two threads write it and it has to be atomic.
std::atomic<int> g_readersRunning{0};

// A status of the current language with the port's name (text of the ANSI
// code page; the status's format is UTF-8) for its %s.
std::wstring WithName(const platform::TextPair& text, const std::string& name) {
    const std::string nameUtf8 = platform::WideToBytes(platform::BytesToWide(name), CP_UTF8);
    return platform::BytesToWide(platform::UiFormat(text, nameUtf8.c_str()), CP_UTF8);
}

// ---- real system calls -----------------------------------------------------

const SerialSystem kRealCalls = {
    CreateFileA, SetupComm,          SetCommTimeouts,    GetCommState,       SetCommState,
    CloseHandle, MessageBoxW,        SetupApiPortNames,  DosDevicePortNames, ClearCommError,
    ReadFile,    WriteFile,          SetCommMask,        WaitCommEvent,      GetOverlappedResult,
    CancelIo,    GetCommModemStatus, EscapeCommFunction, DosDevicePresent,
};
// A separate copy, so replacing an entry leaves kRealCalls intact and a restore is one assignment
// of the whole struct.
SerialSystem g_calls = kRealCalls;

}  // namespace

SerialSession::SerialSession(HWND wnd, panes::TerminalPane& pane)
    : wnd_(wnd), pane_(pane), writeAbort_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    pane_.Transmit().SetLink(this);
}

// The session lives as long as the program (a worker that a stop could not
// wait for may still read it); the event goes with it.
SerialSession::~SerialSession() {
    if (writeAbort_) CloseHandle(writeAbort_);
}

const dlgkit::MessageMap* SerialSession::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        dlgkit::OnCommand<&SerialSession::ScanPorts>(IDC_SCAN, dlgkit::kAnyCode),
        dlgkit::OnCommand<&SerialSession::TogglePort>(IDC_OPEN_PORT, dlgkit::kAnyCode),
        dlgkit::OnCommand<&SerialSession::ShowLinesDialog>(IDM_SERIAL_LINES, dlgkit::kAnyCode),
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

// The reset prevents doubled entries on a second call but also drops the selection, so a default
// has to be chosen after filling.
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
    // CB_GETLBTEXT writes a terminator, hence one extra character: "COM3" has length 4 and needs a
    // buffer of 5.
    std::wstring text(static_cast<size_t>(len) + 1, L'\0');
    Combo(id, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&text[0]));
    // CB_GETLBTEXTLEN may report more than the real length, so the string is cut at its
    // terminator.
    text.resize(wcslen(text.c_str()));
    return platform::WideToBytes(text);
}

// Gives -1 (CB_ERR) when nothing is selected; the callers pass that on unchecked.
int SerialSession::Selected(int id) { return static_cast<int>(Combo(id, CB_GETCURSEL)); }

void SerialSession::Warn(const platform::TextPair& text) {
    SerialSystemCalls().messageBox(wnd_, platform::UiWide(text).c_str(),
                                   platform::UiWide(lbtext::kNoticeCaption).c_str(), MB_OK | MB_ICONWARNING);
}

// The open/close button is not among these controls, so the port can still be closed while they
// are locked.
void SerialSession::EnableSettings(bool on) {
    for (int id : kSettingsControls) EnableWindow(GetDlgItem(wnd_, id), on ? TRUE : FALSE);
}

// The chosen port and settings as the lists show them.
SerialSession::PortChoice SerialSession::ReadChoice() {
    PortChoice c;
    c.name = SelectedText(IDC_PORT_LIST);
    c.baud = Selected(IDC_BAUD);
    c.dataBits = Selected(IDC_DATABITS);
    c.parity = Selected(IDC_PARITY);
    c.stopBits = Selected(IDC_STOPBITS);
    c.settings = SerialSettingsFrom(SelectedText(IDC_BAUD).c_str(), c.dataBits, c.parity, c.stopBits);
    return c;
}

// The lists show a port reopened as it was: its settings, and its name (the
// list is scanned anew when it no longer holds it).
void SerialSession::ShowChoice(const PortChoice& c) {
    Combo(IDC_BAUD, CB_SETCURSEL, static_cast<WPARAM>(c.baud));
    Combo(IDC_DATABITS, CB_SETCURSEL, static_cast<WPARAM>(c.dataBits));
    Combo(IDC_PARITY, CB_SETCURSEL, static_cast<WPARAM>(c.parity));
    Combo(IDC_STOPBITS, CB_SETCURSEL, static_cast<WPARAM>(c.stopBits));
    const std::wstring name = platform::BytesToWide(c.name);
    LRESULT at =
        Combo(IDC_PORT_LIST, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    if (at == CB_ERR) {
        ListPorts();
        at = Combo(IDC_PORT_LIST, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    }
    if (at != CB_ERR) Combo(IDC_PORT_LIST, CB_SETCURSEL, static_cast<WPARAM>(at));
}

void SerialSession::OpenPort() {
    // Opening by hand ends a search for a lost port.
    StopSearch();
    lost_ = false;
    if (!ports_.portsListed) {
        Warn(lbtext::kNoPortFound);
        return;
    }
    const PortChoice choice = ReadChoice();
    const OpenedPort opened =
        OpenConfiguredPort(choice.name, choice.settings, LineOptions(), LineFieldsOf(choice.name));
    if (opened.result == OpenedPort::NotOpened) {
        Warn(lbtext::kPortUnavailable);
        return;
    }
    if (opened.result == OpenedPort::Rejected) {
        Warn(lbtext::kPortConfigFailed);
        return;
    }
    TakePort(opened, choice);
}

const DCB* SerialSession::LineFieldsOf(const std::string& name) const {
    const auto it = firstConfigs_.find(name);
    return it != firstConfigs_.end() && it->second.changed ? &it->second.reported : nullptr;
}

void SerialSession::TakePort(const OpenedPort& opened, const PortChoice& choice) {
    FirstConfig& first = firstConfigs_.emplace(choice.name, FirstConfig{opened.driverReported}).first->second;
    if (!opened.options.Default()) first.changed = true;
    openChoice_ = choice;
    reported_ = opened.reported;
    levels_ = opened.levels;
    refused_ = opened.refused;
    flowApplied_ = opened.refused.flow ? FlowControl::None : opened.options.flow;
    modemRead_ = opened.modemStatusRead;
    modemStatus_.store(opened.modemStatus);
    if (writeAbort_) ResetEvent(writeAbort_);
    // A save file closed at a loss takes what comes from now on, at its end.
    pane_.Receive().ResumeSaving();

    SetDlgItemTextW(wnd_, IDC_OPEN_PORT, platform::UiWide(lbtext::kClose).c_str());
    SetDlgItemTextW(wnd_, IDC_SERIAL_STATUS, WithName(lbtext::kSerialOpened, choice.name).c_str());
    HANDLE port = opened.port;
    port_.store(port);
    open_.store(true);
    EnableSettings(false);
    // Each open has a worker of its own.
    reader_ = std::make_unique<platform::Worker>();
    g_readersRunning.fetch_add(1);
    const uint32_t generation = ++openGeneration_;
    const std::string name = choice.name;
    const DWORD mask = ReaderEventMask(modemRead_);
    if (!reader_->Start([this, port, name, mask, generation](const platform::StopSignal& stop) {
            ReadPort(port, name, mask, generation, stop);
        }))
        g_readersRunning.fetch_sub(1);
    Notify();
}

// The reader's body: the receive loop until the stop or the loss, which the
// window's thread is told of.
void SerialSession::ReadPort(HANDLE port, const std::string& name, DWORD eventMask, uint32_t generation,
                             const platform::StopSignal& stop) {
    try {
        ReaderEnd end = ReaderEnd::Stopped;
        {
            PortReader reader(
                port, name, eventMask, stop,
                [this, &stop](const uint8_t* bytes, size_t count) { pane_.Receive().OnChunk(bytes, count, &stop); },
                [this](DWORD status) {
                    modemStatus_.store(status);
                    pane_.Ui().Post([this] {
                        if (view_) view_->ModemStatusChanged();
                    });
                });
            end = RunSerialReader(reader);
        }
        if (end == ReaderEnd::Lost && !stop.Raised()) pane_.Ui().Post([this, generation] { OnPortLost(generation); });
    } catch (...) {
        platform::TraceCaught("serial reader");
    }
    g_readersRunning.fetch_sub(1);
}

SerialSystem& SerialSystemCalls() { return g_calls; }
void RestoreSerialSystemCalls() { g_calls = kRealCalls; }
int SerialReadersRunning() { return g_readersRunning.load(); }

std::vector<std::string> SetupApiPortNames(HWND parent) {
    std::vector<std::string> names;
    // DIGCF_PRESENT leaves out devices that are known to the system but not currently connected.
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
        // This call reports failure as INVALID_HANDLE_VALUE, unlike most registry functions, so a
        // null test would miss it.
        if (key != INVALID_HANDLE_VALUE) {
            // A 24-byte field takes the usual names; a longer one is read whole.
            std::vector<char> field(24, '\0');
            DWORD size = static_cast<DWORD>(field.size());
            LONG r = RegQueryValueExA(key, "PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(field.data()), &size);
            // size goes in as the capacity and comes back as the bytes needed. A 30-byte value
            // fails the first read, sets size to 30, and the field is enlarged to 30 for the
            // second.
            if (r == ERROR_MORE_DATA) {
                field.assign(size, '\0');
                r = RegQueryValueExA(key, "PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(field.data()), &size);
            }
            // Registry strings may be stored without a terminator, so the byte count is passed
            // along with the data.
            if (r == ERROR_SUCCESS) name = PortNameFromValue(field.data(), size);
            RegCloseKey(key);
        }
        names.push_back(name);
    }
    SetupDiDestroyDeviceInfoList(set);
    return names;
}

std::vector<std::string> DosDevicePortNames() {
    // The buffer starts at 16 KiB and doubles while it proves too small. After eight doublings it
    // reaches 4 MiB, and if that also fails the result is an empty list.
    std::vector<char> list(16384);
    for (;;) {
        const DWORD n = QueryDosDeviceA(nullptr, list.data(), static_cast<DWORD>(list.size()));
        if (n != 0) return ComNamesFromDeviceList(list.data(), n);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || list.size() >= (4u << 20)) return {};
        list.resize(list.size() * 2);
    }
}

// A port name opens "\\.\NAME", a name of the device name list: the port is
// present while the list holds the name (a target too long for the buffer
// still counts).
bool DosDevicePresent(const std::string& name) {
    char target[512];
    if (QueryDosDeviceA(name.c_str(), target, sizeof target) != 0) return true;
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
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

void SerialSession::ListPorts() {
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
}

void SerialSession::ScanPorts() {
    ListPorts();
    SetFocus(GetDlgItem(wnd_, IDC_PORT_LIST));
}

void SerialSession::TogglePort() {
    if (open_.load())
        ClosePort();
    else
        OpenPort();
}

void SerialSession::ClosePort() {
    StopSearch();
    lost_ = false;
    if (!open_.load()) return;
    ShutPort(platform::UiWide(lbtext::kSerialClosed));
}

void SerialSession::ShutPort(const std::wstring& status) {
    open_.store(false);                      // what the send worker sees
    if (writeAbort_) SetEvent(writeAbort_);  // a write still waiting ends
    if (reader_) reader_->RequestStop();     // the reader's stop request
    if (pane_.Transmit().SendJobRunning()) pane_.Transmit().StopSendJob();
    Sleep(50);
    // The reader gives up any call into this thread once stopped, so the
    // wait cannot hang here.
    if (reader_) reader_->Finish("serial reader");
    SetDlgItemTextW(wnd_, IDC_OPEN_PORT, platform::UiWide(lbtext::kOpen).c_str());
    SetDlgItemTextW(wnd_, IDC_SERIAL_STATUS, status.c_str());
    {
        // A write of another job still in a call on the handle ends first
        // (the abort above cuts a waiting one short).
        std::lock_guard<std::mutex> hold(PortUse());
        SerialSystemCalls().closeHandle(port_.exchange(INVALID_HANDLE_VALUE));
    }
    EnableSettings(true);
    refused_ = PortRefusals{};
    modemRead_ = false;
    Notify();
}

// The reader found the port gone: closed as 关闭 closes it, without a box,
// and looked for while 自动重连 is checked. A report of an earlier opening,
// or one that a close overtook, is stale.
void SerialSession::OnPortLost(uint32_t generation) {
    if (generation != openGeneration_ || !open_.load()) return;
    lostChoice_ = openChoice_;
    lost_ = true;
    ShutPort(WithName(lbtext::kSerialLost, lostChoice_.name));
    pane_.Receive().SuspendSaving(autoReconnect_);
    pane_.Receive().ShowNote(platform::UiText(lbtext::kSerialLostLine));
    if (autoReconnect_) StartSearch();
}

void SerialSession::StartSearch() {
    if (searching_ || !lost_) return;
    searching_ = true;
    const uint32_t generation = ++searchGeneration_;
    const PortChoice choice = lostChoice_;
    std::optional<DCB> lineFields;
    if (const DCB* fields = LineFieldsOf(choice.name)) lineFields = *fields;
    search_ = std::make_unique<platform::Worker>();
    if (!search_->Start([this, choice, lineFields, generation](const platform::StopSignal& stop) {
            Search(choice, lineFields, generation, stop);
        }))
        searching_ = false;
}

// Unchecking 自动重连, opening by hand and the exit end the search; a
// search inside a slow open is not waited for longer than
// kSearchStopWaitMs (it closes what it opened and reports nothing).
void SerialSession::StopSearch() {
    if (!search_) return;
    searching_ = false;
    search_->RequestStop();
    search_->Finish("serial port search", kSearchStopWaitMs);
    search_.reset();
}

// The search's body: every kReconnectLookMs, a port of the lost one's name
// that the system lists is opened as the lost one was, with the dialog's
// choices as they are then. The first that opens goes to the window's
// thread.
void SerialSession::Search(const PortChoice& choice, std::optional<DCB> lineFields, uint32_t generation,
                           const platform::StopSignal& stop) {
    try {
        SerialSystem& sys = SerialSystemCalls();
        while (stop.Sleep(kReconnectLookMs)) {
            if (!sys.portPresent(choice.name)) continue;
            const OpenedPort opened =
                OpenConfiguredPort(choice.name, choice.settings, LineOptions(), lineFields ? &*lineFields : nullptr);
            if (opened.result != OpenedPort::Opened) continue;
            auto found = std::make_shared<OpenedPort>(opened);
            if (stop.Raised() || !pane_.Ui().Post([this, generation, found] { OnPortBack(generation, *found); }))
                sys.closeHandle(opened.port);
            return;
        }
    } catch (...) {
        platform::TraceCaught("serial port search");
    }
}

// The search opened the lost port: it is the open port again, unless the
// search was ended meanwhile.
void SerialSession::OnPortBack(uint32_t generation, const OpenedPort& opened) {
    if (!searching_ || generation != searchGeneration_ || open_.load()) {
        SerialSystemCalls().closeHandle(opened.port);
        return;
    }
    StopSearch();
    lost_ = false;
    ShowChoice(lostChoice_);
    TakePort(opened, lostChoice_);
    // A flow control chosen after the search read the choices is applied
    // now, as one chosen while the port is open.
    const FlowControl chosen = LineOptions().flow;
    if (chosen != opened.options.flow) SetFlowControl(chosen);
    pane_.Receive().ShowNote(platform::UiText(lbtext::kSerialBackLine));
}

void SerialSession::ShowLinesDialog() {
    if (!dialog_) dialog_ = std::make_unique<SerialLinesDialog>(*this, wnd_);
    dialog_->Show();
}

PortLineOptions SerialSession::LineOptions() const {
    std::lock_guard<std::mutex> hold(optionsLock_);
    return options_;
}

// Writes the configuration of the open port with a flow control: the
// reported one, the settings, the flow control and the line levels.
bool SerialSession::ApplyConfig(FlowControl flow) {
    DCB config = ComposePortConfig(reported_, openChoice_.settings, flow, levels_);
    if (!SerialSystemCalls().setCommState(port_.load(), &config)) return false;
    flowApplied_ = flow;
    return true;
}

// The DTR and RTS control fields of the configuration the port has now.
bool SerialSession::LineHigh(bool dtr) const {
    const DCB config = ComposePortConfig(reported_, openChoice_.settings, flowApplied_, levels_);
    return dtr ? config.fDtrControl == DTR_CONTROL_ENABLE : config.fRtsControl == RTS_CONTROL_ENABLE;
}

void SerialSession::SetFlowControl(FlowControl flow) {
    {
        std::lock_guard<std::mutex> hold(optionsLock_);
        options_.flow = flow;
    }
    if (!open_.load()) return;
    refused_.flow = !ApplyConfig(flow);
    if (!refused_.flow && flow != FlowControl::None) firstConfigs_[openChoice_.name].changed = true;
    Notify();
}

void SerialSession::SetLevelAtOpen(bool dtr, LineLevel level) {
    std::lock_guard<std::mutex> hold(optionsLock_);
    (dtr ? options_.dtrAtOpen : options_.rtsAtOpen) = level;
}

bool SerialSession::RtsFree() const { return open_.load() && flowApplied_ != FlowControl::RtsCts; }

bool SerialSession::SetLineNow(bool dtr, bool high) {
    if (!open_.load() || (!dtr && !RtsFree())) return false;
    const DWORD function = dtr ? (high ? SETDTR : CLRDTR) : (high ? SETRTS : CLRRTS);
    if (!SerialSystemCalls().escapeCommFunction(port_.load(), function)) {
        refused_.lines = true;
        Notify();
        return false;
    }
    (dtr ? levels_.dtr : levels_.rts) = high ? LineLevel::High : LineLevel::Low;
    Notify();
    return true;
}

void SerialSession::SetAutoReconnect(bool on) {
    autoReconnect_ = on;
    if (on)
        StartSearch();
    else
        StopSearch();
}

bool SerialSession::ReadModemStatus() {
    if (!open_.load() || !modemRead_) return false;
    DWORD status = 0;
    if (!SerialSystemCalls().getCommModemStatus(port_.load(), &status)) {
        modemRead_ = false;
        refused_.status = true;
        Notify();
        return false;
    }
    modemStatus_.store(status);
    return true;
}

void SerialSession::Notify() {
    if (view_) view_->PortStateChanged();
}
