// Ping tool (stand-in dialog 121 that ends with 2 until the tool lands).
#include "linkbench/resources/resource.h"
#include "linkbench/shell/app_win.h"

namespace {
INT_PTR CALLBACK StandInProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND && (LOWORD(wParam) == 2 || LOWORD(wParam) == IDC_PING_EXIT)) EndDialog(wnd, 2);
    return FALSE;
}
}  // namespace

INT_PTR RunPingDialog(HWND owner, uint32_t) {
    return DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_PING), owner, StandInProc, 0);
}
