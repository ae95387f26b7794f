// The program body of linkbench (see app_win.h), as the framework's
// application object.
#include "linkbench/shell/app_win.h"

#include <iterator>

#include "dlgkit/app.h"
#include "linkbench/resources/texts.h"
#include "linkbench/shell/mainwnd_win.h"
#include "platform/ui_text_win.h"

namespace {

class LinkbenchApp : public dlgkit::App {
public:
    bool InitInstance() override {
        // The interface language, once, before any window or worker: Chinese
        // on a Chinese (PRC) system, English on every other.
        platform::ChooseUiLanguage();
        // Kept for the program's life, as its parts are (the class, not
        // App::MainWindow).
        ::MainWindow* window = new ::MainWindow();
        window->Run();
        return false;
    }

    // Every dialog of the program shows its template's texts in the chosen
    // language.
    const platform::DialogTexts* DialogTextsOf(UINT templateId) const override {
        return platform::FindDialogTexts(lbtext::kDialogs, std::size(lbtext::kDialogs), static_cast<int>(templateId));
    }
};

}  // namespace

int RunLinkbench(HINSTANCE instance) {
    LinkbenchApp app;
    return dlgkit::RunApp(instance);
}
