// The working configuration record of the main dialog as raw bytes: 204
// bytes laid out as the module's configuration record; the record codec
// reads and writes fields in it by offset.
#pragma once
#include <array>
#include <cstdint>

using RecordBytes = std::array<uint8_t, 204>;
