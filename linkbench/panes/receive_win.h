// Receive path of a pane: what happens to every chunk its link's worker
// reads (count, then save, show or drop), saving to a file chosen with the
// save dialog, and the record of the receive boxes.
//
// Threads. OnChunk (and ShowSentFrame) run on a worker: the link's reader,
// or the send job. Each chunk's way is decided there, once, under the path's
// lock, from the record of the receive boxes that the window's thread keeps
// (OnReceiveBoxChanged):
//   - saved: it goes into the save queue, which the save writer (a worker
//     that lives as long as the file is open) writes to the file; no other
//     thread writes the file, and the writer ends the file's last frame line
//     and closes it when saving stops;
//   - shown: it goes into the display's queue, which the window's thread
//     drains in pieces of kDisplayPieceChars characters, each turn showing
//     the received count as far as the display then holds it;
//   - dropped: counted only (display stopped, or the save dialog still open).
// A worker waits only while the queue it adds to holds kQueueBoundBytes or
// more, so a busy window (a long append, a repaint) no longer stops a reader
// from emptying its link, memory stays bounded and TCP keeps its
// back-pressure; a worker being stopped never waits (its chunks still go
// their way).
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "linkbench/panes/frames_win.h"
#include "linkbench/panes/panes_win.h"
#include "linkbench/panes/receive_queue.h"
#include "platform/worker_win.h"

namespace panes {

class TerminalPane;

class ReceivePath {
public:
    explicit ReceivePath(TerminalPane& pane);
    // Ends saving's writer (the file is finished and closed).
    ~ReceivePath();
    ReceivePath(const ReceivePath&) = delete;
    ReceivePath& operator=(const ReceivePath&) = delete;

    // The receive entry, called by the link's worker for every non-empty
    // read: counts the chunk and sends it its way. The first failed write to
    // the save file stops saving, as unchecking the save box does, and an
    // error box says so. `stop` is the worker's stop signal: once it is
    // raised the worker no longer waits for room.
    void OnChunk(const uint8_t* bytes, size_t count, const platform::StopSignal* stop);

    // Window's thread, whenever a receive box ("16进制", "停止显示", "保存至
    // 文件") changed its check, by a click or by the program: the record
    // takes the boxes' states. A box that stops the display (stop, save)
    // also drops what still waits to be shown.
    void OnReceiveBoxChanged();
    // IDC_S_RX_SAVE, IDC_N_RX_SAVE toggled (window's thread), after
    // OnReceiveBoxChanged.
    void OnSaveBoxToggled();

    // The pane's frame settings (any thread reads them).
    const FrameSettings& Frames() const { return frames_; }
    // New settings from the dialog (window's thread): the display shows
    // frames, shows them in another style, or stops showing them.
    void ApplyFrameSettings(const FrameOptions& options);
    // A completed send pass (worker thread), with the bytes that went out
    // and the time it finished: a frame of its own while the pane shows sent
    // data; in the display, or as a line of a hex save file.
    void ShowSentFrame(const std::string& bytes, FrameStamp at, const platform::StopSignal* stop);

    // The record as it stands (any thread).
    ReceiveBoxStates RecordedBoxes() const;

private:
    struct SaveRun;
    struct Alive {};

    // The one decision: routes the chunk and takes it there (any worker).
    void Take(QueuedChunk chunk, const platform::StopSignal* stop);
    // Caller holds the lock: has the window's thread take a turn unless one
    // is asked for already.
    void AskDrainLocked();
    // Window's thread: one turn of the display.
    void DrainTurn();
    void NextTurn();
    static void CALLBACK OnTurnTimer(HWND wnd, UINT msg, UINT_PTR id, DWORD time);
    // Counted bytes of chunks that have reached the display or the file, or
    // were dropped, are no longer held back.
    void Settle(const QueuedChunk& chunk);

    void ChooseSaveFile();
    // Saving off, as unchecking the save box leaves it: the writer has ended
    // the file and closed it, the display is enabled and emptied, its boxes
    // and button usable again (window's thread).
    void StopSaving();
    void OnSaveWriteFailed(const std::shared_ptr<SaveRun>& run);
    // The save writer's body.
    void WriteSaveFile(const std::shared_ptr<SaveRun>& run, const platform::StopSignal& stop);
    void HandBackAfterFailure(const std::shared_ptr<SaveRun>& run, std::deque<QueuedChunk>& batch, size_t from);

    TerminalPane& pane_;
    FrameSettings frames_;
    // Guards the fields marked (lock): the decision of every chunk, both
    // queues and the save run are taken together under it.
    mutable std::mutex lock_;
    std::condition_variable room_;             // a queue gave up bytes, or the record changed
    ReceiveBoxStates boxes_;                   // (lock) written by the window's thread only
    ChunkQueue display_;                       // (lock) drained by the window's thread
    std::shared_ptr<SaveRun> save_;            // (lock) the open save file; null while none is open
    bool drainAsked_ = false;                  // (lock) a turn of the display is posted or its timer set
    int waiting_ = 0;                          // (lock) workers waiting for room
    std::unique_ptr<platform::Worker> saver_;  // window's thread: the writer of the open file
    bool pathShown_ = false;                   // window's thread: the display holds the save file's path
    DWORD lastPaint_ = 0;                      // window's thread: when a turn last painted the window
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();  // posted turns run only while it lives
};

}  // namespace panes
