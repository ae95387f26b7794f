// Shared glue of the terminal panes: the pane records (control IDs, counters,
// send job), the four text areas, the one place where code-page bytes and
// the Unicode controls meet, and the way workers reach the window's thread.
//
// Threads: the window's thread owns every control and every TextArea; the
// receive and send workers touch them only inside RunOnUi, which runs the
// call on the window's thread and waits for it. Counters and running flags
// are atomics; the file slots have their own locks.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "linkbench/panes/hexfilter.h"
#include "linkbench/panes/textarea_model.h"
#include "linkbench/shell/app_win.h"

// A pane's save-file or send-file slot. The window's thread opens and closes
// the file; a worker writes or reads it. Both hold the lock for the call.
struct FileSlot {
    std::mutex lock;
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace panes {

// Closes the slot's file (waiting for a worker's write or read in progress).
void CloseFileSlot(FileSlot* slot);
// Puts an opened file into the slot, closing one left there.
void FillFileSlot(FileSlot* slot, HANDLE file);

// ---- code-page text: the one place where bytes meet the Unicode controls
std::wstring AcpToWide(const char* bytes, size_t length);
std::string WideToAcp(const wchar_t* text, size_t length);
const CodePageShape& AcpShape();
bool IsAcpLeadByte(unsigned char b);
// Most code-page bytes one UTF-16 unit of the controls can take.
size_t AcpBytesPerUnit();

// ---- the window's thread
// Runs fn on the window's thread and returns when it has run (at once when
// called there). Workers hold no lock while they call it.
void RunOnUi(const std::function<void()>& fn);
void CreateUiCaller();  // on the window's thread, at start

// ---- a text area: control plus the program's copy of its bytes
class TextArea {
public:
    TextArea(HWND control, int id, bool sendArea);

    HWND Control() const { return control_; }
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
    void ConvertToHex();
    void ConvertToText();

    // The hex edit filter of a send area.
    void AttachFilter();
    void DetachFilter();
    bool FilterAttached() const { return filterOn_; }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    // Gives the control the pieces that a model operation adds.
    PieceSink ControlSink();
    void GiveControl(const char* bytes, size_t length);
    void ResetControl();

    bool RunFilter(const HexEvent& event, bool rebuildCaret);
    void RebuildBlockCaret(const HexArea& area);
    void RestorePlainCaret();
    void PlaceCaret();
    bool InsertWithinLimit(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

    HWND control_;
    int id_;
    bool sendArea_;
    std::mutex lock_;
    TextAreaModel model_;
    std::wstring shown_;     // what the control was given, in full
    std::string pending_;    // bytes of an unfinished character held back from the control
    WNDPROC original_ = nullptr;
    bool filterOn_ = false;
    HexEditFilter filter_;
};

TextArea* AreaById(int areaId);
void RegisterArea(int areaId, TextArea* area);

// ---- the panes
struct PaneIds {
    int rxArea, rxHex, rxStop, rxSave, rxClear;
    int txArea, txHex, txFile, txNewLine, txLoop, interval, txClear, sendButton;
    int sentCounter, recvCounter;
};
const PaneIds& Ids(PaneId pane);

struct SendJob;

struct PaneState {
    std::atomic<uint32_t> sent{0};
    std::atomic<uint32_t> received{0};
    std::shared_ptr<SendJob> job;  // window's thread only
};
PaneState& Pane(PaneId pane);

// Mirrors of a pane's receive boxes ("16进制", "停止显示", "保存至文件"), set
// by the boxes themselves whenever their check changes (on the window's
// thread), so that a receive worker can read them without a call into the
// window's thread.
struct ReceiveBoxes {
    std::atomic<bool> hex{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> save{false};
};
ReceiveBoxes& Boxes(PaneId pane);
void MirrorReceiveBoxes(HWND wnd, PaneId pane);  // window's thread, at start

// Asks the window's thread to show the pane's counters as they are then
// (posted; at most one request waits per pane, so a stream of chunks costs
// the window one update per turn of its message loop).
void ShowCountersSoon(PaneId pane);
// Shows the pane's counters at once (window's thread): a chunk appended to
// the display never shows before its count does.
void ShowCountersNow(PaneId pane);

// Has the window's thread tell, in a box of its own, that saving stopped
// because writing the save file failed (posted, so the caller goes on).
void PostSaveWriteFailed(PaneId pane);
void ShowSaveWriteFailed(PaneId pane);  // the box (window's thread)

// Control helpers (window's thread).
bool Checked(int id);
void Enable(int id, bool on);
void SetText(int id, const wchar_t* text);
void ShowCounter(int id, uint32_t value);
// Reads an interval edit as the send path does: at most 7 characters, decimal.
long ReadInterval(int id);

// The file dialog of a save box (save) or a send-file box (open), owned by
// the main window: "Text Files(*.txt)" and "All Files", the first selected,
// default extension txt, no overwrite question. Returns false when the user
// cancels; else name holds the chosen path.
bool AskFileName(bool save, wchar_t (&name)[MAX_PATH]);

}  // namespace panes
