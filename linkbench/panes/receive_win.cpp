// Receive path of a pane (see receive_win.h).
#include "linkbench/panes/receive_win.h"

#include <chrono>
#include <utility>
#include <vector>

#include "linkbench/panes/pane_win.h"
#include "linkbench/resources/texts.h"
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

// Moves the file's write position back over its last bytes.
bool StepBack(HANDLE file, size_t count) {
    LARGE_INTEGER move;
    move.QuadPart = -static_cast<LONGLONG>(count);
    return SetFilePointerEx(file, move, nullptr, FILE_CURRENT) != FALSE;
}

}  // namespace

// The open save file: opened and closed (by its destructor) on the window's
// thread, written by the workers; all of it guarded by the path's lock.
struct ReceivePath::SaveFile {
    SaveFile(HANDLE f, std::wstring p) : file(f), path(std::move(p)) {}
    ~SaveFile() { CloseHandle(file); }
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;
    HANDLE file;
    std::wstring path;
    SaveRenderer renderer;
    bool failed = false;  // a write failed: nothing more is written
};

ReceivePath::ReceivePath(TerminalPane& pane) : pane_(pane), boxes_(BoxesShown()) {}

ReceivePath::~ReceivePath() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        save_.reset();
    }
    KillTimer(pane_.Window(), reinterpret_cast<UINT_PTR>(this));
}

ReceiveBoxStates ReceivePath::RecordedBoxes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return boxes_;
}

ReceiveBoxStates ReceivePath::BoxesShown() const {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    return ReceiveBoxStates{Checked(wnd, ids.rxHex), Checked(wnd, ids.rxStop), Checked(wnd, ids.rxSave)};
}

void ReceivePath::OnReceiveBoxChanged() {
    const ReceiveBoxStates now = BoxesShown();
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
    // A frame's time is the moment its read returned, taken here, on the
    // worker, before anything else.
    const bool stamped = frames_.Get().style.On();
    const FrameStamp at = stamped ? FrameStampNow() : FrameStamp{};
    // The send tools (wait steps, auto-replies) see the read as it came,
    // before the display's queue can hold the worker.
    if (ReceiveTap* tap = pane_.Tap()) tap->OnReceived(bytes, count);
    Take(ChunkKind::Received, bytes, count, at, stamped, stop);
}

void ReceivePath::ShowSentFrame(const std::string& bytes, FrameStamp at, const platform::StopSignal* stop) {
    if (!frames_.Get().style.marker || bytes.empty()) return;
    Take(ChunkKind::Sent, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), at, true, stop);
}

void ReceivePath::Take(ChunkKind kind, const uint8_t* bytes, size_t count, FrameStamp at, bool stamped,
                       const platform::StopSignal* stop) {
    PaneCounters& counters = pane_.Counters();
    const bool received = kind == ChunkKind::Received;
    const auto n = static_cast<uint32_t>(count);
    ChunkRoute route = ChunkRoute::Drop;
    {
        std::unique_lock<std::mutex> hold(lock_);
        FrameOptions frames;
        ReceiveBoxStates boxes;
        for (;;) {
            frames = frames_.Get();
            // Once a write failed, saving has stopped for the chunks, though
            // the box stays checked until the window's thread unchecks it.
            boxes = boxes_;
            if (save_ && save_->failed) boxes.save = false;
            route = RouteChunk(boxes, save_ != nullptr, kind, frames.style.marker);
            // Room is waited for while the worker runs and the window is
            // there to drain; the way is decided again once there is room.
            if (route == ChunkRoute::Show && display_.Bytes() >= kQueueBoundBytes && !(stop && stop->Raised()) &&
                IsWindow(pane_.Window())) {
                ++waiting_;
                room_.wait_for(hold, kRoomWaitSlice);
                --waiting_;
                continue;
            }
            break;
        }
        switch (route) {
        case ChunkRoute::Save: {
            if (frames.style.On() && !stamped) at = FrameStampNow();
            // The hex box is disabled while saving: it keeps its state.
            const bool ok = WriteSaveLocked(kind, bytes, count, boxes.hex, frames, at);
            // Counted once written, so the count shown is never ahead of
            // the file.
            if (received) counters.AddReceived(n);
            if (!ok) {
                // The first failed write stops saving; the window's thread is
                // told by a posted call (a worker never waits for it), and
                // later chunks are shown once it has emptied the display,
                // which names the file.
                save_->failed = true;
                const std::weak_ptr<Alive> alive = alive_;
                const uint32_t file = saves_;
                pane_.Ui().Post([this, alive, file] {
                    if (alive.lock()) OnSaveWriteFailed(file);
                });
            }
            break;
        }
        case ChunkRoute::Show: {
            QueuedChunk chunk;
            chunk.kind = kind;
            chunk.bytes.assign(reinterpret_cast<const char*>(bytes), count);
            chunk.at = at;
            chunk.stamped = stamped;
            if (received) chunk.epoch = counters.Hold(n);
            display_.Push(std::move(chunk));
            AskDrainLocked();
            break;
        }
        case ChunkRoute::Drop:
            if (received) counters.AddReceived(n);
            break;
        }
    }
    if (received && route != ChunkRoute::Show) counters.ShowSoon();
}

