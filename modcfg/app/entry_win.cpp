// Program entry of modcfg: the one ConfigApp runs the program.
#include <windows.h>

#include "modcfg/app/config_app_win.h"

namespace {
ConfigApp g_app;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return dlgkit::RunApp(instance); }
