// Frames of the receive displays, the window side (see frames_win.h): the
// time stamps and the "接收设置" dialog.
#include "linkbench/panes/frames_win.h"

#include <string>

#include "linkbench/panes/pane_win.h"
#include "linkbench/resources/resource.h"
#include "platform/trace_win.h"

namespace panes {

namespace {

// ---- time

using PreciseTimeFn = VOID(WINAPI*)(LPFILETIME);

// The system's precise clock where it has one (Windows 8 and later), else
// the plain one.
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

struct GroupIds {
    int time, gap, sent;
};
const GroupIds kGroups[2] = {{IDC_RS_S_TIME, IDC_RS_S_GAP, IDC_RS_S_SENT},
                             {IDC_RS_N_TIME, IDC_RS_N_GAP, IDC_RS_N_SENT}};

// The panes the dialog sets, in the order of its groups.
struct DialogPanes {
    TerminalPane* pane[2];
};

// The gap field as typed: anything that is no ASCII digit stays a non-digit.
std::string GapText(HWND dlg, int id) {
    wchar_t buf[32] = {};
    const int n = GetDlgItemTextW(dlg, id, buf, 32);
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(buf[i] < 0x80 ? static_cast<char>(buf[i]) : 'x');
    if (n == 31) out.push_back('x');  // longer than any gap
    return out;
}

bool BoxChecked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

void Fill(HWND dlg, const DialogPanes& panes) {
    for (int i = 0; i < 2; ++i) {
        const FrameOptions o = panes.pane[i]->Receive().Frames().Get();
        CheckDlgButton(dlg, kGroups[i].time, o.style.time ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dlg, kGroups[i].sent, o.style.marker ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemTextW(dlg, kGroups[i].gap, std::to_wstring(o.gap).c_str());
    }
}

// 确定: a gap that is no whole number from 0 to 60000 is refused with the
// field selected, the dialog staying open; else both panes take the
// settings.
bool Accept(HWND dlg, const DialogPanes& panes) {
    FrameOptions options[2];
    for (int i = 0; i < 2; ++i) {
        if (!ParseFrameGap(GapText(dlg, kGroups[i].gap), &options[i].gap)) {
            MessageBoxW(dlg, L"分帧间隔应为0到60000之间的整数", L"提示", MB_OK | MB_ICONEXCLAMATION);
            HWND edit = GetDlgItem(dlg, kGroups[i].gap);
            SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            return false;
        }
        options[i].style.time = BoxChecked(dlg, kGroups[i].time);
        options[i].style.marker = BoxChecked(dlg, kGroups[i].sent);
    }
    for (int i = 0; i < 2; ++i) panes.pane[i]->Receive().ApplyFrameSettings(options[i]);
    return true;
}

INT_PTR CALLBACK SettingsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        if (msg == WM_INITDIALOG) {
            SetWindowLongPtrW(dlg, DWLP_USER, lParam);
            Fill(dlg, *reinterpret_cast<const DialogPanes*>(lParam));
            return TRUE;
        }
        if (msg != WM_COMMAND) return FALSE;
        const auto* panes = reinterpret_cast<const DialogPanes*>(GetWindowLongPtrW(dlg, DWLP_USER));
        const int id = LOWORD(wParam);
        if (id == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        if (id == IDOK && panes) {
            if (Accept(dlg, *panes)) EndDialog(dlg, IDOK);
            return TRUE;
        }
    } catch (...) {
        // Nothing may cross into the system's dialog code.
        platform::TraceCaught("receive settings dialog");
    }
    return FALSE;
}

}  // namespace

FrameStamp FrameStampNow() {
    FrameStamp at;
    at.tick = TickMs();
    FILETIME utc{}, local{};
    if (PreciseTimeFn precise = PreciseTime())
        precise(&utc);
    else
        GetSystemTimeAsFileTime(&utc);
    SYSTEMTIME t{};
    if (FileTimeToLocalFileTime(&utc, &local) && FileTimeToSystemTime(&local, &t))
        at.msOfDay = ((t.wHour * 60u + t.wMinute) * 60u + t.wSecond) * 1000u + t.wMilliseconds;
    return at;
}

void RunReceiveSettings(HINSTANCE instance, HWND owner, TerminalPane& serial, TerminalPane& net) {
    DialogPanes panes{{&serial, &net}};
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_RECEIVE_SETTINGS), owner, SettingsProc,
                    reinterpret_cast<LPARAM>(&panes));
}

}  // namespace panes
