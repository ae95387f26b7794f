// Frames of the receive displays, the window side (see frames_win.h): the
// time stamps and the "接收设置" dialog.
#include "linkbench/panes/frames_win.h"

#include <string>

#include "linkbench/panes/pane_win.h"
#include "linkbench/resources/resource.h"
#include "linkbench/resources/texts.h"
#include "platform/ui_text_win.h"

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

// The gap field as typed: anything that is no ASCII digit stays a non-digit.
std::string GapText(HWND dlg, int id) {
    wchar_t buf[32] = {};
    const int n = GetDlgItemTextW(dlg, id, buf, 32);
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(buf[i] < 0x80 ? static_cast<char>(buf[i]) : 'x');
    if (n == 31) out.push_back('x');  // longer than any gap
    return out;
}

}  // namespace

uint64_t FrameTickNow() { return TickMs(); }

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

ReceiveSettingsDialog::ReceiveSettingsDialog(TerminalPane& serial, TerminalPane& net)
    : dlgkit::Dialog(IDD_RECEIVE_SETTINGS), panes_{&serial, &net} {}

BOOL ReceiveSettingsDialog::OnInitDialog() {
    for (int i = 0; i < 2; ++i) {
        const FrameOptions o = panes_[i]->Receive().Frames().Get();
        SetChecked(kGroups[i].time, o.style.time);
        SetChecked(kGroups[i].sent, o.style.marker);
        SetItemText(kGroups[i].gap, std::to_wstring(o.gap));
    }
    return TRUE;
}

// 确定: a gap that is no whole number from 0 to 60000 is refused with the
// field selected, the dialog staying open; else both panes take the
// settings.
void ReceiveSettingsDialog::OnOK() {
    FrameOptions options[2];
    for (int i = 0; i < 2; ++i) {
        if (!ParseFrameGap(GapText(hwnd(), kGroups[i].gap), &options[i].gap)) {
            ::MessageBoxW(hwnd(), platform::UiWide(lbtext::kGapRefused).c_str(),
                          platform::UiWide(lbtext::kNoticeCaption).c_str(), MB_OK | MB_ICONEXCLAMATION);
            HWND edit = Item(kGroups[i].gap);
            SendMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            return;
        }
        options[i].style.time = IsChecked(kGroups[i].time);
        options[i].style.marker = IsChecked(kGroups[i].sent);
    }
    for (int i = 0; i < 2; ++i) panes_[i]->Receive().ApplyFrameSettings(options[i]);
    EndDialog(IDOK);
}

}  // namespace panes
