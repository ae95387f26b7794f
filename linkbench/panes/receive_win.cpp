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

// Writes every byte; false when a write fails (a full disk, a file gone).
bool WriteAll(HANDLE file, const char* bytes, size_t count) {
    while (count > 0) {
        DWORD written = 0;
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
        bytes += written;
        count -= written;
    }
    return true;
}

// The caller holds the slot's lock. False when writing to the open file
// failed; a chunk dropped while the save dialog is still open is no failure.
bool WriteSaveFileLocked(FileSlot* slot, const uint8_t* bytes, size_t count, bool hex) {
    if (slot->file == INVALID_HANDLE_VALUE) return true;  // the save dialog is still open: dropped
    if (!hex) return WriteAll(slot->file, reinterpret_cast<const char*>(bytes), count);
    bool ok = true;
    FormatHexPieces(bytes, count, [&](const char* piece, size_t length) {
        if (ok) ok = WriteAll(slot->file, piece, length);
    });
    return ok;
}

// Saving off, as unchecking the save box leaves it: file closed, display
// enabled and emptied, its boxes and button usable again.
void StopSaving(PaneId pane) {
    const PaneIds& ids = Ids(pane);
    CloseFileSlot(SaveFileSlot(pane));
    Enable(ids.rxArea, true);
    Enable(ids.rxHex, true);
    Enable(ids.rxClear, true);
    ClearTextArea(MainWindow(), ids.rxArea);
    Enable(ids.rxStop, true);
}

// Worker's thread, after a write to the save file failed: the window's
// thread stops saving at once (so no later chunk is lost for the file
// while the display still names it) and then says so in a box of its own,
// posted, so that the worker goes on counting while the box is open.
void StopSavingAfterWriteError(PaneId pane, FileSlot* slot, HANDLE failed) {
    RunOnUi([&] {
        const PaneIds& ids = Ids(pane);
        // Unchecked meanwhile, or saving to another file by now: nothing to stop.
        if (!Checked(ids.rxSave) || slot->file != failed) return;
        CheckDlgButton(MainWindow(), ids.rxSave, BST_UNCHECKED);
        StopSaving(pane);
        PostSaveWriteFailed(pane);
    });
}

// Writes a chunk to the save file under the slot's lock, when `boxes` is
// null or its save mirror is on (read under the lock: unchecking the box
// closes the file under the same lock, so a chunk is either written whole or
// not taken for the file at all). A failed write stops saving. Returns
// whether the chunk was taken for the file.
bool SaveChunk(PaneId pane, FileSlot* slot, const ReceiveBoxes* boxes, const uint8_t* bytes, size_t count,
               bool hex) {
    HANDLE failed = INVALID_HANDLE_VALUE;
    {
        std::lock_guard<std::mutex> hold(slot->lock);
        if (boxes && !boxes->save.load()) return false;
        if (!WriteSaveFileLocked(slot, bytes, count, hex)) failed = slot->file;
    }
    if (failed != INVALID_HANDLE_VALUE) StopSavingAfterWriteError(pane, slot, failed);
    return true;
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

}  // namespace panes

using namespace panes;

void HandleReceived(PaneId pane, FileSlot* saveSlot, const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    PaneState& p = Pane(pane);
    const PaneIds& ids = Ids(pane);
    const ReceiveBoxes& boxes = Boxes(pane);
    p.received.fetch_add(static_cast<uint32_t>(count));
    ShowCountersSoon(pane);
    // Saving: the chunk goes to the file (or is dropped while the save dialog
    // is still open). The box is read under the slot's lock, and unchecking
    // the box closes the file under the same lock, so a chunk is either
    // written whole or not taken for the file at all.
    if (saveSlot && SaveChunk(pane, saveSlot, &boxes, bytes, count, boxes.hex.load())) return;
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
            a->AppendReceived(bytes, count, hex);
        }
    });
    if (save && saveSlot) SaveChunk(pane, saveSlot, nullptr, bytes, count, hex);
}

void OnSaveBoxToggled(PaneId pane) {
    const PaneIds& ids = Ids(pane);
    if (Checked(ids.rxSave)) {
        ChooseSaveFile(pane);
        return;
    }
    StopSaving(pane);
}

void panes::ShowSaveWriteFailed(PaneId) {
    MessageBoxW(MainWindow(), L"文件写入失败，已停止保存！", L" 信息提示 ", MB_OK | MB_ICONERROR);
}

void ResetCounters(PaneId pane) {
    PaneState& p = Pane(pane);
    const PaneIds& ids = Ids(pane);
    p.received.store(0);
    p.sent.store(0);
    ShowCounter(ids.sentCounter, 0);
    ShowCounter(ids.recvCounter, 0);
}
