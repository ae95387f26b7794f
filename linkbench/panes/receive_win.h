// Receive path of a pane: what happens to every chunk its link's worker
// reads (count, then save, show or drop), saving to a file chosen with the
// save dialog, and the record of the receive boxes.
//
// Threads. OnChunk runs on the link's receive worker, ShowSentFrame on the
// send job's worker. Each chunk's way is decided there, once, under the
// path's lock, from the record of the receive boxes that the window's thread
// keeps (OnReceiveBoxChanged):
//   - saved: the worker writes it to the save file under the same lock (the
//     file is opened and closed by the window's thread, which never writes
//     to it: a hex file's frame lines are written with their CR LF, so
//     nothing is left to write when saving stops or frames are turned off);
//   - shown: it goes into the display's queue, which the window's thread
//     drains in pieces of kDisplayPieceChars characters, each turn showing
//     the received count as far as the display then holds it;
//   - dropped: counted only (display stopped, or the save dialog still open).
// A worker waits for the window only while the display's queue holds
// kQueueBoundBytes or more, so a busy window (a long append, a repaint) no
// longer stops a reader from emptying its link, memory stays bounded and TCP
// keeps its back-pressure; a worker being stopped never waits (its chunks
// are still shown).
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
    // Closes an open save file.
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

    // The link went away and comes back (window's thread; the link's worker
    // has ended, so every chunk it read is taken). SuspendSaving closes the
    // save file, which then holds every byte received before; with `keep`
    // the save box stays checked and ResumeSaving opens the same file again
    // for appending (when the box is still checked then), else saving stops
    // as unchecking the box stops it.
    void SuspendSaving(bool keep);
    void ResumeSaving();
    // A line of the link's own (UTF-8) in the display, "[HH:MM:SS.mmm] "
    // before it: shown while the pane shows timestamped frames and the
    // display shows data (neither saving nor stopped), after what the
    // display still has to show; never saved.
    void ShowNote(const char* text);

private:
    struct SaveFile;
    struct Alive {};

    // The one decision: routes the chunk and takes it there (any worker).
    void Take(ChunkKind kind, const uint8_t* bytes, size_t count, FrameStamp at, bool stamped,
              const platform::StopSignal* stop);
    // Caller holds the lock: writes a chunk to the open save file; false
    // when a write failed.
    bool WriteSaveLocked(ChunkKind kind, const uint8_t* bytes, size_t count, bool hex, const FrameOptions& frames,
                         FrameStamp at);
    // Caller holds the lock: has the window's thread take a turn unless one
    // is asked for already.
    void AskDrainLocked();
    // Window's thread: one turn of the display.
    void DrainTurn();
    void NextTurn();
    static void CALLBACK OnTurnTimer(HWND wnd, UINT msg, UINT_PTR id, DWORD time);
    // Counted bytes of a chunk that has reached the display, or was dropped
    // from its queue, are no longer held back.
    void Settle(const QueuedChunk& chunk);

    // Window's thread: the receive boxes' checks as the window shows them.
    ReceiveBoxStates BoxesShown() const;

    void ChooseSaveFile();
    // The program unchecks the save box; the record takes it (window's
    // thread).
    void UncheckSaveBox();
    // Saving stops, as unchecking the save box stops it, and an error box
    // (`text`) says so (window's thread).
    void StopSavingAfterError(const platform::TextPair& text);
    // Saving off, as unchecking the save box leaves it: file closed, display
    // enabled and emptied, its boxes and button usable again (window's
    // thread).
    void StopSaving();
    void OnSaveWriteFailed(uint32_t file);

    TerminalPane& pane_;
    FrameSettings frames_;
    // Guards the fields marked (lock): the decision of every chunk, the
    // display's queue and the save file are taken together under it.
    mutable std::mutex lock_;
    std::condition_variable room_;    // the display's queue gave up bytes, or the record changed
    ReceiveBoxStates boxes_;          // (lock) written by the window's thread only
    ChunkQueue display_;              // (lock) drained by the window's thread
    std::unique_ptr<SaveFile> save_;  // (lock) the open save file; null while none is open
    uint32_t saves_ = 0;              // (lock) save files opened so far: the number of the open one
    bool drainAsked_ = false;         // (lock) a turn of the display is posted or its timer set
    int waiting_ = 0;                 // (lock) workers waiting for room
    bool pathShown_ = false;          // window's thread: the display holds the save file's path
    std::wstring suspendedPath_;      // window's thread: the file SuspendSaving kept for ResumeSaving
    DWORD lastPaint_ = 0;             // window's thread: when a turn last painted the window
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();  // posted calls run only while it lives
};

}  // namespace panes
