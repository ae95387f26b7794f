// The serial pane's session (`SerialSession`): the settings lists, the port
// scan, opening and closing the port, and the receive worker that runs while
// the port is open. The main window owns one and hands it the window and the
// serial terminal pane: the worker delivers every read to the pane's receive
// entry, and the session is the link the pane's sends go out on
// (SerialLink). Its message map answers for the scan and open buttons.
//
// Threads: everything runs on the window's thread except the reader's body
// and the link, which the pane's send worker reads (atomic fields).
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "dlgkit/dialog.h"
#include "linkbench/panes/pane_win.h"
#include "linkbench/serial/port_names.h"
#include "linkbench/serial/serial_link_win.h"
#include "linkbench/serial/serial_settings.h"
#include "platform/ui_text.h"
#include "platform/worker_win.h"

class SerialSession : public SerialLink, public dlgkit::MessageTarget {
public:
    SerialSession(HWND wnd, panes::TerminalPane& pane);

    // The settings lists with their defaults, the interval 500 ms, and the
    // first scan.
    void Init();
    // IDC_SCAN: lists the ports anew.
    void ScanPorts();
    // IDC_OPEN_PORT: opens the chosen port, or closes the open one.
    void TogglePort();
    // Closes the port: stops the pane's send job and the reader (its stop
    // request, the 50 ms pause, then the wait for it), then releases the port.
    void ClosePort();

    // SerialLink (any thread).
    bool PortOpen() const override { return open_.load(); }
    HANDLE PortHandle() const override { return port_.load(); }

    // IDC_SCAN and IDC_OPEN_PORT.
    const dlgkit::MessageMap* GetMessageMap() const override;

private:
    void OpenPort();
    void Warn(const platform::TextPair& text);
    void EnableSettings(bool on);
    LRESULT Combo(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void AddEntry(int id, const std::wstring& text);
    void FillList(int id, const SettingsList& list);
    std::string SelectedText(int id);
    int Selected(int id);
    SerialSettings ReadSerialSettings();
    void ReadPort(HANDLE port, const platform::StopSignal& stop);

    HWND wnd_;
    panes::TerminalPane& pane_;
    PortList ports_;  // window's thread only
    // The port and its open flag: written by the window's thread, read by the
    // send worker.
    std::atomic<HANDLE> port_{INVALID_HANDLE_VALUE};
    std::atomic<bool> open_{false};
    std::unique_ptr<platform::Worker> reader_;  // the reader of the latest open; window's thread only
};
