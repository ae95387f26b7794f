// Transmit path of a pane: the send button, the send job and its worker,
// one send of the send area or of the chosen file, and the open dialog of
// the send-file box; and for the send tools, the pane's checksum on sends
// of the send area, the one-write send of a message, and the job of a
// command-list run.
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
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "linkbench/panes/link.h"
#include "linkbench/panes/panes_win.h"
#include "linkbench/panes/sendplan.h"
#include "linkbench/sendtools/checksum.h"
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

    // The pane's "追加校验" (set on the window's thread, read by the send
    // worker at every pass): appended to every send of the send area, with
    // its last chunk; never to a file send.
    void SetChecksum(sendtools::Checksum c) { checksum_.store(c); }
    sendtools::Checksum GetChecksum() const { return checksum_.load(); }

    // ---- messages of the send tools
    enum class MessageResult {
        Sent,
        Nothing,   // an empty message: nothing went out
        TooLong,   // over sendtools::kMaxDatagram bytes on UDP: nothing went out
        LinkLost,  // the link failed a send's check before the message was out
        Stopped,   // `stop` was raised before the message was out
    };
    // Any thread. One message in one write of the link (one datagram to the
    // target on UDP); what a stream link does not take at once follows in
    // further writes of the rest, 1 ms apart, until it is out, the link no
    // longer passes a send's checks or `stop` is raised. Every byte that went
    // out is counted; a message that went out whole shows as a sent frame
    // while the pane shows sent data. Messages and the chunks of the pane's
    // own sends never interleave.
    MessageResult WriteMessage(const std::string& message, const platform::StopSignal* stop);

    // A job of messages (a command-list run), on a worker of the pane's send
    // worker type (window's thread). It does not start while the pane's own
    // send job runs or another job of messages does, nor while the link is
    // not ready: then the pane's start-check warning is shown, owned by the
    // window, as for the send button. While it runs, the send button refuses
    // with a box of its own.
    enum class JobStart { Started, SendJobRunning, MessageJobRunning, NotReady };
    JobStart StartMessageJob(platform::Worker::Body body);
    bool MessageJobRunning() const;
    // Asks a running job of messages to stop and waits for its worker.
    void StopMessageJob();
    // The link's check at `point`, as a send makes it (worker's thread): false
    // after its warning (owned by the window, held until dismissed or until
    // `stop` is raised) when the send ends there.
    bool CheckLink(SendCheck point, const platform::StopSignal& stop);
    // The same check without its warning (any thread).
    bool LinkPasses(SendCheck point) const { return link_ && !link_->Check(point); }

private:
    struct SendJob;
    void StartSendJob(FileSlot* file);
    void ChooseSendFile();
    void RunJob(const std::shared_ptr<SendJob>& job, const platform::StopSignal& stop);
    void SendOnce(const platform::StopSignal& stop);
    void SendFileOnce(FileSlot* file, const platform::StopSignal& stop);
    // Shows a warning of the link (UTF-8) from the worker.
    void Warn(const char* text, const platform::StopSignal& stop);
    SendLink LinkOf(const platform::StopSignal& stop);

    // Window's thread: false (after the link's start-check warning) when the
    // link is not ready.
    bool LinkReadyOrWarn();

    TerminalPane& pane_;
    Link* link_ = nullptr;
    FileSlot send_;
    std::shared_ptr<SendJob> job_;  // window's thread only
    std::atomic<sendtools::Checksum> checksum_{sendtools::Checksum::None};
    // Held for each write of the pane's own sends and for the whole of a
    // message, so that a message stays in one piece on a stream.
    std::mutex write_;
    std::unique_ptr<platform::Worker> messages_;  // the latest job of messages; window's thread only
};

}  // namespace panes
