// Shared glue of the terminal panes: pane records, file slots, code-page
// conversion and the call into the window's thread (see panes_win.h).
#include "linkbench/panes/panes_win.h"
// after windows.h (through panes_win.h)
#include <commdlg.h>

#include "linkbench/resources/resource.h"

namespace panes {

namespace {

// Program-wide records. They are never destroyed: a detached worker may still
// run while the program ends.
struct Globals {
    FileSlot save[2];
    FileSlot send[2];
    PaneState pane[2];
    TextArea* areas[4] = {};
    HWND uiCaller = nullptr;
    DWORD uiThread = 0;
    CodePageShape shape;
    UINT maxCharBytes = 1;
    ReceiveBoxes boxes[2];
    std::atomic<bool> countersAsked[2];
    uint32_t countersShown[2][2] = {{0, 0}, {0, 0}};  // window's thread: sent, received as last shown
};
Globals& G() {
    static Globals* g = new Globals;
    return *g;
}

int Index(PaneId p) { return p == PaneId::Serial ? 0 : 1; }

const PaneIds kIds[2] = {
    {IDC_S_RX_AREA, IDC_S_RX_HEX, IDC_S_RX_STOP, IDC_S_RX_SAVE, IDC_S_RX_CLEAR, IDC_S_TX_AREA, IDC_S_TX_HEX,
     IDC_S_TX_FILE, IDC_S_TX_NEWLINE, IDC_S_TX_LOOP, IDC_S_INTERVAL, IDC_S_TX_CLEAR, IDC_S_SEND, IDC_S_SENT,
     IDC_S_RECV},
    {IDC_N_RX_AREA, IDC_N_RX_HEX, IDC_N_RX_STOP, IDC_N_RX_SAVE, IDC_N_RX_CLEAR, IDC_N_TX_AREA, IDC_N_TX_HEX,
     IDC_N_TX_FILE, IDC_N_TX_NEWLINE, IDC_N_TX_LOOP, IDC_N_INTERVAL, IDC_N_TX_CLEAR, IDC_N_SEND, IDC_N_SENT,
     IDC_N_RECV},
};

const UINT kRunCall = WM_APP + 1;
const UINT kShowCounters = WM_APP + 2;  // wParam: pane index
const UINT kSaveWriteFailed = WM_APP + 3;  // wParam: pane index
// Counters shown from a stream (saving, display stopped, sending) are
// written at most once per this many milliseconds: under Wine every update
// of a control costs the window's thread, and the wineserver all threads
// share, as much as several reads, so one per chunk slowed receiving by a
// quarter. The last value of a stream shows at most this late.
const UINT kCounterGapMs = 50;
const UINT_PTR kCounterTimer = 1;  // + pane index
const wchar_t kMirrorProp[] = L"LinkbenchBoxMirror";
const wchar_t kMirrorProcProp[] = L"LinkbenchBoxProc";

void ShowCountersNow(int pane) {
    Globals& g = G();
    g.countersAsked[pane].store(false);  // before reading, so no later change is missed
    const PaneIds& ids = kIds[pane];
    const uint32_t sent = g.pane[pane].sent.load(), received = g.pane[pane].received.load();
    if (sent != g.countersShown[pane][0]) {
        g.countersShown[pane][0] = sent;
        SetDlgItemTextW(MainWindow(), ids.sentCounter, std::to_wstring(sent).c_str());
    }
    if (received != g.countersShown[pane][1]) {
        g.countersShown[pane][1] = received;
        SetDlgItemTextW(MainWindow(), ids.recvCounter, std::to_wstring(received).c_str());
    }
}

bool CountersChanged(int pane) {
    Globals& g = G();
    return g.pane[pane].sent.load() != g.countersShown[pane][0] ||
           g.pane[pane].received.load() != g.countersShown[pane][1];
}

// Shows the counters and takes no request for the next kCounterGapMs: the
// timer then shows what changed meanwhile.
void ShowCountersPaced(int pane) {
    Globals& g = G();
    ShowCountersNow(pane);
    g.countersAsked[pane].store(true);
    SetTimer(g.uiCaller, kCounterTimer + static_cast<UINT_PTR>(pane), kCounterGapMs, nullptr);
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
    }
    return r;
}

void Mirror(HWND wnd, int id, std::atomic<bool>* mirror) {
    HWND box = GetDlgItem(wnd, id);
    if (!box || GetPropW(box, kMirrorProp)) return;
    mirror->store(SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED);
    SetPropW(box, kMirrorProp, mirror);
    SetPropW(box, kMirrorProcProp,
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MirroredBoxProc))));
}

LRESULT CALLBACK UiCallerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kRunCall) {
        try {
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
        } catch (...) {
            // A failed call must not cross into the system's message code.
        }
        return 0;
    }
    if (msg == kShowCounters) {
        try {
            ShowCountersPaced(wParam == 0 ? 0 : 1);
        } catch (...) {
        }
        return 0;
    }
    if (msg == WM_TIMER && (wParam == kCounterTimer || wParam == kCounterTimer + 1)) {
        try {
            const int pane = static_cast<int>(wParam - kCounterTimer);
            KillTimer(wnd, wParam);
            // Requests are taken again before the values are read: a change
            // made after the read posts a request of its own.
            G().countersAsked[pane].store(false);
            if (CountersChanged(pane)) ShowCountersPaced(pane);
        } catch (...) {
        }
        return 0;
    }
    if (msg == kSaveWriteFailed) {
        try {
            ShowSaveWriteFailed(wParam == 0 ? PaneId::Serial : PaneId::Net);
        } catch (...) {
        }
        return 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

int AreaSlot(int areaId) {
    switch (areaId) {
    case IDC_S_RX_AREA: return 0;
    case IDC_N_RX_AREA: return 1;
    case IDC_S_TX_AREA: return 2;
    case IDC_N_TX_AREA: return 3;
    default: return -1;
    }
}

}  // namespace

