// Program entry of linkbench: common controls, then the main window (dialog
// IDD_MAIN) run modally.
#include <windows.h>
#include <commctrl.h>

#include "linkbench/shell/mainwnd_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&icc);
    // Kept for the program's life, as its parts are.
    MainWindow* window = new MainWindow(instance);
    window->Run();
    return 0;
}
