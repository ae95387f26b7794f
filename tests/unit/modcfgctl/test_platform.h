// The platform layer of the build the unit tests run in: the POSIX layer
// natively, the Win32 layer under Wine. The code-page tests run on both, so
// the two layers are held to the same refusals.
#pragma once

#include "modcfgctl/system_platform.h"

namespace modcfgctl_test {
using TestPlatform = modcfgctl::SystemPlatform;
}
