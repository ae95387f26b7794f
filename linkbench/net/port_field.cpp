// Port field conversion (see port_field.h).
#include "linkbench/net/port_field.h"

// Converts a port field's text to a number and tests it against the port range; text without
// digits becomes 0, which the test refuses.
int PortFieldValue(const char* text) {
    if (!text) return 0;
    size_t i = 0;
    // Blanks and sign count towards the limit: five blanks before 8801 give 88.
    auto more = [&] { return i < kPortFieldChars && text[i] != '\0'; };
    while (more() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (more() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int value = 0;  // at most 7 digits: no overflow
    while (more() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
    return negative ? -value : value;
}

bool PortInRange(int value) { return value >= 1 && value <= 65535; }
