// Frames of the receive displays, the window side: each pane's frame
// settings and the "接收设置" dialog that changes them, the time stamps taken
// by the workers, what a change of settings does to a display, and sent
// passes shown as frames.
//
// The settings live in memory only: they start at their defaults with the
// program and are forgotten when it ends.
#include <atomic>

#include "linkbench/panes/panes_win.h"
#include "linkbench/resources/resource.h"

namespace panes {

namespace {

// One pane's settings: written on the window's thread by the dialog, read
// by the workers.
struct FrameSettings {
    std::atomic<bool> time{false};
    std::atomic<bool> sent{false};
    std::atomic<uint32_t> gap{kFrameGapDefault};
};
FrameSettings& Settings(PaneId pane) {
    static FrameSettings* settings = new FrameSettings[2];  // never destroyed: workers may outlive the window
    return settings[pane == PaneId::Serial ? 0 : 1];
}

struct GroupIds {
    int time, gap, sent;
};
const GroupIds kGroups[2] = {{IDC_RS_S_TIME, IDC_RS_S_GAP, IDC_RS_S_SENT}, {IDC_RS_N_TIME, IDC_RS_N_GAP, IDC_RS_N_SENT}};
const PaneId kPanes[2] = {PaneId::Serial, PaneId::Net};

// ---- time

using PreciseTimeFn = VOID(WINAPI*)(LPFILETIME);

PreciseTimeFn PreciseTime() {
    static const PreciseTimeFn fn = reinterpret_cast<PreciseTimeFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    return fn;
}

uint64_t TickMs() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? f.QuadPart : 1;
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart / frequency * 1000 + now.QuadPart % frequency * 1000 / frequency);
}

// ---- the dialog

bool BoxChecked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

std::string GapText(HWND dlg, int id) {
    wchar_t buf[32] = {};
    const int n = GetDlgItemTextW(dlg, id, buf, 32);
    // Anything that is not plain ASCII is no number; keep it as a non-digit.
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(buf[i] < 0x80 ? static_cast<char>(buf[i]) : 'x');
    if (n == 31) out.push_back('x');  // longer than any gap
    return out;
}

// What a pane's display does when its settings change (window's thread).
void ApplyToDisplay(PaneId pane, FrameStyle before, FrameStyle after) {
    if (before.time == after.time && before.marker == after.marker) return;
    const PaneIds& ids = Ids(pane);
    TextArea* a = AreaById(ids.rxArea);
    if (!a) return;
    {
        // A hex save file gets no more frame lines after frames are off.
        FileSlot* slot = SaveFileSlot(pane);
        std::lock_guard<std::mutex> hold(slot->lock);
        if (!after.On()) FinishSavedFrames(pane, slot);
    }
    std::lock_guard<std::mutex> hold(a->Lock());
    // While saving, the display holds the file's path and no frames.
    const bool saving = Checked(ids.rxSave);
    const bool hex = Checked(ids.rxHex);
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
    if (after.On()) a->RenderFrames(after, hex); else a->FlattenFrames(hex);
}

void Apply(HWND dlg) {
    for (int i = 0; i < 2; ++i) {
        FrameSettings& s = Settings(kPanes[i]);
        const FrameStyle before{s.time.load(), s.sent.load()};
        uint32_t gap = s.gap.load();
        ParseFrameGap(GapText(dlg, kGroups[i].gap), &gap);
        const FrameStyle after{BoxChecked(dlg, kGroups[i].time), BoxChecked(dlg, kGroups[i].sent)};
        s.gap.store(gap);
        s.time.store(after.time);
        s.sent.store(after.marker);
        ApplyToDisplay(kPanes[i], before, after);
    }
}

INT_PTR CALLBACK SettingsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    try {
        if (msg == WM_INITDIALOG) {
            for (int i = 0; i < 2; ++i) {
                const FrameSettings& s = Settings(kPanes[i]);
                CheckDlgButton(dlg, kGroups[i].time, s.time ? BST_CHECKED : BST_UNCHECKED);
                CheckDlgButton(dlg, kGroups[i].sent, s.sent ? BST_CHECKED : BST_UNCHECKED);
                SetDlgItemTextW(dlg, kGroups[i].gap, std::to_wstring(s.gap.load()).c_str());
            }
            return TRUE;
        }
        if (msg != WM_COMMAND) return FALSE;
        const int id = LOWORD(wParam);
        if (id == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        if (id != IDOK) return FALSE;
        for (const GroupIds& g : kGroups) {
            uint32_t gap = 0;
            if (ParseFrameGap(GapText(dlg, g.gap), &gap)) continue;
            MessageBoxW(dlg, L"分帧间隔应为0到60000之间的整数", L"提示", MB_OK | MB_ICONEXCLAMATION);
            HWND edit = GetDlgItem(dlg, g.gap);
            SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            return TRUE;
        }
        Apply(dlg);
        EndDialog(dlg, IDOK);
        return TRUE;
    } catch (...) {
        // Nothing may cross into the system's dialog code.
    }
    return FALSE;
}

}  // namespace

FrameOptions FrameOptionsOf(PaneId pane) {
    const FrameSettings& s = Settings(pane);
    FrameOptions o;
    o.style.time = s.time.load();
    o.style.marker = s.sent.load();
    o.gap = s.gap.load();
    return o;
}

FrameStamp FrameStampNow() {
    FrameStamp at;
    at.tick = TickMs();
    FILETIME utc{}, local{};
    if (PreciseTimeFn precise = PreciseTime()) precise(&utc); else GetSystemTimeAsFileTime(&utc);
    SYSTEMTIME t{};
    if (FileTimeToLocalFileTime(&utc, &local) && FileTimeToSystemTime(&local, &t))
        at.msOfDay = ((t.wHour * 60u + t.wMinute) * 60u + t.wSecond) * 1000u + t.wMilliseconds;
    return at;
}

void ShowSentFrame(PaneId pane, const std::string& bytes, FrameStamp at) {
    const FrameOptions options = FrameOptionsOf(pane);
    if (!options.style.marker || bytes.empty()) return;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Decided on the window's thread as a received chunk is: saving takes
    // the frame (as hex only), a stopped display drops it, else it is shown.
    bool save = false;
    RunOnUi([&] {
        const PaneIds& ids = Ids(pane);
        if (Checked(ids.rxSave)) {
            save = true;
            return;
        }
        if (Checked(ids.rxStop)) return;
        if (TextArea* a = AreaById(ids.rxArea)) {
            std::lock_guard<std::mutex> hold(a->Lock());
            a->AddSentFrame(data, bytes.size(), at, options.style, Checked(ids.rxHex));
        }
    });
    if (save) SaveSentFrame(pane, data, bytes.size(), at, options);
}

}  // namespace panes

void RunReceiveSettings(HWND owner) {
    DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_RECEIVE_SETTINGS), owner, panes::SettingsProc, 0);
}
