// Receive path of a pane (see receive_win.h).
#include "linkbench/panes/receive_win.h"

#include <chrono>
#include <utility>
#include <vector>

#include "linkbench/panes/pane_win.h"
#include "platform/codepage_win.h"

namespace panes {

namespace {

// A turn that gave the control nothing (the display is full and refuses
// text) takes further pieces, up to this many bytes, before it ends.
constexpr size_t kRefusedBytesPerTurn = 256 * 1024;
// While the display drains a backlog, its turns follow each other as posted
// messages, which the window's thread takes before painting: a turn paints
// the window itself when this long has passed since the last paint.
constexpr DWORD kTurnPaintGapMs = 250;
// How long a worker waiting for room sleeps before it looks at its stop and
// at the window again.
constexpr auto kRoomWaitSlice = std::chrono::milliseconds(5);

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

}  // namespace

// One open save file and what waits to be written to it. The queue and the
// failed flag are guarded by the path's lock; the file belongs to the save
// writer, which closes it.
struct ReceivePath::SaveRun {
    explicit SaveRun(HANDLE f) : file(f) {}
    HANDLE file;
    ChunkQueue queue;
    bool failed = false;  // a write failed: nothing more is written, nothing more is queued
};

ReceivePath::ReceivePath(TerminalPane& pane) : pane_(pane) {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    boxes_ = ReceiveBoxStates{Checked(wnd, ids.rxHex), Checked(wnd, ids.rxStop), Checked(wnd, ids.rxSave)};
}

ReceivePath::~ReceivePath() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        save_.reset();
    }
    if (saver_) {
        saver_->RequestStop();
        saver_->Finish("save writer");
    }
    KillTimer(pane_.Window(), reinterpret_cast<UINT_PTR>(this));
}

ReceiveBoxStates ReceivePath::RecordedBoxes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return boxes_;
}

void ReceivePath::OnReceiveBoxChanged() {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    const ReceiveBoxStates now{Checked(wnd, ids.rxHex), Checked(wnd, ids.rxStop), Checked(wnd, ids.rxSave)};
    std::deque<QueuedChunk> dropped;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // What still waits to be shown is what the display would have read
        // after the click: a stopped display, or saving, drops it.
        if ((now.stop && !boxes_.stop) || (now.save && !boxes_.save)) dropped = display_.TakeAll();
        boxes_ = now;
        if (waiting_ > 0) room_.notify_all();
    }
    if (dropped.empty()) return;
    for (const QueuedChunk& c : dropped) Settle(c);
    pane_.Counters().ShowNow();
}

void ReceivePath::Settle(const QueuedChunk& chunk) {
    if (chunk.kind == ChunkKind::Received)
        pane_.Counters().Settle(static_cast<uint32_t>(chunk.bytes.size()), chunk.epoch);
}

void ReceivePath::OnChunk(const uint8_t* bytes, size_t count, const platform::StopSignal* stop) {
    if (count == 0) return;
    QueuedChunk chunk;
    // A frame's time is the moment its read returned, taken here, on the
    // worker, before anything else.
    if (frames_.Get().style.On()) {
        chunk.at = FrameStampNow();
        chunk.stamped = true;
    }
    chunk.bytes.assign(reinterpret_cast<const char*>(bytes), count);
    Take(std::move(chunk), stop);
}

void ReceivePath::ShowSentFrame(const std::string& bytes, FrameStamp at, const platform::StopSignal* stop) {
    if (!frames_.Get().style.marker || bytes.empty()) return;
    QueuedChunk chunk;
    chunk.kind = ChunkKind::Sent;
    chunk.bytes = bytes;
    chunk.at = at;
    chunk.stamped = true;
    Take(std::move(chunk), stop);
}

void ReceivePath::Take(QueuedChunk chunk, const platform::StopSignal* stop) {
    PaneCounters& counters = pane_.Counters();
    const bool received = chunk.kind == ChunkKind::Received;
    const auto count = static_cast<uint32_t>(chunk.bytes.size());
    ChunkRoute route = ChunkRoute::Drop;
    {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            const FrameOptions frames = frames_.Get();
            // Once a write failed saving has stopped for the chunks, though
            // the box stays checked until the window's thread unchecks it.
            SaveRun* run = save_ && !save_->failed ? save_.get() : nullptr;
            ReceiveBoxStates boxes = boxes_;
            if (save_ && save_->failed) boxes.save = false;
            route = RouteChunk(boxes, run != nullptr, chunk.kind, frames.style.marker);
            ChunkQueue* queue = route == ChunkRoute::Save   ? &run->queue
                                : route == ChunkRoute::Show ? &display_
                                                            : nullptr;
            // Room is waited for while the worker runs and the window is
            // there to drain; the way is decided again once there is room.
            if (queue && queue->Bytes() >= kQueueBoundBytes && !(stop && stop->Raised()) && IsWindow(pane_.Window())) {
                ++waiting_;
                room_.wait_for(hold, kRoomWaitSlice);
                --waiting_;
                continue;
            }
            if (!queue) {
                if (received) counters.AddReceived(count);
                break;
            }
            if (received) chunk.epoch = counters.Hold(count);
            if (route == ChunkRoute::Save) {
                // Written as the boxes and settings are now: the hex box is
                // disabled while saving, so it keeps its state.
                chunk.hex = boxes_.hex;
                chunk.frames = frames;
                if (frames.style.On() && !chunk.stamped) {
                    chunk.at = FrameStampNow();
                    chunk.stamped = true;
                }
                run->queue.Push(std::move(chunk));
            } else {
                display_.Push(std::move(chunk));
                AskDrainLocked();
            }
            break;
        }
    }
    if (route == ChunkRoute::Drop && received) counters.ShowSoon();
}

