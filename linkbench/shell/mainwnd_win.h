// The main window of linkbench (dialog IDD_MAIN): it owns the parts of the
// program and forwards to them. At WM_INITDIALOG it makes the two terminal
// panes, the serial session, the network session and the Ping tool, each
// handed what it needs (the window, its thread's UI-thread facility, its
// pane), then runs the initialisation in its order: the icon, the serial
// pane, the network pane, the layout. Commands go through a constant table of
// {control ID, notification, handler}; socket notifications (WM_NET_EVENT)
// go to the network session.
//
// Threads: everything here runs on the window's thread.
#pragma once
#include <windows.h>

#include <memory>

#include "linkbench/shell/layout_win.h"

class MainWindow {
public:
    explicit MainWindow(HINSTANCE instance);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Runs the window modally; returns when it has ended.
    void Run();

private:
    struct Parts;
    struct Command;
    static const Command kCommands[];
    static INT_PTR CALLBACK WindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Initialise(HWND wnd);
    void Dispatch(WPARAM wParam);
    void ExitPath();
    void RunAbout();
    void PingLaunch();
    void StopDisplayBox(int box, int hex, int clear, int save);
    void LoopBox(int box, int button);

    HINSTANCE instance_;
    HWND wnd_ = nullptr;
    WindowLayout layout_;
    // Made when the window is created. They are not freed with the window:
    // a worker that a stop could not wait for may still end after it.
    Parts* parts_ = nullptr;
};
