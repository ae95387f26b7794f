// The serial pane's session (`SerialSession`): the settings lists, the port
// scan, opening and closing the port, the receive worker that runs while the
// port is open, a port that goes away (and, with 自动重连, the search that
// opens it again when it comes back), and the port's modem lines and flow
// control as the serial-settings dialog (146) sets and shows them. The main
// window owns one and hands it the window and the serial terminal pane: the
// worker delivers every read to the pane's receive entry, and the session is
// the link the pane's sends go out on (SerialLink). Its message map answers
// for the scan and open buttons and the menu entry of the dialog.
//
// A lost port: the receive worker finds the port's calls failing for
// kSerialLossMs, or the port gone from the system's port list. The session
// then closes the port as 关闭 does (the send job stopped, display and
// counters kept), says "串口状态：串口COM7已断开" and shows no box. The save
// file is closed, holding every byte received before the loss: with 自动重连
// the save box stays checked and the same file is opened again, for
// appending, when the port opens again; without it saving stops as
// unchecking the box stops it. While 自动重连 is checked the search looks
// for the port every kReconnectLookMs and opens it again, under the same
// name and with the same settings. With timestamped frames on, the display
// shows a line at the loss and one at the reconnect (never saved).
// Unchecking 自动重连, clicking 打开 and the exit path end the search (the
// exit waits at most kSearchStopWaitMs for it).
//
// Threads: everything runs on the window's thread except the reader's body,
// the search's body and the link, which the pane's send worker reads
// (atomic fields). The reader and the search reach the window's thread by
// posted calls only.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "dlgkit/dialog.h"
#include "linkbench/panes/pane_win.h"
#include "linkbench/serial/port_config.h"
#include "linkbench/serial/port_names.h"
#include "linkbench/serial/serial_link_win.h"
#include "linkbench/serial/serial_port_win.h"
#include "linkbench/serial/serial_settings.h"
#include "platform/ui_text.h"
#include "platform/worker_win.h"

class SerialLinesDialog;

constexpr DWORD kReconnectLookMs = 500;
constexpr DWORD kSearchStopWaitMs = 100;

// What the serial-settings dialog shows of the session; told when it
// changes (window's thread).
class SerialLinesView {
public:
    virtual ~SerialLinesView() = default;
    // The port opened, closed or was lost; a refusal or a line level changed.
    virtual void PortStateChanged() = 0;
    // A line change reported by the port.
    virtual void ModemStatusChanged() = 0;
};

class SerialSession : public SerialLink, public dlgkit::MessageTarget {
public:
    SerialSession(HWND wnd, panes::TerminalPane& pane);
    ~SerialSession() override;

    // The settings lists with their defaults, the interval 500 ms, and the
    // first scan.
    void Init();
    // IDC_SCAN: lists the ports anew.
    void ScanPorts();
    // IDC_OPEN_PORT: opens the chosen port, or closes the open one.
    void TogglePort();
    // Closes the port: stops the pane's send job and the reader (its stop
    // request, the 50 ms pause, then the wait for it), then releases the
    // port. Ends a search for a lost port first (the exit path calls it).
    void ClosePort();
    // IDM_SERIAL_LINES: shows the serial-settings dialog.
    void ShowLinesDialog();

    // ---- the serial-settings dialog's side
    PortLineOptions LineOptions() const;
    void SetFlowControl(FlowControl flow);           // applied at once when open
    void SetLevelAtOpen(bool dtr, LineLevel level);  // for the next opening
    // Sets DTR (or RTS) now; false when the port is not open, RTS is taken
    // by RTS/CTS, or the driver refuses.
    bool SetLineNow(bool dtr, bool high);
    // Whether DTR (or RTS) is high as the program set it.
    bool LineHigh(bool dtr) const;
    // Whether RTS can be set now (open, and the flow control not RTS/CTS).
    bool RtsFree() const;
    bool AutoReconnect() const { return autoReconnect_; }
    void SetAutoReconnect(bool on);
    // Reads the modem lines of the open port into ModemStatus; false when
    // the port is closed or its driver does not answer.
    bool ReadModemStatus();
    DWORD ModemStatus() const { return modemStatus_.load(); }
    bool ModemStatusKnown() const { return PortOpen() && modemRead_; }
    const PortRefusals& Refusals() const { return refused_; }
    // A lost port is being looked for.
    bool Searching() const { return searching_; }
    void SetLinesView(SerialLinesView* view) { view_ = view; }

