// ConfigApp: the application object of modcfg. Starts the sockets library,
// runs the main dialog modally and releases the library at the end.
#pragma once
#include <string>

#include "dlgkit/app.h"

class ConfigApp : public dlgkit::App {
public:
    bool InitInstance() override;
    int ExitInstance() override;
    // The data exchange's number prompt in the interface language.
    std::wstring NumberPrompt() const override;
};
