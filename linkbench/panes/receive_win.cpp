// Receive path of both panes: what happens to every chunk a receive worker
// reads (count, then save or show), saving to a file chosen with the save
// dialog, and the counters' reset.
//
// HandleReceived runs on the worker's thread. It raises the counter and asks
// the window to show it, then saves (written by the worker itself under the
// save-file slot's lock, so the window never waits for disk), drops, or has
// the window's thread append the chunk to the display. The boxes are read
// from their mirrors, so saving and stopped display cost the window no call
// per chunk: under Wine each call into another thread's window costs about
// a third of a millisecond, which capped saving at about 8 MB/s.
#include "linkbench/panes/panes_win.h"
#include "linkbench/resources/resource.h"

namespace panes {

namespace {

// Writes every byte (a failed write is ignored, as receiving goes on).
void WriteAll(HANDLE file, const char* bytes, size_t count) {
    while (count > 0) {
        DWORD written = 0;
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return;
        bytes += written;
        count -= written;
    }
}

// Hex save lines of the frames, one per pane, guarded by the save-file
// slot's lock.
FrameSaver& Saver(PaneId pane) {
    static FrameSaver* savers = new FrameSaver[2];  // never destroyed: workers may outlive the window
    return savers[pane == PaneId::Serial ? 0 : 1];
}

// The caller holds the slot's lock. Raw saving stays raw whatever the frame
// settings; hex saving writes frame lines while the pane shows frames.
void WriteSaveFileLocked(PaneId pane, FileSlot* slot, const uint8_t* bytes, size_t count, bool hex,
                         const FrameOptions& frames, FrameStamp at) {
    if (slot->file == INVALID_HANDLE_VALUE) return;  // the save dialog is still open: dropped
    if (hex && frames.style.On()) {
        SaveReceivedFrame(pane, slot, bytes, count, at, frames);
    } else if (hex) {
        FormatHexPieces(bytes, count, [&](const char* piece, size_t length) { WriteAll(slot->file, piece, length); });
    } else {
        WriteAll(slot->file, reinterpret_cast<const char*>(bytes), count);
    }
}

// The save dialog: chosen file replaced without asking; the path goes into
// the emptied display, which is disabled with its hex box, clear button and
// stop box while saving.
void ChooseSaveFile(PaneId pane) {
    const PaneIds& ids = Ids(pane);
    wchar_t name[MAX_PATH];
    if (!AskFileName(true, name)) {
        CheckDlgButton(MainWindow(), ids.rxSave, BST_UNCHECKED);
        return;
    }
    HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        MessageBoxW(MainWindow(), L"文件打开失败！", L" 信息提示 ", MB_OK | MB_ICONERROR);
        CheckDlgButton(MainWindow(), ids.rxSave, BST_UNCHECKED);
        return;
    }
    FillFileSlot(SaveFileSlot(pane), file);
    {
        std::lock_guard<std::mutex> hold(SaveFileSlot(pane)->lock);
        Saver(pane) = FrameSaver();  // a new file starts with its first line
    }
    if (TextArea* a = AreaById(ids.rxArea)) {
        std::lock_guard<std::mutex> hold(a->Lock());
        a->Clear();
        a->AppendText(WideToAcp(name, wcslen(name)));
    }
    Enable(ids.rxArea, false);
    Enable(ids.rxHex, false);
    Enable(ids.rxClear, false);
    Enable(ids.rxStop, false);
}

}  // namespace

void SaveReceivedFrame(PaneId pane, FileSlot* slot, const uint8_t* bytes, size_t count, FrameStamp at,
                       const FrameOptions& options) {
    if (slot->file == INVALID_HANDLE_VALUE) return;
    Saver(pane).Received(bytes, count, at, options.gap, options.style,
                         [slot](const char* piece, size_t length) { WriteAll(slot->file, piece, length); });
}

