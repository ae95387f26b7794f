// A test program of the GUI driver: controls whose texts change while the
// driver reads them, as a window's thread may change a text between two
// messages of one read. tests/e2e/test_driver_protocol.py reads them through
// the driver and checks that every text read is one the control really had.
//
// IDC_ON_LENGTH changes its text each time it answers WM_GETTEXTLENGTH, right
// after taking the length: the change falls between the driver's length and
// text messages every time. IDC_IN_LOOP is an edit control whose text a thread
// of the program sets again and again once the window gets WM_APP_CHURN; the
// window's thread handles those changes between the driver's messages.
#include <windows.h>

#include <atomic>
#include <string>

namespace {

const int IDC_ON_LENGTH = 101;
const int IDC_IN_LOOP = 102;
const UINT WM_APP_CHURN = WM_APP + 1;

// The texts each control goes through in turn: lengths far apart, so that a
// text cut to another's length is none of them.
const std::wstring& TextNumber(size_t n) {
    static const std::wstring texts[] = {
        L"连接中",
        L"客户端IP:10.77.0.2,端口:50000",
        std::wstring(L"长") + std::wstring(200, L'x'),
    };
    return texts[n % 3];
}

std::atomic<bool> g_stop{false};
HANDLE g_churn = nullptr;

DWORD WINAPI Churn(void* edit) {
    for (size_t n = 1; !g_stop; ++n) SetWindowTextW(static_cast<HWND>(edit), TextNumber(n).c_str());
    return 0;
}

LRESULT CALLBACK OnLengthProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    static size_t next = 1;
    if (msg == WM_GETTEXTLENGTH) {
        const LRESULT length = DefWindowProcW(w, msg, wp, lp);
        DefWindowProcW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TextNumber(next++).c_str()));
        return length;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

LRESULT CALLBACK MainProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_APP_CHURN:
        if (!g_churn) g_churn = CreateThread(nullptr, 0, Churn, GetDlgItem(w, IDC_IN_LOOP), 0, nullptr);
        return 0;
    case WM_DESTROY:
        g_stop = true;
        if (g_churn) {
            // The thread may wait in a message sent to this thread: serve
            // those until it has ended.
            while (MsgWaitForMultipleObjects(1, &g_churn, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
                MSG m;
                PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            }
            CloseHandle(g_churn);
        }
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(w, msg, wp, lp);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW on{};
    on.lpfnWndProc = OnLengthProc;
    on.hInstance = instance;
    on.lpszClassName = L"TextOnLength";
    RegisterClassW(&on);
    WNDCLASSW main{};
    main.lpfnWndProc = MainProc;
    main.hInstance = instance;
    main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    main.lpszClassName = L"DriverTextChanges";
    RegisterClassW(&main);
    HWND w = CreateWindowExW(0, L"DriverTextChanges", L"driver text changes", WS_OVERLAPPEDWINDOW, 0, 0, 500, 200,
                             nullptr, nullptr, instance, nullptr);
    CreateWindowExW(0, L"TextOnLength", TextNumber(0).c_str(), WS_CHILD | WS_VISIBLE, 10, 10, 460, 24, w,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_ON_LENGTH)), instance, nullptr);
    CreateWindowExW(0, L"EDIT", TextNumber(0).c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 50, 460,
                    24, w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_IN_LOOP)), instance, nullptr);
    ShowWindow(w, SW_SHOW);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
