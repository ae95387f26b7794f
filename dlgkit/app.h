// The application object of the dialog framework: owns the module instance,
// knows the application title (the program file's name without its
// extension) and shows every framework message box with that title as its
// caption. A program derives one class from App, creates one instance and
// calls RunApp from its wWinMain.
#pragma once
#include <windows.h>

#include <string>

namespace platform {
struct DialogTexts;
}

namespace dlgkit {

class Dialog;

class App {
public:
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Called once at start. The framework runs no message loop of its own:
    // a dialog program runs its modal dialog inside InitInstance and returns
    // false, and the program ends after ExitInstance.
    virtual bool InitInstance() = 0;
    // Called at the end, also when InitInstance returned false; its result
    // is the program's exit code.
    virtual int ExitInstance() { return 0; }

    // The framework's number prompt of the data exchange, shown when a number
    // field holds something else. Programs with more than one language
    // override it.
    virtual std::wstring NumberPrompt() const;

    // The texts of dialog template `templateId` in both languages, or null.
    // A dialog made from a template that has them shows their English halves
    // in English (platform::ApplyDialogTexts) before its own initialisation
    // runs. Programs that keep such a table override it.
    virtual const platform::DialogTexts* DialogTextsOf(UINT /*templateId*/) const { return nullptr; }

    // Three-dimensional control look: the common controls draw it already,
    // so there is nothing to switch on; kept so that start-up reads as the
    // program describes it.
    void Enable3dControls() {}

    HINSTANCE Instance() const { return instance_; }
    const std::wstring& Title() const { return title_; }

    // The main window: the owner of message boxes shown through the App.
    void SetMainWindow(Dialog* dialog) { mainWindow_ = dialog; }
    Dialog* MainWindow() const { return mainWindow_; }

    // Message box captioned with the application title, owned by the main
    // window's active popup when a main window exists.
    int MessageBox(const std::wstring& text, UINT type = MB_OK) const;

    static App* Current();

private:
    friend int RunApp(HINSTANCE instance);
    void Start(HINSTANCE instance);

    HINSTANCE instance_ = nullptr;
    std::wstring title_;
    Dialog* mainWindow_ = nullptr;
};

// Program body: initialises the common controls, then InitInstance and
// ExitInstance of the one App. Never lets an exception out.
int RunApp(HINSTANCE instance);

// The framework's message box: caption = application title (the program
// file's name without extension when no App runs, e.g. in tests).
int AppMessageBox(HWND owner, const std::wstring& text, UINT type = MB_OK);

// The application title of the running program.
std::wstring AppTitle();

// Module whose resources (dialog templates, icons, strings) the framework
// loads: the program itself unless set otherwise (tests load the program's
// resources from its file).
HINSTANCE ResourceInstance();
void SetResourceInstance(HINSTANCE instance);

}  // namespace dlgkit
