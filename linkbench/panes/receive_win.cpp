// Receive path of both panes: what happens to every chunk a receive worker
// reads (count, then save or show), saving to a file chosen with the save
// dialog, and the counters' reset.
//
// HandleReceived runs on the worker's thread. The count and the decision
// (save, show or drop) are made in one call into the window's thread, which
// also appends a shown chunk; a saved chunk is then written by the worker
// itself under the save-file slot's lock, so the window never waits for disk.
#include "linkbench/panes/panes_win.h"
// after windows.h (through panes_win.h)
#include <commdlg.h>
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

void WriteSaveFile(FileSlot* slot, const uint8_t* bytes, size_t count, bool hex) {
    std::lock_guard<std::mutex> hold(slot->lock);
    if (slot->file == INVALID_HANDLE_VALUE) return;  // the save dialog is still open: dropped
    if (hex) {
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
    wchar_t name[MAX_PATH] = L"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = MainWindow();
    ofn.lpstrFilter = L"Text Files(*.txt)\0*.txt\0All Files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&ofn)) {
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
    p.received.fetch_add(static_cast<uint32_t>(count));
    bool save = false, hex = false;
    RunOnUi([&] {
        ShowCounter(ids.recvCounter, p.received.load());
        hex = Checked(ids.rxHex);
        if (Checked(ids.rxSave)) {
            save = true;
            return;
        }
        if (Checked(ids.rxStop)) return;  // counted, not shown
        if (TextArea* a = AreaById(ids.rxArea)) {
            std::lock_guard<std::mutex> hold(a->Lock());
            a->AppendReceived(bytes, count, hex);
        }
    });
    if (save && saveSlot) WriteSaveFile(saveSlot, bytes, count, hex);
}

void OnSaveBoxToggled(PaneId pane) {
    const PaneIds& ids = Ids(pane);
    if (Checked(ids.rxSave)) {
        ChooseSaveFile(pane);
        return;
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
