// Receive path of a pane (see receive_win.h).
#include "linkbench/panes/receive_win.h"

#include "linkbench/panes/pane_win.h"
#include "linkbench/resources/texts.h"
#include "platform/codepage_win.h"
#include "platform/trace_win.h"
#include "platform/ui_text_win.h"

namespace panes {

namespace {

const wchar_t kMirrorProp[] = L"LinkbenchBoxMirror";
const wchar_t kMirrorProcProp[] = L"LinkbenchBoxProc";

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

// A receive box keeps its mirror in step with its check state.
LRESULT CALLBACK MirroredBoxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* mirror = static_cast<std::atomic<bool>*>(GetPropW(box, kMirrorProp));
    auto original = reinterpret_cast<WNDPROC>(GetPropW(box, kMirrorProcProp));
    if (!original) return DefWindowProcW(box, msg, wParam, lParam);
    LRESULT r = 0;
    try {
        r = CallWindowProcW(original, box, msg, wParam, lParam);
        if (msg == BM_SETCHECK && mirror)
            mirror->store(CallWindowProcW(original, box, BM_GETCHECK, 0, 0) == BST_CHECKED);
        if (msg == WM_NCDESTROY) {
            SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
            RemovePropW(box, kMirrorProp);
            RemovePropW(box, kMirrorProcProp);
        }
    } catch (...) {
        // Nothing may cross into the system's message code.
        platform::TraceCaught("receive box procedure");
    }
    return r;
}

}  // namespace

ReceivePath::ReceivePath(TerminalPane& pane) : pane_(pane) {
    const PaneIds& ids = pane_.Ids();
    Mirror(ids.rxHex, &boxes_.hex);
    Mirror(ids.rxStop, &boxes_.stop);
    Mirror(ids.rxSave, &boxes_.save);
}

void ReceivePath::Mirror(int boxId, std::atomic<bool>* mirror) {
    HWND box = GetDlgItem(pane_.Window(), boxId);
    if (!box || GetPropW(box, kMirrorProp)) return;
    mirror->store(SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED);
    SetPropW(box, kMirrorProp, mirror);
    SetPropW(
        box, kMirrorProcProp,
        reinterpret_cast<HANDLE>(SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MirroredBoxProc))));
}

