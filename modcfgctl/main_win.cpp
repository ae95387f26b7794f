// Entry of the Windows modcfgctl (a console program): the wide command line
// as UTF-8 for the core, UTF-8 output on the console.
#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include "modcfgctl/system_platform.h"
#include "platform/codepage_win.h"
#include "modcfgctl/tool.h"

int wmain(int argc, wchar_t** argv) {
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(platform::WideToBytes(argv[i], CP_UTF8));
    modcfgctl::SystemPlatform platform;
    std::string why;
    if (!platform.Started(&why)) {
        std::cerr << "modcfgctl: " << why << "\n";
        return modcfgctl::kExitFailed;
    }
    const int code = modcfgctl::RunTool(args, platform, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
