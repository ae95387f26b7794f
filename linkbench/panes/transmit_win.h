// Transmit path of a pane: the send button, the send job and its worker,
// one send of the send area or of the chosen file, and the open dialog of
// the send-file box.
//
// Every send, even a single one, runs on a worker of its own
// (platform::Worker). The worker reads the controls, shows the sent counter,
// sets the button's caption and shows its warnings through calls into the
// window's thread; a warning holds the worker until it is dismissed or the
// job is stopped. Each job has its own worker and stop signal, so a stopped
// worker that wakes late never acts for a newer job. A single send completes
// by itself: its last call into the window's thread puts the caption back
// and lets the job go.
#pragma once
#include <memory>

#include "linkbench/panes/link.h"
#include "linkbench/panes/panes_win.h"
#include "linkbench/panes/sendplan.h"
#include "platform/worker_win.h"

namespace panes {

class TerminalPane;

class TransmitPath {
public:
    explicit TransmitPath(TerminalPane& pane);
    ~TransmitPath();
    TransmitPath(const TransmitPath&) = delete;
    TransmitPath& operator=(const TransmitPath&) = delete;

    // The link the sends go out on (window's thread, before the first send;
    // the link outlives the pane's send jobs).
    void SetLink(Link* link) { link_ = link; }

    // Window's thread.
    void OnSendButton();          // the pane's send button
    void OnSendFileBoxToggled();  // the pane's "发送文件" box
    bool SendJobRunning() const;
    // The send button's caption while no job runs: "开始发送" with the loop
    // box checked, else "发送".
    void ShowIdleCaption();
    // Stops a running job: its stop request, a 50 ms pause on the window's
    // thread, then the wait for its worker; the caption becomes "开始发送".
    void StopSendJob();

private:
    struct SendJob;
    void StartSendJob(FileSlot* file);
    void ChooseSendFile();
    void RunJob(const std::shared_ptr<SendJob>& job, const platform::StopSignal& stop);
    void SendOnce(const platform::StopSignal& stop);
    void SendFileOnce(FileSlot* file, const platform::StopSignal& stop);
    // Shows a warning of the link (UTF-8) from the worker.
    void Warn(const char* text, const platform::StopSignal& stop);
    // The link's check at `point`; false (after its warning) when the send ends there.
    bool Passes(SendCheck point, const platform::StopSignal& stop);
    SendLink LinkOf(const platform::StopSignal& stop);

    TerminalPane& pane_;
    Link* link_ = nullptr;
    FileSlot send_;
    std::shared_ptr<SendJob> job_;  // window's thread only
};

}  // namespace panes
