// A text area: its control beside the program's copy of its bytes, the
// "16进制" conversions, and the hex edit filter of a send area with its block
// caret. Everything here runs on the window's thread.
#include <algorithm>

#include "dlgkit/text.h"
#include "linkbench/panes/panes_win.h"
#include "platform/codepage_win.h"

namespace panes {

namespace {

bool IsAscii(const std::wstring& w) {
    return std::all_of(w.begin(), w.end(), [](wchar_t c) { return c < 0x80; });
}

// Offsets between the control's characters and the code-page bytes.
size_t ByteOffset(const std::wstring& w, bool ascii, size_t wideOffset) {
    wideOffset = std::min(wideOffset, w.size());
    return ascii ? wideOffset : platform::WideToBytes(std::wstring_view(w.data(), wideOffset)).size();
}
size_t WideOffset(const std::string& b, bool ascii, size_t byteOffset) {
    byteOffset = std::min(byteOffset, b.size());
    return ascii ? byteOffset : platform::BytesToWide(std::string_view(b.data(), byteOffset)).size();
}

HexKey MapKey(WPARAM vk) {
    switch (vk) {
    case VK_LEFT: return HexKey::Left;
    case VK_RIGHT: return HexKey::Right;
    case VK_UP: return HexKey::Up;
    case VK_DOWN: return HexKey::Down;
    case VK_HOME: return HexKey::Home;
    case VK_END: return HexKey::End;
    case VK_SPACE: return HexKey::Space;
    case VK_BACK: return HexKey::Back;
    case VK_DELETE: return HexKey::Delete;
    case VK_RETURN: return HexKey::Enter;
    case VK_CONTROL: return HexKey::Ctrl;
    case VK_SHIFT: return HexKey::Shift;
    default: return HexKey::Other;
    }
}

bool TypesHexDigit(WPARAM vk) {
    return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'F') || (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9);
}

SIZE MeasureInFont(HWND control, const std::wstring& text) {
    SIZE size{1, 1};
    HDC dc = GetDC(control);
    if (!dc) return size;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(control, dc);
    size.cx = std::max<LONG>(size.cx, 1);
    size.cy = std::max<LONG>(size.cy, 1);
    return size;
}

// Keeps a control from laying itself out on screen while the program
// rewrites its whole text: hidden when it does not have the focus (hiding
// the focused control would move the focus), else with redraw suspended.
// Measured with Wine's edit control, a hidden control takes appended pieces
// about a third faster than a shown one, and faster than suspended redraw;
// the window does not paint meanwhile either way, so nothing shows of it.
class QuietControl {
public:
    explicit QuietControl(HWND control) : control_(control) {
        if (!IsWindowVisible(control_)) return;
        hidden_ = GetFocus() != control_;
        if (hidden_)
            ShowWindow(control_, SW_HIDE);
        else
            SendMessageW(control_, WM_SETREDRAW, FALSE, 0);
        active_ = true;
    }
    ~QuietControl() {
        if (!active_) return;
        if (hidden_)
            ShowWindow(control_, SW_SHOWNA);
        else
            SendMessageW(control_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(control_, nullptr, TRUE);
        SendMessageW(control_, EM_SCROLLCARET, 0, 0);
    }
    QuietControl(const QuietControl&) = delete;
    QuietControl& operator=(const QuietControl&) = delete;

private:
    HWND control_;
    bool hidden_ = false;
    bool active_ = false;
};

}  // namespace

TextArea::TextArea(HWND control, int id, bool sendArea) : control_(control), id_(id), sendArea_(sendArea) {
    if (sendArea_ && control_) {
        // The limit first, so that the filter, installed over it, sees every
        // message before it.
        limit_.Attach(control_, model_.Limit(), dlgkit::ByteLimitedEdit::Lines::Multi);
        Install(control_);
    }
}

void TextArea::Sync() {
    std::wstring now = dlgkit::GetText(control_);
    if (now == shown_) return;
    model_.Replace(platform::WideToBytes(now));
    shown_ = std::move(now);
    pending_.clear();
}

void TextArea::SyncIfLengthChanged() {
    if (static_cast<size_t>(GetWindowTextLengthW(control_)) != shown_.size()) Sync();
}

void TextArea::SetLimit(size_t limit) {
    model_.SetLimit(limit);
    limit_.SetLimit(limit);
    SendMessageW(control_, EM_SETLIMITTEXT, limit, 0);
}

void TextArea::ResetControl() {
    SetWindowTextW(control_, L"");
    shown_.clear();
    pending_.clear();
}

void TextArea::Clear() {
    ResetControl();
    model_.Clear();
    frames_.Clear();
}

// The model was cut back to byteLength characters: the control loses the
// same end. Where the kept text no longer matches the start of what the
// control shows (a character that the cut split), the control is given the
// kept text anew.
void TextArea::CutControl(size_t byteLength) {
    GiveGathered();
    const std::string& kept = model_.Bytes();
    const size_t n = std::min(byteLength, kept.size());
    const size_t whole = CompleteCharsPrefix(kept.data(), n, AcpShape());
    const std::wstring wide = platform::BytesToWide(std::string_view(kept.data(), whole));
    if (wide.size() <= shown_.size() && shown_.compare(0, wide.size(), wide) == 0) {
        SendMessageW(control_, EM_SETSEL, wide.size(), shown_.size());
        SendMessageW(control_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
        shown_.resize(wide.size());
        pending_.assign(kept.data() + whole, n - whole);
        return;
    }
    QuietControl quiet(control_);
    ResetControl();
    for (size_t at = 0; at < n; at += kPieceChars) GiveControl(kept.data() + at, std::min(kPieceChars, n - at));
    GiveGathered();
}

// maxPiece: most characters the control is given in one call (a frame's
// first piece carries its lead besides kPieceChars characters of data).
PieceSink TextArea::ControlSink(size_t maxPiece) {
    return [this, maxPiece](const char* piece, size_t length) { GiveControl(piece, length, maxPiece); };
}

// Puts bytes at the end of the control. A character whose bytes arrive in
// two pieces is held back until it is whole, so it is shown as one.
void TextArea::GiveControl(const char* bytes, size_t length, size_t maxPiece) {
    std::string joined;
    if (!pending_.empty()) {
        joined = pending_ + std::string(bytes, length);
        bytes = joined.data();
        length = joined.size();
    }
    const size_t whole = CompleteCharsPrefix(bytes, length, AcpShape());
    std::wstring wide = platform::BytesToWide(std::string_view(bytes, whole));
    pending_.assign(bytes + whole, length - whole);
    // A held-back byte in front may make one character more than the piece
    // had bytes: the control still gets at most maxPiece at a time.
    for (size_t at = 0; at < wide.size(); at += maxPiece) {
        const std::wstring part = wide.substr(at, maxPiece);
        if (gathering_) {
            if (gathered_.size() + part.size() > gatherLimit_) GiveGathered();
            gathered_ += part;
            shown_ += part;
            continue;
        }
        SendMessageW(control_, EM_SETSEL, shown_.size(), shown_.size());
        SendMessageW(control_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(part.c_str()));
        shown_ += part;
    }
}

// Gives the control what was gathered for it, at its end.
void TextArea::GiveGathered() {
    if (gathered_.empty()) return;
    const size_t at = shown_.size() - gathered_.size();
    SendMessageW(control_, EM_SETSEL, at, at);
    SendMessageW(control_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(gathered_.c_str()));
    gatheredGiven_ += gathered_.size();
    gathered_.clear();
}

void TextArea::BeginAppends(size_t pieceChars) {
    SyncIfLengthChanged();
    gathering_ = true;
    gatherLimit_ = pieceChars + kLeadChars;
    gatheredGiven_ = 0;
}

size_t TextArea::EndAppends() {
    GiveGathered();
    gathering_ = false;
    if (gatheredGiven_ > 0) SendMessageW(control_, EM_SCROLLCARET, 0, 0);
    return gatheredGiven_;
}

void TextArea::AppendText(const std::string& bytes) { model_.Append(bytes.data(), bytes.size(), ControlSink()); }

// Outside BeginAppends/EndAppends each append puts the caret at the end
// first and scrolls to it afterwards; while gathering, EndAppends does.
void TextArea::AppendReceived(const uint8_t* bytes, size_t count, bool hex) {
    if (!gathering_) {
        SyncIfLengthChanged();
        SendMessageW(control_, EM_SETSEL, shown_.size(), shown_.size());
    }
    if (model_.AppendReceived(bytes, count, hex, ControlSink()) > 0 && !gathering_)
        SendMessageW(control_, EM_SCROLLCARET, 0, 0);
}

// Frames: the receive display is read-only, so its model is not taken anew
// from the control here; the frames are what it shows.
void TextArea::AddReceivedFrame(const uint8_t* bytes, size_t count, FrameStamp at, uint32_t gap, FrameStyle style,
                                bool hex) {
    if (!gathering_) SendMessageW(control_, EM_SETSEL, shown_.size(), shown_.size());
    const FrameDisplay::Outcome out =
        frames_.AddReceived(model_, bytes, count, at, gap, style, hex, ControlSink(kFramePieceChars));
    if (out.cut) CutControl(out.cutTo);
    if (out.shown && !gathering_) SendMessageW(control_, EM_SCROLLCARET, 0, 0);
}

void TextArea::AddSentFrame(const uint8_t* bytes, size_t count, FrameStamp at, FrameStyle style, bool hex) {
    if (!gathering_) SendMessageW(control_, EM_SETSEL, shown_.size(), shown_.size());
    if (frames_.AddSent(model_, bytes, count, at, style, hex, ControlSink(kFramePieceChars)).shown && !gathering_)
        SendMessageW(control_, EM_SCROLLCARET, 0, 0);
}

void TextArea::AddNoteFrame(const std::string& text, FrameStamp at, FrameStyle style) {
    if (!gathering_) SendMessageW(control_, EM_SETSEL, shown_.size(), shown_.size());
    if (frames_.AddNote(model_, text, at, style, ControlSink(kFramePieceChars)).shown && !gathering_)
        SendMessageW(control_, EM_SCROLLCARET, 0, 0);
}

void TextArea::RenderFrames(FrameStyle style, bool hex) {
    QuietControl quiet(control_);
    ResetControl();
    SetLimit(hex ? kHexLimit : kTextLimit);
    frames_.Render(model_, style, hex, ControlSink(kFramePieceChars));
}

void TextArea::FlattenFrames(bool hex) {
    QuietControl quiet(control_);
    ResetControl();
    frames_.Flatten(model_, hex, ControlSink(kFramePieceChars));
}

void TextArea::ConvertToHex() {
    Sync();
    QuietControl quiet(control_);
    ResetControl();
    SetLimit(kHexLimit);
    model_.ConvertToHex(ControlSink());
}

void TextArea::ConvertToText() {
    Sync();
    QuietControl quiet(control_);
    ResetControl();
    SetLimit(kTextLimit);
    model_.ConvertToText(ControlSink());
}

// ---- hex edit filter

void TextArea::AttachFilter() {
    filter_ = HexEditFilter();
    filter_.SetLimit(kHexLimit);
    filterOn_ = true;
}

void TextArea::DetachFilter() {
    filterOn_ = false;
    RestorePlainCaret();
}

// Block caret: the width of the character before the insertion point ("x"
// at the start), the height of the area's font; none while more than one
// character is selected. Built only while the area has the focus, since the
// caret belongs to the focused window.
void TextArea::RebuildBlockCaret(const HexArea& area) {
    if (GetFocus() != control_) return;
    DestroyCaret();
    std::string character;
    if (!BlockCaretChar(area, AcpShape().lead, &character)) return;
    const SIZE size = MeasureInFont(control_, platform::BytesToWide(character));
    CreateCaret(control_, nullptr, size.cx, size.cy);
    PlaceCaret();
    ShowCaret(control_);
}

// Puts a newly made caret where the area's insertion point is.
void TextArea::PlaceCaret() {
    DWORD start = 0, end = 0;
    SendMessageW(control_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start == end) {
        // The control places its caret itself, also past the last character
        // (where it cannot tell a position).
        SendMessageW(control_, EM_SETSEL, start, start);
    } else {
        const LRESULT pos = SendMessageW(control_, EM_POSFROMCHAR, start, 0);
        if (pos != -1) SetCaretPos(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
    }
}

// Back to the thin caret the area has in text mode.
void TextArea::RestorePlainCaret() {
    if (GetFocus() != control_) return;
    DestroyCaret();
    const SIZE size = MeasureInFont(control_, L"x");
    CreateCaret(control_, nullptr, 1, size.cy);
    PlaceCaret();
    ShowCaret(control_);
}

// Runs one event through the filter over the control's current text and
// selection and applies what it changed; returns true when it is swallowed.
bool TextArea::RunFilter(const HexEvent& event, bool rebuildCaret) {
    const std::wstring wide = dlgkit::GetText(control_);
    const bool ascii = IsAscii(wide);
    DWORD s = 0, e = 0;
    SendMessageW(control_, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    HexArea area;
    area.text = ascii ? std::string(wide.begin(), wide.end()) : platform::WideToBytes(wide);
    area.start = ByteOffset(wide, ascii, std::min(s, e));
    area.end = ByteOffset(wide, ascii, std::max(s, e));
    if (rebuildCaret) RebuildBlockCaret(area);

    const HexArea before = area;
    const bool swallow = filter_.OnEvent(area, event);

    bool selectionChanged = area.start != before.start || area.end != before.end;
    if (area.text != before.text) {
        const std::wstring next = ascii && std::all_of(area.text.begin(), area.text.end(),
                                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; })
                                      ? std::wstring(area.text.begin(), area.text.end())
                                      : platform::BytesToWide(area.text);
        // One replacement covers what differs between the texts.
        size_t head = 0;
        const size_t shorter = std::min(wide.size(), next.size());
        while (head < shorter && wide[head] == next[head]) ++head;
        size_t tail = 0;
        while (tail < shorter - head && wide[wide.size() - 1 - tail] == next[next.size() - 1 - tail]) ++tail;
        const std::wstring insert = next.substr(head, next.size() - tail - head);
        SendMessageW(control_, EM_SETSEL, head, wide.size() - tail);
        SendMessageW(control_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(insert.c_str()));
        selectionChanged = true;
        const bool nextAscii = IsAscii(next);
        SendMessageW(control_, EM_SETSEL, WideOffset(area.text, nextAscii, area.start),
                     WideOffset(area.text, nextAscii, area.end));
    } else if (selectionChanged) {
        SendMessageW(control_, EM_SETSEL, WideOffset(area.text, ascii, area.start),
                     WideOffset(area.text, ascii, area.end));
    }
    return swallow;
}

LRESULT TextArea::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (filterOn_) {
        switch (msg) {
        case WM_KEYDOWN: {
            const HexKey key = MapKey(wParam);
            if (RunFilter(HexEvent::Down(key), true)) return 0;
            if (key == HexKey::Up || key == HexKey::Down || key == HexKey::Home || key == HexKey::End) {
                const LRESULT r = Default(msg, wParam, lParam);
                RunFilter(HexEvent::Moved(), false);
                return r;
            }
            break;
        }
        case WM_KEYUP: RunFilter(HexEvent::Up(MapKey(wParam), TypesHexDigit(wParam)), false); break;
        case WM_CHAR:
            if (RunFilter(HexEvent::Typed(static_cast<unsigned>(wParam)), false)) return 0;
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: RunFilter(HexEvent::Button(true, true), true); break;
        case WM_LBUTTONUP: RunFilter(HexEvent::Button(false, true), true); break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: RunFilter(HexEvent::Button(true, false), true); break;
        case WM_MBUTTONUP: RunFilter(HexEvent::Button(false, false), true); break;
        case WM_PASTE: RunFilter(HexEvent::Pasted(), false); break;
        default: break;
        }
    }
    return Default(msg, wParam, lParam);
}

}  // namespace panes
