// Program entry of linkbench: no command line is read; the program body
// (app_win.h) runs the main window.
#include <windows.h>

#include "linkbench/shell/app_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return RunLinkbench(instance); }