// ---- the display's turns (window's thread)

void ReceivePath::AskDrainLocked() {
    if (drainAsked_) return;
    const std::weak_ptr<Alive> alive = alive_;
    drainAsked_ = pane_.Ui().Post([this, alive] {
        if (alive.lock()) DrainTurn();
    });
}

// One turn: a piece of the queue goes into the display, then the received
// count as far as the display and the file hold it. While the display holds
// the save file's path the queue waits (saving has just stopped, or a write
// failed: StopSaving empties the display first).
void ReceivePath::DrainTurn() {
    TextArea* area = pane_.RxArea();
    size_t taken = 0;
    for (;;) {
        std::vector<QueuedChunk> piece;
        bool hex = false;
        FrameOptions frames;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (pathShown_) {
                drainAsked_ = false;
                return;
            }
            hex = boxes_.hex;
            frames = frames_.Get();
            piece = display_.TakePiece(kDisplayPieceChars, hex, frames.style);
            if (waiting_ > 0) room_.notify_all();
        }
        if (piece.empty()) break;
        size_t given = 0;
        if (area) {
            std::lock_guard<std::mutex> hold(area->Lock());
            area->BeginAppends(kDisplayPieceChars);
            for (const QueuedChunk& c : piece) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
                const size_t count = c.bytes.size();
                if (c.kind == ChunkKind::Sent) {
                    if (frames.style.marker) area->AddSentFrame(bytes, count, c.at, frames.style, hex);
                } else if (frames.style.On()) {
                    area->AddReceivedFrame(bytes, count, c.stamped ? c.at : FrameStampNow(), frames.gap, frames.style,
                                           hex);
                } else {
                    area->AppendReceived(bytes, count, hex);
                }
            }
            given = area->EndAppends();
        }
        for (const QueuedChunk& c : piece) {
            Settle(c);
            taken += c.bytes.size();
        }
        if (given > 0 || taken >= kRefusedBytesPerTurn) break;
    }
    pane_.Counters().ShowNow();
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (display_.Empty()) {
            drainAsked_ = false;
            return;
        }
    }
    NextTurn();
}

