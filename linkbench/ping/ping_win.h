// The Ping tool (`PingDialog`): dialog IDD_PING and its run worker. The
// dialog takes the address to ping, starts and stops runs; the run worker
// owns the raw ICMP socket and drives the passes of the core (ping_run.h),
// reaching the dialog only through calls into the dialog's thread, so every
// change of the dialog happens on its own thread in the order the run makes
// it. The main window keeps one for the program's life (the run state is the
// program's) and runs it modally each time.
//
// Threads: Run and the dialog run on the main window's thread; the run's
// body on its worker.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <memory>

#include "dlgkit/dialog.h"
#include "platform/ui_thread_win.h"
#include "platform/worker_win.h"

// The system call through which a run opens its raw socket. The program uses
// socket(); the tests put in a call that fails as it does for a user without
// the right to open a raw socket (Wine may otherwise fall back to other ICMP
// sockets).
struct PingSystem {
    SOCKET(WSAAPI* openSocket)(int family, int type, int protocol);
};
// The call in use; replaced on the window's thread while no run is going.
PingSystem& PingSystemCalls();
void RestorePingSystemCalls();

class PingDialog : public dlgkit::Dialog {
public:
    explicit PingDialog(platform::UiThread& ui);

    // Runs IDD_PING modally over `owner` with the address (host byte order,
    // zero for none) in IDC_PING_ADDRESS; returns the dialog's result
    // (always 2).
    INT_PTR Run(HWND owner, uint32_t hostOrderAddress);

    const dlgkit::MessageMap* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    // Enter while the Ping button is disabled does nothing; Esc and the
    // close box stop a run and end the dialog, as "退出" does.
    void OnOK() override {}
    void OnCancel() override { OnExit(); }

private:
    void StartPing();
    void OnExit();
    void StopPing();
    bool RunActive() const;
    // The run worker's messages (messages_win.h).
    LRESULT OnAppend(WPARAM number, LPARAM text);
    LRESULT OnButton(WPARAM number, LPARAM enable);
    LRESULT OnBadAddress(WPARAM number, LPARAM);

    platform::UiThread& ui_;
    // The run worker of the latest run (window's thread only), and the run's
    // number: the dialog acts only on messages of the run it started last
    // (shown_: 0 until the open dialog starts one).
    std::unique_ptr<platform::Worker> run_;
    std::shared_ptr<std::atomic<bool>> runEnded_;  // set on this thread as the ended run enables Ping
    WPARAM number_ = 0;
    WPARAM shown_ = 0;
    uint32_t initialAddress_ = 0;
};
