// Window layout of the main window: places all 79 controls for a client size.
// Works in the units of the window's design (547 x 373) and converts them to
// pixels with two factors measured once at start. Pure calculation; the glue
// (layout_win.cpp) measures the client area and applies the result.
#pragma once
#include <vector>

struct LayoutScale {
    float sx = 1.0f;  // client width in pixels at start / 547
    float sy = 1.0f;  // client height in pixels at start / 373
};

// One control's place in pixels. When resize is false only x and y apply and
// the control keeps its size.
struct Placement {
    int id;
    int x, y;
    int w, h;
    bool resize;
};

// The derived quantities of one layout, in units.
struct LayoutFrame {
    int W, H;  // usable width and height
    int P;     // width of each pane
    int G;     // height shared by the receive and send areas
    int R, S;  // receive and send area heights
};

// Factors from the client size at start (547 x 373 units).
LayoutScale MeasureLayoutScale(int clientWidth, int clientHeight);

// W, H, P, G, R and S for a client size (the client counts as at least
// 915 x 300 pixels).
LayoutFrame ComputeLayoutFrame(const LayoutScale& scale, int clientWidth, int clientHeight);

// Every control's place, in the order of the groups: status row, serial
// settings, serial receive, serial send, network settings, network receive,
// network send.
std::vector<Placement> ComputeLayout(const LayoutScale& scale, int clientWidth, int clientHeight);
