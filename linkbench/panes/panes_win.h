// Shared glue of the terminal panes: their file slots, their counters, the
// text areas (control plus the program's copy of their bytes), and small
// control helpers. A pane's control IDs are its table (pane_ids.h); the link
// its sends go out on is a panes::Link (link.h).
//
// Threads: the window's thread owns every control and every TextArea; the
// send workers touch them only inside calls into the window's thread
// (platform::UiThread), which they give up once their stop is requested, and
// the receive path hands the window its chunks through a queue
// (receive_win.h). Counters and flags are atomics or have their own lock;
// the send-file slot has its own lock.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "dlgkit/byte_limited_edit.h"
#include "dlgkit/subclass.h"
#include "linkbench/panes/frames.h"
#include "linkbench/panes/hexfilter.h"
#include "linkbench/panes/pane_ids.h"
#include "linkbench/panes/textarea_model.h"
#include "platform/ui_text.h"
#include "platform/ui_thread_win.h"

// A pane's send-file slot. The window's thread opens and closes the file;
// the send worker reads it. Both hold the lock for the call.
struct FileSlot {
    std::mutex lock;
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace panes {

// Closes the slot's file (waiting for a worker's write or read in progress).
void CloseFileSlot(FileSlot* slot);
// Puts an opened file into the slot, closing one left there.
void FillFileSlot(FileSlot* slot, HANDLE file);

// ---- code page of the text areas
// How the ANSI code page splits bytes into characters (measured once).
const CodePageShape& AcpShape();

// ---- a text area: control plus the program's copy of its bytes
// A send area is subclassed twice: its limit in code-page bytes
// (dlgkit::ByteLimitedEdit), and over it the hex edit filter, which sees
// every message first.
class TextArea : private dlgkit::WindowSubclass {
public:
    TextArea(HWND control, int id, bool sendArea);

    HWND Control() const { return control_; }
    int Id() const { return id_; }
    bool IsSendArea() const { return sendArea_; }
    // Guards the model and the control's text of a receive display against a
    // conversion and an append interleaving.
    std::mutex& Lock() { return lock_; }

    // Takes the control's text anew through the code page when it is no
    // longer what the program put there (the user edited it); the list stays.
    void Sync();
    // Cheap form for appends: only a changed length counts as an edit.
    void SyncIfLengthChanged();

    TextAreaModel& Model() { return model_; }
    void SetLimit(size_t limit);
    // Empties control and text (the list is left alone).
    void Clear();
    // Appends bytes as text (respecting the limit).
    void AppendText(const std::string& bytes);
    // Appends one received chunk (hex groups or text with listed zeros).
    void AppendReceived(const uint8_t* bytes, size_t count, bool hex);
    // The appends made between BeginAppends and EndAppends (received chunks
    // and frames) reach the control gathered: one call per pieceChars
    // characters (plus a frame's lead) instead of one or more per append, as
    // Wine's edit control takes pieces of a few KiB fastest. EndAppends
    // returns the characters the control was given.
    void BeginAppends(size_t pieceChars);
    size_t EndAppends();
    void ConvertToHex();
    void ConvertToText();

    // Frames of a receive display (the caller holds the lock). Clear empties
    // them too.
    FrameDisplay& Frames() { return frames_; }
    void AddReceivedFrame(const uint8_t* bytes, size_t count, FrameStamp at, uint32_t gap, FrameStyle style, bool hex);
    void AddSentFrame(const uint8_t* bytes, size_t count, FrameStamp at, FrameStyle style, bool hex);
    void AddNoteFrame(const std::string& text, FrameStamp at, FrameStyle style);
    // Renders the frames again in the given style and mode (whose limit is set).
    void RenderFrames(FrameStyle style, bool hex);
    // Frames stop being shown: the display keeps only their data.
    void FlattenFrames(bool hex);

    // The hex edit filter of a send area.
    void AttachFilter();
    void DetachFilter();
    bool FilterAttached() const { return filterOn_; }

private:
    // The send area's messages: the hex edit filter while it is attached.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Gives the control the pieces that a model operation adds.
    PieceSink ControlSink(size_t maxPiece = kPieceChars);
    void GiveControl(const char* bytes, size_t length, size_t maxPiece = kPieceChars);
    void ResetControl();
    void CutControl(size_t byteLength);
    void GiveGathered();

    bool RunFilter(const HexEvent& event, bool rebuildCaret);
    void RebuildBlockCaret(const HexArea& area);
    void RestorePlainCaret();
    void PlaceCaret();

    HWND control_;
    int id_;
    bool sendArea_;
    std::mutex lock_;
    TextAreaModel model_;
    FrameDisplay frames_;
    std::wstring shown_;   // what the control was given, in full
    std::string pending_;  // bytes of an unfinished character held back from the control
    // Between BeginAppends and EndAppends: the end of shown_ not yet given
    // to the control, the most one call may take, and what was given.
    bool gathering_ = false;
    std::wstring gathered_;
    size_t gatherLimit_ = 0;
    size_t gatheredGiven_ = 0;
    dlgkit::ByteLimitedEdit limit_;  // a send area's limit
    bool filterOn_ = false;
    HexEditFilter filter_;
};

// ---- the counters of a pane and their display
// Sent and received bytes (unsigned 32-bit, wrapping), raised by any thread
// and shown by the window's thread.
//
// Received bytes on their way to the display or the save file are held back
// from the shown count: the receive path counts such a chunk with Hold and
// settles it once the chunk is in the display or the file, so the count
// shown never runs ahead of what the display and the file hold. A reset
// starts a new epoch: bytes held before it settle nothing after it.
class PaneCounters {
public:
    PaneCounters(HWND wnd, const PaneIds& ids, platform::UiThread& ui) : wnd_(wnd), ids_(ids), ui_(ui) {}
    PaneCounters(const PaneCounters&) = delete;
    PaneCounters& operator=(const PaneCounters&) = delete;

    // Any thread.
    void AddSent(uint32_t n) { sent_.fetch_add(n); }
    // Counted, and shown from the next update on.
    void AddReceived(uint32_t n);
    // Counted, and held back from the shown count until settled; returns
    // the epoch to settle it in.
    uint32_t Hold(uint32_t n);
    // Held bytes of that epoch reached the display or the file, or were
    // dropped.
    void Settle(uint32_t n, uint32_t epoch);
    uint32_t Sent() const { return sent_.load(); }
    uint32_t Received() const;
    // The received count as it may be shown: without the bytes held.
    uint32_t ShownReceived() const;
    ~PaneCounters();
    // Asks the window's thread to show the counters as they are then
    // (posted). A stream of chunks gets at most one update per
    // kShowGapMs: after an update no request is taken until the gap's timer
    // has shown what changed meanwhile, so the last value of a stream shows
    // at most that late.
    void ShowSoon();

    // Window's thread: shows them at once (only a changed one is written).
    void ShowNow();
    // Window's thread: both back to 0, shown.
    void Reset();

    // Under Wine every update of a control costs the window's thread, and
    // the wineserver that all threads share, about as much as several reads
    // of a link: one update per chunk took a quarter of the receive rate.
    static constexpr UINT kShowGapMs = 50;

private:
    // Window's thread: ShowNow, then the gap.
    void ShowPaced();
    static void CALLBACK OnGapEnd(HWND wnd, UINT msg, UINT_PTR id, DWORD time);

    HWND wnd_;
    const PaneIds& ids_;
    platform::UiThread& ui_;
    std::atomic<uint32_t> sent_{0};
    mutable std::mutex receivedLock_;  // guards the three below together
    uint32_t received_ = 0;
    uint32_t held_ = 0;
    uint32_t epoch_ = 0;
    // A show request is waiting, or the gap after an update runs. Starts
    // false: while it reads true no further request is posted, so an
    // indeterminate start would freeze the display.
    std::atomic<bool> asked_{false};
    bool gapTimer_ = false;       // window's thread: the gap's timer is set
    uint32_t shown_[2] = {0, 0};  // window's thread: sent, received as last shown
};

// ---- control helpers (window's thread)
bool Checked(HWND wnd, int id);
void Enable(HWND wnd, int id, bool on);
void SetText(HWND wnd, int id, const wchar_t* text);
// Reads an interval edit as the send path does: at most 7 characters, decimal.
long ReadInterval(HWND wnd, int id);

// The file dialog of a save box (save) or a send-file box (open), owned by
// `owner`: "Text Files(*.txt)" and "All Files", the first selected, default
// extension txt, no overwrite question. Returns false when the user
// cancels; else name holds the chosen path.
bool AskFileName(HWND owner, bool save, wchar_t (&name)[MAX_PATH]);
// The error box of a file a box chose (`text`: what went wrong), owned by
// `owner`, under the file error caption.
void FileErrorBox(HWND owner, const platform::TextPair& text);

}  // namespace panes
