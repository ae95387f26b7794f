// Application object, application title and the framework's message boxes.
#include "dlgkit/app.h"

#include <commctrl.h>

#include <vector>

#include "dlgkit/dialog.h"
#include "platform/trace_win.h"

namespace dlgkit {
namespace {

// Keeps one process-wide pointer to the App constructed last and drives that object through its
// life: RunApp initialises the common controls, starts it, calls InitInstance and returns
// ExitInstance's result. Start derives the title from the module's file name, and message boxes
// fetch it through AppTitle as their caption. An App must exist before RunApp, which otherwise
// returns 1.
App* g_app = nullptr;
HINSTANCE g_resources = nullptr;

// The program file's name without folder and extension.
std::wstring TitleFromModule(HINSTANCE instance) {
    std::vector<wchar_t> path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(instance, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return L"";
        // A truncated path fills the buffer and returns its full size, so only a smaller count
        // proves the path complete; otherwise the buffer doubles and the call repeats.
        if (n < path.size()) break;
        path.resize(path.size() * 2);
    }
    std::wstring name(path.data());
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of(L'.');
    // Only the last extension goes, so "my.tool.exe" gives "my.tool"; a name whose only dot comes
    // first stays whole.
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

App::App() { g_app = this; }

App::~App() {
    // Destroying an older App must not unregister a newer one.
    if (g_app == this) g_app = nullptr;
}

App* App::Current() { return g_app; }

void App::Start(HINSTANCE instance) {
    instance_ = instance;
    title_ = TitleFromModule(instance);
    // A resource module set before the start is kept.
    if (!g_resources) g_resources = instance;
}

std::wstring App::NumberPrompt() const { return L"Please enter a positive integer."; }

int App::MessageBox(const std::wstring& text, UINT type) const {
    HWND owner = nullptr;
    if (mainWindow_ && mainWindow_->hwnd()) owner = GetLastActivePopup(mainWindow_->hwnd());
    return AppMessageBox(owner, text, type);
}

std::wstring AppTitle() {
    if (g_app && !g_app->Title().empty()) return g_app->Title();
    return TitleFromModule(nullptr);
}

int AppMessageBox(HWND owner, const std::wstring& text, UINT type) {
    return MessageBoxW(owner, text.c_str(), AppTitle().c_str(), type);
}

HINSTANCE ResourceInstance() { return g_resources ? g_resources : GetModuleHandleW(nullptr); }

void SetResourceInstance(HINSTANCE instance) { g_resources = instance; }

int RunApp(HINSTANCE instance) {
    App* app = g_app;
    if (!app) return 1;
    try {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
        InitCommonControlsEx(&icc);
        app->Start(instance);
        app->InitInstance();
        return app->ExitInstance();
    } catch (...) {
        platform::TraceCaught("application object");
        return 1;
    }
}

}  // namespace dlgkit
