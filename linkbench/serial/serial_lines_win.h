// The serial-settings dialog (IDD_SERIAL_LINES, 146): modeless, owned by the
// main window, shown by 工具 > "串口设置..." and hidden by its 关闭 button
// (and Esc); made once and kept for the program's life. Its settings take
// effect as they change: the flow control at once when the port is open,
// the levels at opening for the next opening, the DTR and RTS toggles at
// once (while the port is open; RTS not under RTS/CTS), 自动重连 at once.
// While it is visible it reads the lamps of CTS, DSR, RI and DCD every
// kLampMs from the port's modem status, and at once when the port reports a
// line change. What the port refuses is said in words in IDC_SL_REFUSED.
//
// Threads: the window's thread only.
#pragma once

#include "dlgkit/tool_window.h"
#include "linkbench/serial/serial_win.h"

class SerialLinesDialog : public dlgkit::ToolWindow, private SerialLinesView {
public:
    static constexpr UINT kLampMs = 100;

    SerialLinesDialog(SerialSession& session, HWND owner);
    ~SerialLinesDialog() override;

    const dlgkit::MessageMap* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}  // Enter does nothing; Esc and 关闭 hide it

private:
    void OnFlow();
    void OnDtrAtOpen();
    void OnRtsAtOpen();
    void OnDtr() { OnToggle(true); }
    void OnRts() { OnToggle(false); }
    void OnToggle(bool dtr);
    void OnReconnect();
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    bool OnShowWindowOrDefault(WPARAM wParam, LPARAM lParam, LRESULT& result);

    // SerialLinesView
    void PortStateChanged() override;
    void ModemStatusChanged() override;

    void ShowLamps();
    void ShowRefusals();

    SerialSession& session_;
};
