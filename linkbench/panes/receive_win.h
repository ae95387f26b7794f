// Receive path of a pane: what happens to every chunk its link's worker
// reads (count, then save or show), saving to a file chosen with the save
// dialog, and the mirrors of the receive boxes.
//
// OnChunk runs on the worker's thread. It raises the counter and asks the
// window to show it, then saves (written by the worker itself under the
// save-file slot's lock, so the window never waits for disk), drops, or has
// the window's thread append the chunk to the display. The boxes are read
// from their mirrors, so saving and stopped display cost the window no call
// per chunk: under Wine each call into another thread's window costs about
// a third of a millisecond, which capped saving at about 8 MB/s.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include <string>

#include "linkbench/panes/frames_win.h"
#include "linkbench/panes/panes_win.h"
#include "platform/worker_win.h"

namespace panes {

class TerminalPane;

// Mirrors of a pane's receive boxes ("16进制", "停止显示", "保存至文件"), set
// by the boxes themselves whenever their check changes (on the window's
// thread), so that a receive worker can read them without a call into the
// window's thread.
struct ReceiveBoxes {
    std::atomic<bool> hex{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> save{false};
};

class ReceivePath {
public:
    explicit ReceivePath(TerminalPane& pane);
    ReceivePath(const ReceivePath&) = delete;
    ReceivePath& operator=(const ReceivePath&) = delete;

    // The receive entry, called by the link's worker for every non-empty
    // read: adds the count to the received counter, then writes the chunk to
    // the save file, drops it (display stopped) or has the window's thread
    // append it to the display, its count shown first. The first failed write
    // to the save file stops saving, as unchecking the save box does, and an
    // error box says so. `stop` is the
    // worker's stop signal: once it is raised the worker no longer waits for
    // the window; a chunk it already read is then shown by a posted call.
    void OnChunk(const uint8_t* bytes, size_t count, const platform::StopSignal* stop);

    // IDC_S_RX_SAVE, IDC_N_RX_SAVE toggled (window's thread).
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

private:
    void ChooseSaveFile();
    bool ShowOnWindow(const uint8_t* bytes, size_t count, bool& hex, const FrameStamp* at);
    // Saving off, as unchecking the save box leaves it: file closed, display
    // enabled and emptied, its boxes and button usable again (window's thread).
    void StopSaving();
    void StopSavingAfterWriteError(HANDLE failed, const platform::StopSignal* stop);
    void OnSaveWriteFailed(HANDLE failed);
    void Mirror(int boxId, std::atomic<bool>* mirror);
    // The caller holds the save-file slot's lock. Returns the file when a
    // write to it failed, else INVALID_HANDLE_VALUE.
    HANDLE WriteSaveFileLocked(const uint8_t* bytes, size_t count, bool hex, const FrameOptions& frames, FrameStamp at);
    void FinishSavedFramesLocked();

    TerminalPane& pane_;
    FileSlot save_;  // written by the workers; opened and closed by the window's thread
    ReceiveBoxes boxes_;
    FrameSettings frames_;
    FrameSaver saver_;  // frame lines of a hex save file, guarded by save_.lock
};

}  // namespace panes
