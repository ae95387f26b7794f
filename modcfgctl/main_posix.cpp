// Entry of the native modcfgctl.
#include <iostream>
#include <string>
#include <vector>

#include "modcfgctl/system_platform.h"
#include "modcfgctl/tool.h"

// Passes the arguments after the program name to RunTool with the system platform and standard
// streams, and returns its exit code.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    modcfgctl::SystemPlatform platform;
    const int code = modcfgctl::RunTool(args, platform, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