void SaveSentFrame(PaneId pane, const uint8_t* bytes, size_t count, FrameStamp at, const FrameOptions& options) {
    FileSlot* slot = SaveFileSlot(pane);
    std::lock_guard<std::mutex> hold(slot->lock);
    const ReceiveBoxes& boxes = Boxes(pane);
    if (!boxes.save.load() || !boxes.hex.load() || slot->file == INVALID_HANDLE_VALUE) return;
    Saver(pane).Sent(bytes, count, at, options.style,
                     [slot](const char* piece, size_t length) { WriteAll(slot->file, piece, length); });
}

void FinishSavedFrames(PaneId pane, FileSlot* slot) {
    Saver(pane).Finish([slot](const char* piece, size_t length) {
        if (slot->file != INVALID_HANDLE_VALUE) WriteAll(slot->file, piece, length);
    });
}

}  // namespace panes

using namespace panes;

void HandleReceived(PaneId pane, FileSlot* saveSlot, const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    // A frame's time is the moment its read returned, taken here, on the
    // worker, before anything else.
    const FrameOptions frames = FrameOptionsOf(pane);
    FrameStamp at;
    if (frames.style.On()) at = FrameStampNow();
    PaneState& p = Pane(pane);
    const PaneIds& ids = Ids(pane);
    const ReceiveBoxes& boxes = Boxes(pane);
    p.received.fetch_add(static_cast<uint32_t>(count));
    ShowCountersSoon(pane);
    // Saving: the chunk goes to the file (or is dropped while the save dialog
    // is still open). The box is read under the slot's lock, and unchecking
    // the box closes the file under the same lock, so a chunk is either
    // written whole or not taken for the file at all.
    if (saveSlot) {
        std::lock_guard<std::mutex> hold(saveSlot->lock);
        if (boxes.save.load()) {
            WriteSaveFileLocked(pane, saveSlot, bytes, count, boxes.hex.load(), frames, at);
            return;
        }
    }
    if (boxes.stop.load()) return;  // counted, not shown
    // Shown: decided again and appended on the window's thread.
    bool save = false, hex = false;
    RunOnUi([&] {
        hex = Checked(ids.rxHex);
        if (Checked(ids.rxSave)) {
            save = true;
            return;
        }
        if (Checked(ids.rxStop)) return;
        ShowCountersNow(pane);  // the count first, then the chunk
        if (TextArea* a = AreaById(ids.rxArea)) {
            std::lock_guard<std::mutex> hold(a->Lock());
            // The settings as the display knows them (they change on this thread).
            const FrameOptions now = FrameOptionsOf(pane);
            if (now.style.On()) {
                if (!frames.style.On()) at = FrameStampNow();
                a->AddReceivedFrame(bytes, count, at, now.gap, now.style, hex);
            } else {
                a->AppendReceived(bytes, count, hex);
            }
        }
    });
    if (save && saveSlot) {
        std::lock_guard<std::mutex> hold(saveSlot->lock);
        WriteSaveFileLocked(pane, saveSlot, bytes, count, hex, frames, at);
    }
}

void OnSaveBoxToggled(PaneId pane) {
    const PaneIds& ids = Ids(pane);
    if (Checked(ids.rxSave)) {
        ChooseSaveFile(pane);
        return;
    }
    {
        // The last frame line of a hex save file ends with its CR LF.
        std::lock_guard<std::mutex> hold(SaveFileSlot(pane)->lock);
        FinishSavedFrames(pane, SaveFileSlot(pane));
    }
    CloseFileSlot(SaveFileSlot(pane));
    Enable(ids.rxArea, true);
    Enable(ids.rxHex, true);
    Enable(ids.rxClear, true);
    ClearTextArea(MainWindow(), ids.rxArea);
    Enable(ids.rxStop, true);
}

void ResetCounters(PaneId pane) {
    PaneState& p = Pane(pane);
    const PaneIds& ids = Ids(pane);
    p.received.store(0);
    p.sent.store(0);
    ShowCounter(ids.sentCounter, 0);
    ShowCounter(ids.recvCounter, 0);
}
