// Applies the window layout (layout.h) to the main window: the scale is
// measured once at start, and every size notification moves the controls in
// one DeferWindowPos batch, then repaints the whole window. Window's thread.
#pragma once
#include <windows.h>

#include "linkbench/shell/layout.h"

class WindowLayout {
public:
    // Measures the two pixels-per-unit factors from the client size at start.
    void Measure(HWND wnd);
    // Lays the controls out for the current client size.
    void Apply(HWND wnd);

private:
    LayoutScale scale_;
};