// Raw saving stays raw whatever the frame settings; hex saving writes frame
// lines while the pane shows frames. The caller holds the slot's lock.
// Returns the file when writing to it failed, else INVALID_HANDLE_VALUE (also
// for a chunk dropped while the save dialog is still open).
HANDLE ReceivePath::WriteSaveFileLocked(const uint8_t* bytes, size_t count, bool hex, const FrameOptions& frames,
                                        FrameStamp at) {
    HANDLE file = save_.file;
    if (file == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;  // the save dialog is still open: dropped
    bool ok = true;
    const PieceSink write = [file, &ok](const char* piece, size_t length) {
        if (ok) ok = WriteAll(file, piece, length);
    };
    if (hex && frames.style.On()) {
        saver_.Received(bytes, count, at, frames.gap, frames.style, write);
    } else if (hex) {
        FormatHexPieces(bytes, count, write);
    } else {
        ok = WriteAll(file, reinterpret_cast<const char*>(bytes), count);
    }
    return ok ? INVALID_HANDLE_VALUE : file;
}

// Ends the open frame line of a hex save file with its CR LF.
void ReceivePath::FinishSavedFramesLocked() {
    HANDLE file = save_.file;
    saver_.Finish([file](const char* piece, size_t length) {
        if (file != INVALID_HANDLE_VALUE) WriteAll(file, piece, length);
    });
}

void ReceivePath::OnChunk(const uint8_t* bytes, size_t count, const platform::StopSignal* stop) {
    if (count == 0) return;
    // A frame's time is the moment its read returned, taken here, on the
    // worker, before anything else.
    const FrameOptions frames = frames_.Get();
    FrameStamp at;
    if (frames.style.On()) at = FrameStampNow();
    // Counted at once; shown with the chunk when the chunk is shown, so that
    // the counter never shows bytes that the display does not hold yet, and
    // paced otherwise.
    PaneCounters& counters = pane_.Counters();
    counters.AddReceived(static_cast<uint32_t>(count));
    // Saving: the chunk goes to the file (or is dropped while the save dialog
    // is still open). The box is read under the slot's lock, and unchecking
    // the box closes the file under the same lock, so a chunk is either
    // written whole or not taken for the file at all.
    // A failed write stops saving.
    bool saving = false;
    HANDLE failed = INVALID_HANDLE_VALUE;
    {
        std::lock_guard<std::mutex> hold(save_.lock);
        saving = boxes_.save.load();
        if (saving) failed = WriteSaveFileLocked(bytes, count, boxes_.hex.load(), frames, at);
    }
    if (saving) {
        counters.ShowSoon();
        StopSavingAfterWriteError(failed, stop);
        return;
    }
    if (boxes_.stop.load()) {  // counted, not shown
        counters.ShowSoon();
        return;
    }
    // Shown: decided again and appended on the window's thread.
    bool save = false, hex = false;
    const FrameStamp* stamp = frames.style.On() ? &at : nullptr;
    const bool ran = pane_.Ui().Call([&] { save = ShowOnWindow(bytes, count, hex, stamp); }, stop);
    if (!ran) {
        // The worker is being stopped while the chunk waited for the window:
        // it was read and counted, so it is still shown, once the window's
        // thread is free again.
        std::string copy(reinterpret_cast<const char*>(bytes), count);
        const bool stamped = stamp != nullptr;
        pane_.Ui().Post([this, copy, stamped, at] {
            const auto* b = reinterpret_cast<const uint8_t*>(copy.data());
            bool late = false;
            if (ShowOnWindow(b, copy.size(), late, stamped ? &at : nullptr)) {
                HANDLE failed = INVALID_HANDLE_VALUE;
                {
                    std::lock_guard<std::mutex> hold(save_.lock);
                    const FrameOptions now = frames_.Get();
                    failed = WriteSaveFileLocked(b, copy.size(), late, now, stamped ? at : FrameStampNow());
                }
                OnSaveWriteFailed(failed);
            }
        });
        return;
    }
    if (save) {
        HANDLE failed = INVALID_HANDLE_VALUE;
        {
            std::lock_guard<std::mutex> hold(save_.lock);
            failed = WriteSaveFileLocked(bytes, count, hex, frames, stamp ? at : FrameStampNow());
        }
        StopSavingAfterWriteError(failed, stop);
    }
}

// Worker's thread, after a write to the save file failed (`failed` is the
// file; INVALID_HANDLE_VALUE: nothing failed): the window's thread stops
// saving at once, so that no later chunk is lost for the file while the
// display still names it. A worker being stopped no longer waits for the
// window: the stop is then posted.
void ReceivePath::StopSavingAfterWriteError(HANDLE failed, const platform::StopSignal* stop) {
    if (failed == INVALID_HANDLE_VALUE) return;
    if (!pane_.Ui().Call([&] { OnSaveWriteFailed(failed); }, stop))
        pane_.Ui().Post([this, failed] { OnSaveWriteFailed(failed); });
}

// Window's thread: saving stops as unchecking the save box stops it, then a
// box of its own says so, posted, so that the workers go on counting (and
// the display showing) while the box is open.
void ReceivePath::OnSaveWriteFailed(HANDLE failed) {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    // Unchecked meanwhile, or saving to another file by now: nothing to stop.
    if (failed == INVALID_HANDLE_VALUE || !Checked(wnd, ids.rxSave) || save_.file != failed) return;
    CheckDlgButton(wnd, ids.rxSave, BST_UNCHECKED);
    StopSaving();
    pane_.Ui().Post([wnd] {
        MessageBoxW(wnd, platform::UiWide(lbtext::kFileWriteFailed).c_str(),
                    platform::UiWide(lbtext::kFileErrorCaption).c_str(), MB_OK | MB_ICONERROR);
    });
}

// Window's thread: the boxes read again. Saving now: true (the caller writes
// the chunk). Display stopped: dropped. Else the count is shown first, then
// the chunk is appended, as a frame while the pane shows frames (`at`: the
// chunk's time, when the worker took it). `hex` gets the hex box's state.
bool ReceivePath::ShowOnWindow(const uint8_t* bytes, size_t count, bool& hex, const FrameStamp* at) {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    hex = Checked(wnd, ids.rxHex);
    if (Checked(wnd, ids.rxSave) || Checked(wnd, ids.rxStop)) {
        pane_.Counters().ShowSoon();
        return Checked(wnd, ids.rxSave);
    }
    pane_.Counters().ShowNow();  // the count first, then the chunk
    if (TextArea* a = pane_.RxArea()) {
        std::lock_guard<std::mutex> hold(a->Lock());
        // The settings as the display knows them (they change on this thread).
        const FrameOptions now = frames_.Get();
        if (now.style.On())
            a->AddReceivedFrame(bytes, count, at ? *at : FrameStampNow(), now.gap, now.style, hex);
        else
            a->AppendReceived(bytes, count, hex);
    }
    return false;
}

// The save dialog: chosen file replaced without asking; the path goes into
// the emptied display, which is disabled with its hex box, clear button and
// stop box while saving.
void ReceivePath::ChooseSaveFile() {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    wchar_t name[MAX_PATH];
    if (!AskFileName(wnd, true, name)) {
        CheckDlgButton(wnd, ids.rxSave, BST_UNCHECKED);
        return;
    }
    HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        MessageBoxW(wnd, platform::UiWide(lbtext::kFileOpenFailed).c_str(),
                    platform::UiWide(lbtext::kFileErrorCaption).c_str(), MB_OK | MB_ICONERROR);
        CheckDlgButton(wnd, ids.rxSave, BST_UNCHECKED);
        return;
    }
    FillFileSlot(&save_, file);
    {
        std::lock_guard<std::mutex> hold(save_.lock);
        saver_ = FrameSaver();  // a new file starts with its first line
    }
    if (TextArea* a = pane_.RxArea()) {
        std::lock_guard<std::mutex> hold(a->Lock());
        a->Clear();
        a->AppendText(platform::WideToBytes(name));
    }
    Enable(wnd, ids.rxArea, false);
    Enable(wnd, ids.rxHex, false);
    Enable(wnd, ids.rxClear, false);
    Enable(wnd, ids.rxStop, false);
}

