// Shared glue of the terminal panes: file slots, counters, the code page of
// the text areas and the pane object itself (see panes_win.h and
// pane_win.h).
#include "linkbench/panes/pane_win.h"
// after windows.h (through panes_win.h)
#include <commdlg.h>

#include "linkbench/resources/texts.h"
#include "platform/codepage_win.h"
#include "platform/ui_text_win.h"

namespace panes {

namespace {

std::unique_ptr<TextArea> MakeArea(HWND wnd, int id, bool sendArea) {
    HWND control = GetDlgItem(wnd, id);
    if (!control) return nullptr;
    auto area = std::make_unique<TextArea>(control, id, sendArea);
    std::lock_guard<std::mutex> hold(area->Lock());
    area->SetLimit(kTextLimit);
    return area;
}

}  // namespace

// ---- code page

const CodePageShape& AcpShape() {
    static const CodePageShape measured = [] {
        CodePageShape shape;
        if (GetACP() == CP_UTF8)
            shape.utf8 = true;
        else
            shape.lead = platform::AcpLeadBytes();
        return shape;
    }();
    return measured;
}

// ---- records

void CloseFileSlot(FileSlot* slot) {
    // A std::mutex is not recursive, so the caller must have released the slot's lock. Resetting
    // the handle under that lock makes a second close do nothing.
    std::lock_guard<std::mutex> hold(slot->lock);
    if (slot->file != INVALID_HANDLE_VALUE) CloseHandle(slot->file);
    slot->file = INVALID_HANDLE_VALUE;
}

void FillFileSlot(FileSlot* slot, HANDLE file) {
    std::lock_guard<std::mutex> hold(slot->lock);
    if (slot->file != INVALID_HANDLE_VALUE) CloseHandle(slot->file);
    slot->file = file;
}

// ---- counters

void PaneCounters::AddReceived(uint32_t n) {
    std::lock_guard<std::mutex> hold(receivedLock_);
    received_ += n;
}

uint32_t PaneCounters::Hold(uint32_t n) {
    std::lock_guard<std::mutex> hold(receivedLock_);
    received_ += n;
    held_ += n;
    return epoch_;
}

void PaneCounters::Settle(uint32_t n, uint32_t epoch) {
    std::lock_guard<std::mutex> hold(receivedLock_);
    if (epoch == epoch_) held_ -= n;
}

uint32_t PaneCounters::Received() const {
    std::lock_guard<std::mutex> hold(receivedLock_);
    return received_;
}

uint32_t PaneCounters::ShownReceived() const {
    std::lock_guard<std::mutex> hold(receivedLock_);
    return received_ - held_;
}

PaneCounters::~PaneCounters() {
    // The timer's ID is this object's address, which OnGapEnd casts back, so the timer must not
    // outlive the object.
    if (gapTimer_) KillTimer(wnd_, reinterpret_cast<UINT_PTR>(this));
}

void PaneCounters::ShowSoon() {
    // Only the caller that turns the flag from false to true posts; the others rely on that
    // request or on the gap's end.
    if (asked_.exchange(true)) return;  // a request is waiting, or the gap runs
    if (!ui_.Post([this] { ShowPaced(); })) asked_.store(false);
}

void PaneCounters::ShowPaced() {
    ShowNow();
    // No request is taken during the gap; its end shows what changed.
    asked_.store(true);
    // Example: an update shows 100 and starts the 50 ms gap; a chunk 20 ms later raises the count
    // to 300 without posting, and OnGapEnd then shows 300.
    gapTimer_ = SetTimer(wnd_, reinterpret_cast<UINT_PTR>(this), kShowGapMs, OnGapEnd) != 0;
    // Without a timer nothing would end the gap, so requests are let in again at once.
    if (!gapTimer_) asked_.store(false);
}

void CALLBACK PaneCounters::OnGapEnd(HWND wnd, UINT, UINT_PTR id, DWORD) {
    KillTimer(wnd, id);
    auto* self = reinterpret_cast<PaneCounters*>(id);
    self->gapTimer_ = false;
    // Requests are taken again before the values are read: a change made
    // after the read posts a request of its own.
    self->asked_.store(false);
    if (self->sent_.load() != self->shown_[0] || self->ShownReceived() != self->shown_[1]) self->ShowPaced();
}

void PaneCounters::ShowNow() {
    asked_.store(false);  // before reading, so no later change is missed
    const uint32_t sent = sent_.load(), received = ShownReceived();
    if (sent != shown_[0]) {
        shown_[0] = sent;
        SetDlgItemTextW(wnd_, ids_.sentCounter, std::to_wstring(sent).c_str());
    }
    if (received != shown_[1]) {
        shown_[1] = received;
        SetDlgItemTextW(wnd_, ids_.recvCounter, std::to_wstring(received).c_str());
    }
}

void PaneCounters::Reset() {
    {
        std::lock_guard<std::mutex> hold(receivedLock_);
        received_ = 0;
        held_ = 0;
        ++epoch_;
    }
    sent_.store(0);
    shown_[0] = shown_[1] = 0;
    SetDlgItemTextW(wnd_, ids_.sentCounter, L"0");
    SetDlgItemTextW(wnd_, ids_.recvCounter, L"0");
}

// ---- control helpers

bool Checked(HWND wnd, int id) { return IsDlgButtonChecked(wnd, id) == BST_CHECKED; }
void Enable(HWND wnd, int id, bool on) { EnableWindow(GetDlgItem(wnd, id), on ? TRUE : FALSE); }
void SetText(HWND wnd, int id, const wchar_t* text) { SetDlgItemTextW(wnd, id, text); }

long ReadInterval(HWND wnd, int id) {
    wchar_t buf[8] = {};  // seven characters and the terminator
    GetDlgItemTextW(wnd, id, buf, 8);
    // Parsing stops at the first character that is no digit: "12ab" gives 12, an empty edit 0.
    // "12345678" was already cut to 1234567.
    return wcstol(buf, nullptr, 10);
}

bool AskFileName(HWND owner, bool save, wchar_t (&name)[MAX_PATH]) {
    // The dialog takes the buffer's content as its initial file name, so it must start empty.
    name[0] = L'\0';
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"Text Files(*.txt)\0*.txt\0All Files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    return (save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn)) != FALSE;
}

void FileErrorBox(HWND owner, const platform::TextPair& text) {
    MessageBoxW(owner, platform::UiWide(text).c_str(), platform::UiWide(lbtext::kFileErrorCaption).c_str(),
                MB_OK | MB_ICONERROR);
}

// ---- the pane

TerminalPane::TerminalPane(const PaneIds& ids, HWND wnd, platform::UiThread& ui)
    : ids_(ids),
      wnd_(wnd),
      ui_(ui),
      rx_(MakeArea(wnd, ids_.rxArea, false)),
      tx_(MakeArea(wnd, ids_.txArea, true)),
      counters_(wnd, ids_, ui),
      receive_(*this),
      transmit_(*this),
      commands_{
          // The notification code does not matter: every one of a control acts.
          dlgkit::OnCommand<&TerminalPane::OnTxClearButton>(ids.txClear, dlgkit::kAnyCode),
          dlgkit::OnCommand<&TerminalPane::OnRxClearButton>(ids.rxClear, dlgkit::kAnyCode),
          dlgkit::OnCommand<&TerminalPane::OnRxHexBox>(ids.rxHex, dlgkit::kAnyCode),
          dlgkit::OnCommand<&TerminalPane::OnTxHexBox>(ids.txHex, dlgkit::kAnyCode),
          dlgkit::OnCommand<&TerminalPane::OnStopBox>(ids.rxStop, dlgkit::kAnyCode),
          dlgkit::OnCommand<&TerminalPane::OnSaveBox>(ids.rxSave, dlgkit::kAnyCode),
          dlgkit::OnCommand<&TerminalPane::OnSendFileBox>(ids.txFile, dlgkit::kAnyCode),
          dlgkit::OnCommand<&TerminalPane::OnLoopBox>(ids.txLoop, dlgkit::kAnyCode),
          dlgkit::OnCommand<&TerminalPane::OnSendButton>(ids.sendButton, dlgkit::kAnyCode),
          dlgkit::OnCommand<&TerminalPane::OnResetButton>(ids.resetButton, dlgkit::kAnyCode),
      },
      map_(nullptr, commands_) {}

// Members go in reverse order of declaration: both paths first, then the counters, then the areas.
TerminalPane::~TerminalPane() = default;

TextArea* TerminalPane::AreaById(int areaId) const {
    if (areaId == ids_.rxArea) return rx_.get();
    if (areaId == ids_.txArea) return tx_.get();
    return nullptr;
}

void TerminalPane::OnHexBoxToggled(int boxId) {
    // Null covers both a foreign box ID and an area whose control the window lacks.
    TextArea* a = boxId == ids_.rxHex ? rx_.get() : boxId == ids_.txHex ? tx_.get() : nullptr;
    if (!a) return;
    const bool hex = Checked(wnd_, boxId);
    std::lock_guard<std::mutex> hold(a->Lock());
    // A display that shows frames renders them again from their bytes.
    const FrameStyle frames = receive_.Frames().Get().style;
    // Only the receive display can hold frames; the send area is always converted in place.
    if (a == rx_.get() && frames.On()) {
        a->RenderFrames(frames, hex);
        return;
    }
    if (hex) {
        if (a->IsSendArea()) a->AttachFilter();
        a->ConvertToHex();
    } else {
        if (a->IsSendArea()) a->DetachFilter();
        a->ConvertToText();
    }
}

void TerminalPane::ClearArea(int areaId) {
    if (TextArea* a = AreaById(areaId)) {
        // Taken here, so callers must not already hold the area's lock.
        std::lock_guard<std::mutex> hold(a->Lock());
        a->Clear();
    }
}

void TerminalPane::ResetCounters() { counters_.Reset(); }

void TerminalPane::OnStopBox() {
    receive_.OnReceiveBoxChanged();
    const bool on = Checked(wnd_, ids_.rxStop);
    Enable(wnd_, ids_.rxHex, !on);
    Enable(wnd_, ids_.rxClear, !on);
    Enable(wnd_, ids_.rxSave, !on);
}

void TerminalPane::OnLoopBox() { transmit_.ShowIdleCaption(); }

}  // namespace panes
