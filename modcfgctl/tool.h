// The command line of modcfgctl: parses the arguments, runs the command over
// the platform and writes its output.
//
//   modcfgctl [--adapter A.B.C.D] [--codepage N] COMMAND ARGS... [--json]
//
// Exit codes: 0 success; 1 an exchange failed (no answer, port busy, a reply
// refused by the acceptance rules, a verification mismatch, a batch row that
// failed); 2 bad input, in which case nothing was sent.
//
// Platform-free core.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "modcfgctl/platform.h"

namespace modcfgctl {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

// `args` are the UTF-8 arguments after the program name.
int RunTool(const std::vector<std::string>& args, Platform& platform, std::ostream& out, std::ostream& err);

}  // namespace modcfgctl
