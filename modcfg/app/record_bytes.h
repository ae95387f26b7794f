// The working configuration record of the main dialog: the 204-byte
// DeviceConfig, read and written by offset through its accessors.
#pragma once
#include "modcfg/config/device_config.h"

using RecordBytes = modcfg::DeviceConfig;
