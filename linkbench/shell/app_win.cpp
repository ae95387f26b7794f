// The program body of linkbench (see app_win.h), as the framework's
// application object.
#include "linkbench/shell/app_win.h"

#include "dlgkit/app.h"
#include "linkbench/shell/mainwnd_win.h"

namespace {

class LinkbenchApp : public dlgkit::App {
public:
    bool InitInstance() override {
        // Kept for the program's life, as its parts are (the class, not
        // App::MainWindow).
        ::MainWindow* window = new ::MainWindow();
        window->Run();
        return false;
    }
};

}  // namespace

int RunLinkbench(HINSTANCE instance) {
    LinkbenchApp app;
    return dlgkit::RunApp(instance);
}
