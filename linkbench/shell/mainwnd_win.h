// The main window of linkbench (dialog IDD_MAIN): it owns the parts of the
// program and forwards to them. At WM_INITDIALOG it makes the two terminal
// panes, the serial session, the network session, the Ping tool and the
// send tools, each handed what it needs (the window, its thread's UI-thread
// facility, its pane), then runs the initialisation in its order: the icon,
// the serial pane, the network pane, the layout. Its message map holds the
// window's own commands (exit, the menu entries, the Ping button) and the
// size notification, and chains to the parts, each of which answers for its
// own controls: the sessions for their settings controls and socket
// notifications, each pane for its boxes and buttons, the send tools for
// their menu entries.
//
// Like the dialog procedure it stands for, the window leaves every message
// to the dialog's default handling as well: none of its handlers asks to
// replace it (WM_INITDIALOG leaves the focus where the dialog manager puts
// no default focus, Enter does nothing).
//
// Threads: everything here runs on the window's thread.
#pragma once
#include <windows.h>

#include "dlgkit/dialog.h"
#include "linkbench/shell/layout_win.h"

class MainWindow : public dlgkit::Dialog {
public:
    MainWindow();

    // Runs the window modally; returns when it has ended.
    void Run();

    const dlgkit::MessageMap* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    // Enter does nothing; Esc and the close box take the exit path.
    void OnOK() override {}
    void OnCancel() override { ExitPath(); }

private:
    struct Parts;
    void ExitPath();
    void RunAbout();
    void RunReceiveSettings();
    void OnPingMenu();
    void PingLaunch();
    bool OnSize(WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The parts the map chains to (null before the initialisation).
    dlgkit::MessageTarget* SerialSessionPart();
    dlgkit::MessageTarget* NetSessionPart();
    dlgkit::MessageTarget* SerialPanePart();
    dlgkit::MessageTarget* NetPanePart();
    dlgkit::MessageTarget* SendToolsPart();

    WindowLayout layout_;
    // Made when the window is created. They are not freed with the window:
    // a worker that a stop could not wait for may still end after it.
    Parts* parts_ = nullptr;
};