// The next turn of a backlog. Input waiting for the window (the user
// clicking or typing) comes first: the turn then waits for a timer, which
// the window's thread takes after input and painting.
void ReceivePath::NextTurn() {
    HWND wnd = pane_.Window();
    if (HIWORD(GetQueueStatus(QS_INPUT)) != 0 &&
        SetTimer(wnd, reinterpret_cast<UINT_PTR>(this), USER_TIMER_MINIMUM, OnTurnTimer))
        return;
    const DWORD now = GetTickCount();
    if (now - lastPaint_ >= kTurnPaintGapMs) {
        RedrawWindow(wnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        lastPaint_ = now;
    }
    std::lock_guard<std::mutex> hold(lock_);
    drainAsked_ = false;
    AskDrainLocked();
}

void CALLBACK ReceivePath::OnTurnTimer(HWND wnd, UINT, UINT_PTR id, DWORD) {
    KillTimer(wnd, id);
    reinterpret_cast<ReceivePath*>(id)->DrainTurn();
}

// ---- saving

// The save writer: writes what the save queue holds, in order, until saving
// stops (its stop request); then it ends the open frame line of a hex file
// and closes the file. A stop is looked at before the queue is taken: once it
// is requested nothing more is queued, so the last take holds the rest.
void ReceivePath::WriteSaveFile(const std::shared_ptr<SaveRun>& run, const platform::StopSignal& stop) {
    SaveRenderer renderer;
    bool ok = true;
    const HANDLE file = run->file;
    const PieceSink write = [file, &ok](const char* piece, size_t length) {
        if (ok) ok = WriteAll(file, piece, length);
    };
    for (;;) {
        const bool stopping = stop.Raised();
        std::deque<QueuedChunk> batch;
        {
            std::lock_guard<std::mutex> hold(lock_);
            batch = run->queue.TakeAll();
            if (waiting_ > 0 && !batch.empty()) room_.notify_all();
        }
        if (batch.empty()) {
            if (stopping) break;
            stop.Sleep(1);
            continue;
        }
        size_t done = 0;
        while (done < batch.size() && ok) renderer.Render(batch[done++], write);
        for (size_t i = 0; i < done; ++i) Settle(batch[i]);
        if (!ok) HandBackAfterFailure(run, batch, done);
        pane_.Counters().ShowSoon();
    }
    if (ok) renderer.Finish(write);
    CloseHandle(file);
}

// Save writer, after the first failed write: nothing more goes to the file.
// What was still on its way there is shown instead, once the window's thread
// has stopped saving (it empties the display, which names the file, first),
// so that no chunk after the failed one is lost; the window's thread is told
// by a posted call, since the writer never waits for it.
void ReceivePath::HandBackAfterFailure(const std::shared_ptr<SaveRun>& run, std::deque<QueuedChunk>& batch,
                                       size_t from) {
    std::lock_guard<std::mutex> hold(lock_);
    run->failed = true;
    std::deque<QueuedChunk> rest = run->queue.TakeAll();
    for (size_t i = from; i < batch.size(); ++i)
        if (batch[i].kind != ChunkKind::EndLine) display_.Push(std::move(batch[i]));
    for (QueuedChunk& c : rest)
        if (c.kind != ChunkKind::EndLine) display_.Push(std::move(c));
    const std::weak_ptr<Alive> alive = alive_;
    pane_.Ui().Post([this, alive, run] {
        if (alive.lock()) OnSaveWriteFailed(run);
    });
    if (!display_.Empty()) AskDrainLocked();
}

// Window's thread: saving stops as unchecking the save box stops it, then a
// box of its own says so, posted, so that the workers go on counting (and
// the display showing) while the box is open.
void ReceivePath::OnSaveWriteFailed(const std::shared_ptr<SaveRun>& run) {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    {
        // Unchecked meanwhile, or saving to another file by now: nothing to stop.
        std::lock_guard<std::mutex> hold(lock_);
        if (save_ != run) return;
    }
    if (!Checked(wnd, ids.rxSave)) return;
    CheckDlgButton(wnd, ids.rxSave, BST_UNCHECKED);
    OnReceiveBoxChanged();
    StopSaving();
    pane_.Ui().Post([wnd] { MessageBoxW(wnd, L"文件写入失败，已停止保存！", L" 信息提示 ", MB_OK | MB_ICONERROR); });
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
        OnReceiveBoxChanged();
        return;
    }
    HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    auto run = file != INVALID_HANDLE_VALUE ? std::make_shared<SaveRun>(file) : nullptr;
    auto writer = std::make_unique<platform::Worker>();
    if (run && !writer->Start([this, run](const platform::StopSignal& stop) { WriteSaveFile(run, stop); })) {
        CloseHandle(file);
        run.reset();
    }
    if (!run) {
        MessageBoxW(wnd, L"文件打开失败！", L" 信息提示 ", MB_OK | MB_ICONERROR);
        CheckDlgButton(wnd, ids.rxSave, BST_UNCHECKED);
        OnReceiveBoxChanged();
        return;
    }
    saver_ = std::move(writer);
    pathShown_ = true;
    {
        std::lock_guard<std::mutex> hold(lock_);
        save_ = run;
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
        std::lock_guard<std::mutex> hold(lock_);
        save_.reset();
        if (waiting_ > 0) room_.notify_all();
    }
    // The writer writes what is queued, ends the open line and closes the
    // file; once it has, the file is complete for whoever opens it next.
    if (saver_) {
        saver_->RequestStop();
        saver_->Finish("save writer");
        saver_.reset();
    }
    pathShown_ = false;
    Enable(wnd, ids.rxArea, true);
    Enable(wnd, ids.rxHex, true);
    Enable(wnd, ids.rxClear, true);
    pane_.ClearArea(ids.rxArea);
    Enable(wnd, ids.rxStop, true);
    std::lock_guard<std::mutex> hold(lock_);
    if (!display_.Empty()) AskDrainLocked();
}

// ---- frames

void ReceivePath::ApplyFrameSettings(const FrameOptions& options) {
    const FrameStyle before = frames_.Get().style, after = options.style;
    ReceiveBoxStates boxes;
    {
        // A hex save file gets no more frame lines once frames are off: its
        // open line ends, after what is queued before it.
        std::lock_guard<std::mutex> hold(lock_);
        frames_.Set(options);
        if (!after.On() && save_ && !save_->failed) {
            QueuedChunk end;
            end.kind = ChunkKind::EndLine;
            save_->queue.Push(std::move(end));
        }
        boxes = boxes_;
    }
    if (before.time == after.time && before.marker == after.marker) return;
    TextArea* a = pane_.RxArea();
    if (!a) return;
    std::lock_guard<std::mutex> hold(a->Lock());
    // While saving, the display holds the file's path and no frames.
    const bool saving = boxes.save;
    const bool hex = boxes.hex;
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