    // SerialLink (any thread).
    bool PortOpen() const override { return open_.load(); }
    HANDLE PortHandle() const override { return port_.load(); }
    HANDLE WriteAbortEvent() const override { return writeAbort_; }

    // IDC_SCAN, IDC_OPEN_PORT and IDM_SERIAL_LINES.
    const dlgkit::MessageMap* GetMessageMap() const override;

private:
    // A port as it was opened: its name and the list selections of its
    // settings, so that a reconnect opens it again as it was.
    struct PortChoice {
        std::string name;
        int baud = 0, dataBits = 0, parity = 0, stopBits = 0;
        SerialSettings settings;
    };

    void OpenPort();
    void Warn(const platform::TextPair& text);
    void EnableSettings(bool on);
    LRESULT Combo(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void AddEntry(int id, const std::wstring& text);
    void FillList(int id, const SettingsList& list);
    std::string SelectedText(int id);
    int Selected(int id);
    PortChoice ReadChoice();
    void ShowChoice(const PortChoice& choice);
    void ListPorts();
    // The open port from here on: the pane's state, the controls and the reader.
    void TakePort(const OpenedPort& opened, const PortChoice& choice);
    // The 关闭 steps, with the status text to show.
    void ShutPort(const std::wstring& status);
    void ReadPort(HANDLE port, const std::string& name, DWORD eventMask, uint32_t generation,
                  const platform::StopSignal& stop);
    void OnPortLost(uint32_t generation);
    void StartSearch();
    void StopSearch();
    void Search(const PortChoice& choice, std::optional<DCB> lineFields, uint32_t generation,
                const platform::StopSignal& stop);
    // The line fields of a port that the program changed before: the ones
    // its driver reported at the port's first opening (null: the driver's
    // own are today's).
    const DCB* LineFieldsOf(const std::string& name) const;
    void OnPortBack(uint32_t generation, const OpenedPort& opened);
    bool ApplyConfig(FlowControl flow);
    void Notify();

    HWND wnd_;
    panes::TerminalPane& pane_;
    PortList ports_;  // window's thread only
    // The port and its open flag: written by the window's thread, read by the
    // send worker.
    std::atomic<HANDLE> port_{INVALID_HANDLE_VALUE};
    std::atomic<bool> open_{false};
    HANDLE writeAbort_;                         // manual reset: set while the port closes
    std::unique_ptr<platform::Worker> reader_;  // the reader of the latest open; window's thread only
    uint32_t openGeneration_ = 0;               // counts openings; a lost report of an older one is stale

    // The open port (window's thread).
    PortChoice openChoice_;
    DCB reported_{};  // its configuration as the driver reported it
    LineLevels levels_;
    FlowControl flowApplied_ = FlowControl::None;
    bool modemRead_ = false;
    PortRefusals refused_;
    std::atomic<DWORD> modemStatus_{0};  // written by the window's thread and the reader

    // The dialog's choices: written by the window's thread, read by the
    // search too (under the lock).
    mutable std::mutex optionsLock_;
    PortLineOptions options_;
    bool autoReconnect_ = false;  // window's thread only

    // A lost port and the search for it (window's thread).
    bool lost_ = false;
    PortChoice lostChoice_;
    bool searching_ = false;
    uint32_t searchGeneration_ = 0;
    std::unique_ptr<platform::Worker> search_;

    // Per port name (window's thread): the configuration its driver reported
    // when the program first opened it, and whether the program has since
    // given it a flow control or line levels.
    struct FirstConfig {
        DCB reported;
        bool changed = false;
    };
    std::map<std::string, FirstConfig> firstConfigs_;

    SerialLinesView* view_ = nullptr;
    std::unique_ptr<SerialLinesDialog> dialog_;
};