// ---- code page

std::wstring AcpToWide(const char* bytes, size_t length) {
    if (length == 0) return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(length), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(length), &out[0], n);
    return out;
}

std::string WideToAcp(const wchar_t* text, size_t length) {
    if (length == 0) return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &out[0], n, nullptr, nullptr);
    return out;
}

const CodePageShape& AcpShape() {
    Globals& g = G();
    static bool measured = [&g] {
        CPINFO info{};
        if (GetACP() == CP_UTF8) {
            g.shape.utf8 = true;
            g.maxCharBytes = 4;
        } else if (GetCPInfo(CP_ACP, &info)) {
            g.maxCharBytes = info.MaxCharSize;
            for (int b = 0; b < 256; ++b) g.shape.leadByte[b] = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(b)) != 0;
        }
        return true;
    }();
    (void)measured;
    return g.shape;
}

bool IsAcpLeadByte(unsigned char b) { return AcpShape().leadByte[b]; }

size_t AcpBytesPerUnit() {
    AcpShape();
    return G().shape.utf8 ? 3 : G().maxCharBytes;
}

// ---- the window's thread

void CreateUiCaller() {
    Globals& g = G();
    if (g.uiCaller) return;
    AcpShape();
    WNDCLASSW wc{};
    wc.lpfnWndProc = UiCallerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LinkbenchPaneCalls";
    RegisterClassW(&wc);
    g.uiCaller = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    g.uiThread = GetCurrentThreadId();
}

void RunOnUi(const std::function<void()>& fn) {
    Globals& g = G();
    if (!g.uiCaller || GetCurrentThreadId() == g.uiThread) {
        fn();
        return;
    }
    SendMessageW(g.uiCaller, kRunCall, 0, reinterpret_cast<LPARAM>(&fn));
}

// ---- records

void CloseFileSlot(FileSlot* slot) {
    std::lock_guard<std::mutex> hold(slot->lock);
    if (slot->file != INVALID_HANDLE_VALUE) CloseHandle(slot->file);
    slot->file = INVALID_HANDLE_VALUE;
}

void FillFileSlot(FileSlot* slot, HANDLE file) {
    std::lock_guard<std::mutex> hold(slot->lock);
    if (slot->file != INVALID_HANDLE_VALUE) CloseHandle(slot->file);
    slot->file = file;
}

TextArea* AreaById(int areaId) {
    const int slot = AreaSlot(areaId);
    return slot < 0 ? nullptr : G().areas[slot];
}

void RegisterArea(int areaId, TextArea* area) {
    const int slot = AreaSlot(areaId);
    if (slot >= 0) G().areas[slot] = area;
}

const PaneIds& Ids(PaneId pane) { return kIds[Index(pane)]; }
PaneState& Pane(PaneId pane) { return G().pane[Index(pane)]; }

ReceiveBoxes& Boxes(PaneId pane) { return G().boxes[Index(pane)]; }

void MirrorReceiveBoxes(HWND wnd, PaneId pane) {
    ReceiveBoxes& b = Boxes(pane);
    const PaneIds& ids = Ids(pane);
    Mirror(wnd, ids.rxHex, &b.hex);
    Mirror(wnd, ids.rxStop, &b.stop);
    Mirror(wnd, ids.rxSave, &b.save);
}

void ShowCountersSoon(PaneId pane) {
    Globals& g = G();
    const int i = Index(pane);
    if (g.countersAsked[i].exchange(true)) return;  // one request is already waiting
    if (!g.uiCaller || !PostMessageW(g.uiCaller, kShowCounters, static_cast<WPARAM>(i), 0)) g.countersAsked[i].store(false);
}

void ShowCountersNow(PaneId pane) { ShowCountersNow(Index(pane)); }

void PostSaveWriteFailed(PaneId pane) {
    PostMessageW(G().uiCaller, kSaveWriteFailed, static_cast<WPARAM>(Index(pane)), 0);
}

bool Checked(int id) { return IsDlgButtonChecked(MainWindow(), id) == BST_CHECKED; }
void Enable(int id, bool on) { EnableWindow(GetDlgItem(MainWindow(), id), on ? TRUE : FALSE); }
void SetText(int id, const wchar_t* text) { SetDlgItemTextW(MainWindow(), id, text); }
void ShowCounter(int id, uint32_t value) {
    for (int i = 0; i < 2; ++i) {
        if (id == kIds[i].sentCounter) G().countersShown[i][0] = value;
        if (id == kIds[i].recvCounter) G().countersShown[i][1] = value;
    }
    SetDlgItemTextW(MainWindow(), id, std::to_wstring(value).c_str());
}

long ReadInterval(int id) {
    wchar_t buf[8] = {};  // seven characters and the terminator
    GetDlgItemTextW(MainWindow(), id, buf, 8);
    return wcstol(buf, nullptr, 10);
}

bool AskFileName(bool save, wchar_t (&name)[MAX_PATH]) {
    name[0] = L'\0';
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = MainWindow();
    ofn.lpstrFilter = L"Text Files(*.txt)\0*.txt\0All Files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    return (save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn)) != FALSE;
}

}  // namespace panes

FileSlot* SaveFileSlot(PaneId pane) { return &panes::G().save[panes::Index(pane)]; }
FileSlot* SendFileSlot(PaneId pane) { return &panes::G().send[panes::Index(pane)]; }
