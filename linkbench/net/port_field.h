// Reading the port fields of the network pane: the text of at most 7
// characters converted the way atoi converts (leading blanks and one sign
// accepted, conversion stops at the first non-digit, no digits gives 0),
// and the range a port must lie in.
#pragma once
#include <cstddef>

// Characters of a port field that are read.
constexpr size_t kPortFieldChars = 7;

// The atoi value of the first kPortFieldChars characters of text (fewer when
// the text is shorter). Blanks are the C locale's white space.
int PortFieldValue(const char* text);

// 1 to 65535.
bool PortInRange(int value);