bool ReceivePath::WriteSaveLocked(ChunkKind kind, const uint8_t* bytes, size_t count, bool hex,
                                  const FrameOptions& frames, FrameStamp at) {
    const HANDLE file = save_->file;
    bool ok = true;
    const SaveSink sink{[file, &ok](const char* piece, size_t length) {
                            if (ok) ok = WriteAll(file, piece, length);
                        },
                        [file, &ok](size_t back) {
                            if (ok) ok = StepBack(file, back);
                        }};
    if (kind == ChunkKind::Sent)
        save_->renderer.Sent(bytes, count, frames, at, sink);
    else
        save_->renderer.Received(bytes, count, hex, frames, at, sink);
    return ok;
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
                } else if (c.kind == ChunkKind::Note) {
                    if (frames.style.time) area->AddNoteFrame(c.bytes, c.at, frames.style);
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

// Window's thread: a failed write stops saving (StopSavingAfterError).
void ReceivePath::OnSaveWriteFailed(uint32_t file) {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    {
        // Unchecked meanwhile, or saving to another file by now: nothing to stop.
        std::lock_guard<std::mutex> hold(lock_);
        if (!save_ || saves_ != file) return;
    }
    if (!Checked(wnd, ids.rxSave)) return;
    StopSavingAfterError(lbtext::kFileWriteFailed);
}

void ReceivePath::UncheckSaveBox() {
    CheckDlgButton(pane_.Window(), pane_.Ids().rxSave, BST_UNCHECKED);
    OnReceiveBoxChanged();
}

// Saving stops as unchecking the save box stops it, then the error box says
// so, posted, so that the workers go on counting (and the display showing)
// while the box is open.
void ReceivePath::StopSavingAfterError(const platform::TextPair& text) {
    UncheckSaveBox();
    StopSaving();
    HWND wnd = pane_.Window();
    pane_.Ui().Post([wnd, &text] { FileErrorBox(wnd, text); });
}

// The save dialog: chosen file replaced without asking; the path goes into
// the emptied display, which is disabled with its hex box, clear button and
// stop box while saving.
void ReceivePath::ChooseSaveFile() {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    wchar_t name[MAX_PATH];
    if (!AskFileName(wnd, true, name)) {
        UncheckSaveBox();
        return;
    }
    HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FileErrorBox(wnd, lbtext::kFileOpenFailed);
        UncheckSaveBox();
        return;
    }
    pathShown_ = true;
    {
        std::lock_guard<std::mutex> hold(lock_);
        save_ = std::make_unique<SaveFile>(file, name);  // a new file starts with its first line
        ++saves_;
    }
    suspendedPath_.clear();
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
        // Closed under the lock, so never during a worker's write. A hex
        // file's last line has its CR LF already.
        std::lock_guard<std::mutex> hold(lock_);
        save_.reset();
        if (waiting_ > 0) room_.notify_all();
    }
    pathShown_ = false;
    suspendedPath_.clear();
    Enable(wnd, ids.rxArea, true);
    Enable(wnd, ids.rxHex, true);
    Enable(wnd, ids.rxClear, true);
    pane_.ClearArea(ids.rxArea);
    Enable(wnd, ids.rxStop, true);
    std::lock_guard<std::mutex> hold(lock_);
    if (!display_.Empty()) AskDrainLocked();
}

// ---- a link that went away

void ReceivePath::SuspendSaving(bool keep) {
    std::wstring path;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!save_) return;
        path = save_->path;
        if (keep) {
            // Closed under the lock, after the link's last chunk.
            save_.reset();
            if (waiting_ > 0) room_.notify_all();
        }
    }
    if (keep) {
        suspendedPath_ = path;
        return;
    }
    UncheckSaveBox();
    StopSaving();
}

// The same file, at its end: nothing of it is overwritten. A file that can
// no longer be opened stops saving as a failed write does, its box posted so
// that receiving goes on meanwhile.
void ReceivePath::ResumeSaving() {
    if (suspendedPath_.empty()) return;
    const std::wstring path = suspendedPath_;
    suspendedPath_.clear();
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    if (!Checked(wnd, ids.rxSave)) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (save_) return;
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER none{};
    if (file != INVALID_HANDLE_VALUE && !SetFilePointerEx(file, none, nullptr, FILE_END)) {
        CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
    if (file == INVALID_HANDLE_VALUE) {
        StopSavingAfterError(lbtext::kFileOpenFailed);
        return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    save_ = std::make_unique<SaveFile>(file, path);
    ++saves_;
}

void ReceivePath::ShowNote(const char* text) {
    if (!text || !*text || !frames_.Get().style.time) return;
    QueuedChunk chunk;
    chunk.kind = ChunkKind::Note;
    chunk.bytes = platform::WideToBytes(platform::BytesToWide(text, CP_UTF8));
    chunk.at = FrameStampNow();
    chunk.stamped = true;
    std::lock_guard<std::mutex> hold(lock_);
    if (boxes_.save || boxes_.stop) return;
    display_.Push(std::move(chunk));
    AskDrainLocked();
}

// ---- frames

void ReceivePath::ApplyFrameSettings(const FrameOptions& options) {
    const FrameStyle before = frames_.Get().style, after = options.style;
    ReceiveBoxStates boxes;
    {
        // A hex save file gets no more frame lines once frames are off: its
        // open line has ended (its CR LF is written with it).
        std::lock_guard<std::mutex> hold(lock_);
        frames_.Set(options);
        if (!after.On() && save_) save_->renderer.EndLine();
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
