// Shared glue of the terminal panes: pane records, file slots, code-page
// conversion and the call into the window's thread (see panes_win.h).
#include "linkbench/panes/panes_win.h"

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

LRESULT CALLBACK UiCallerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kRunCall) {
        try {
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
        } catch (...) {
            // A failed call must not cross into the system's message code.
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

bool Checked(int id) { return IsDlgButtonChecked(MainWindow(), id) == BST_CHECKED; }
void Enable(int id, bool on) { EnableWindow(GetDlgItem(MainWindow(), id), on ? TRUE : FALSE); }
void SetText(int id, const wchar_t* text) { SetDlgItemTextW(MainWindow(), id, text); }
void ShowCounter(int id, uint32_t value) { SetDlgItemTextW(MainWindow(), id, std::to_wstring(value).c_str()); }

long ReadInterval(int id) {
    wchar_t buf[8] = {};  // seven characters and the terminator
    GetDlgItemTextW(MainWindow(), id, buf, 8);
    return wcstol(buf, nullptr, 10);
}

}  // namespace panes

FileSlot* SaveFileSlot(PaneId pane) { return &panes::G().save[panes::Index(pane)]; }
FileSlot* SendFileSlot(PaneId pane) { return &panes::G().send[panes::Index(pane)]; }
