// Program entry of linkbench: common controls, the module instance, and the
// main window (dialog 101) run modally.
#include "linkbench/shell/app_win.h"

#include <commctrl.h>

#include "linkbench/resources/resource.h"
#include "linkbench/shell/mainwnd_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&icc);
    g_instance = instance;
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainWindowProc, 0);
    return 0;
}