void ReceivePath::OnSaveBoxToggled() {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    if (Checked(wnd, ids.rxSave)) {
        ChooseSaveFile();
        return;
    }
    StopSaving();
}

void ReceivePath::StopSaving() {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    {
        std::lock_guard<std::mutex> hold(save_.lock);
        FinishSavedFramesLocked();
    }
    CloseFileSlot(&save_);
    Enable(wnd, ids.rxArea, true);
    Enable(wnd, ids.rxHex, true);
    Enable(wnd, ids.rxClear, true);
    pane_.ClearArea(ids.rxArea);
    Enable(wnd, ids.rxStop, true);
}

void ReceivePath::ShowSentFrame(const std::string& bytes, FrameStamp at, const platform::StopSignal* stop) {
    const FrameOptions options = frames_.Get();
    if (!options.style.marker || bytes.empty()) return;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Decided as a received chunk is: saving takes the frame (as a hex line
    // only: raw saving stays raw), a stopped display drops it, else the
    // window's thread shows it.
    bool saving = false, ok = true;
    HANDLE file = INVALID_HANDLE_VALUE;
    {
        std::lock_guard<std::mutex> hold(save_.lock);
        saving = boxes_.save.load();
        if (saving && boxes_.hex.load() && save_.file != INVALID_HANDLE_VALUE) {
            file = save_.file;
            saver_.Sent(data, bytes.size(), at, options.style, [file, &ok](const char* piece, size_t length) {
                if (ok) ok = WriteAll(file, piece, length);
            });
        }
    }
    if (saving) {
        if (!ok) StopSavingAfterWriteError(file, stop);
        return;
    }
    if (boxes_.stop.load()) return;
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    pane_.Ui().Call(
        [&] {
            if (Checked(wnd, ids.rxSave) || Checked(wnd, ids.rxStop)) return;
            const FrameOptions now = frames_.Get();
            if (!now.style.marker) return;
            if (TextArea* a = pane_.RxArea()) {
                std::lock_guard<std::mutex> hold(a->Lock());
                a->AddSentFrame(data, bytes.size(), at, now.style, Checked(wnd, ids.rxHex));
            }
        },
        stop);
}

void ReceivePath::ApplyFrameSettings(const FrameOptions& options) {
    const FrameStyle before = frames_.Get().style, after = options.style;
    {
        // A hex save file gets no more frame lines once frames are off.
        std::lock_guard<std::mutex> hold(save_.lock);
        frames_.Set(options);
        if (!after.On()) FinishSavedFramesLocked();
    }
    if (before.time == after.time && before.marker == after.marker) return;
    TextArea* a = pane_.RxArea();
    if (!a) return;
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    std::lock_guard<std::mutex> hold(a->Lock());
    // While saving, the display holds the file's path and no frames.
    const bool saving = Checked(wnd, ids.rxSave);
    const bool hex = Checked(wnd, ids.rxHex);
    if (!before.On()) {
        // What the display holds stays as it is, as the first frame, plain.
        a->Sync();
        std::string data;
        if (!saving) {
            if (hex) {
                data = a->Model().Bytes();
                data.resize(ParseHexSend(&data[0], data.size(), nullptr));
            } else {
                data = a->Model().SendBytes();
            }
        }
        a->Frames().Adopt(data);
        return;
    }
    if (saving) {
        a->Frames().Clear();
        return;
    }
    if (after.On())
        a->RenderFrames(after, hex);
    else
        a->FlattenFrames(hex);
}

}  // namespace panes
