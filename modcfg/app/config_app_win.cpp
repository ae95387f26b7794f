// ConfigApp: start and end of the program.
#include "modcfg/app/config_app_win.h"

#include <winsock2.h>
#include <windows.h>

#include <memory>

#include "modcfg/record/config_texts.h"
#include "modcfg/ui/main_dialog_win.h"
#include "platform/ui_text_win.h"

bool ConfigApp::InitInstance() {
    Enable3dControls();
    // The three InitInstance lines are expected output on the debugger channel.
    OutputDebugStringA("InitInstance.\n");
    auto dialog = std::make_unique<ConfigMainDialog>();
    OutputDebugStringA("InitInstance2.\n");

    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        // The language is not chosen yet: this message is always Chinese.
        MessageBox(L"SOCKET库初始化失败", MB_OK);
        return false;
    }

    OutputDebugStringA("InitInstance3.\n");
    SetMainWindow(dialog.get());
    dialog->DoModal(nullptr);
    SetMainWindow(nullptr);
    // The dialog is destroyed here; the program ends without a message loop.
    return false;
}

int ConfigApp::ExitInstance() {
    WSACleanup();
    return dlgkit::App::ExitInstance();
}

std::wstring ConfigApp::NumberPrompt() const { return platform::UiWide(modcfg::ConfigTexts::kNumberPrompt); }
