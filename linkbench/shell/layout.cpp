// Window layout calculation (see layout.h).
#include "linkbench/shell/layout.h"

#include <algorithm>

#include "linkbench/panes/pane_ids.h"
#include "linkbench/resources/resource.h"

namespace {

// Unit values become pixels by truncating the product with the factor.
struct Units {
    // A reference, so the scale must outlive this object; ComputeLayout uses it within one call.
    const LayoutScale& s;
    // Positions and sizes are truncated separately, so edges can differ by a pixel: at a factor of
    // 1.5, x(3) + x(3) is 4 + 4 = 8, while x(6) is 9.
    int x(int u) const { return static_cast<int>(s.sx * static_cast<float>(u)); }
    int y(int u) const { return static_cast<int>(s.sy * static_cast<float>(u)); }
    // Fractional unit values (the status row) are computed in floating point;
    // only the product with the factor is truncated.
    int xf(double u) const { return static_cast<int>(static_cast<double>(s.sx) * u); }
};

// The zero width and height are fillers that resize = false tells the receiver to ignore.
void Move(std::vector<Placement>& out, const Units& u, int id, int x, int y) {
    out.push_back({id, u.x(x), u.y(y), 0, 0, false});
}

void Size(std::vector<Placement>& out, const Units& u, int id, int x, int y, int w, int h) {
    out.push_back({id, u.x(x), u.y(y), u.x(w), u.y(h), true});
}

}  // namespace

// A client of 1094 x 746 pixels gives the factors 2.0 and 2.0. Neither side may be zero, since
// ComputeLayoutFrame divides by both factors.
LayoutScale MeasureLayoutScale(int clientWidth, int clientHeight) {
    LayoutScale s;
    s.sx = static_cast<float>(clientWidth) / 547.0f;
    s.sy = static_cast<float>(clientHeight) / 373.0f;
    return s;
}

LayoutFrame ComputeLayoutFrame(const LayoutScale& scale, int clientWidth, int clientHeight) {
    LayoutFrame f;
    // The minimum is applied in pixels, before the division, so a smaller client gets a layout
    // that runs past its edges. At a factor of 2, the least height of 300 pixels is 150 units and
    // G becomes -20; the negative heights that follow are cut to zero in WindowLayout::Apply.
    f.W = static_cast<int>(static_cast<float>(std::max(clientWidth, 915)) / scale.sx);
    f.H = static_cast<int>(static_cast<float>(std::max(clientHeight, 300)) / scale.sy);
    // The panes start at 4 and P + 10, which leaves a gap of 6 units between them. W = 547 gives P
    // = 267, so they cover 4 to 271 and 277 to 544.
    f.P = (f.W - 12) / 2;
    // 170 units cover what is stacked above, between and below the two areas: the lowest row
    // starts at R + S + 162, at least 8 units above H when G is not negative. H = 373 gives G =
    // 203, R = 142 and S = 60; truncation leaves one unit unused.
    f.G = f.H - 170;
    f.R = static_cast<int>(0.7 * f.G);
    f.S = static_cast<int>(0.3 * f.G);
    return f;
}

std::vector<Placement> ComputeLayout(const LayoutScale& scale, int clientWidth, int clientHeight) {
    const LayoutFrame f = ComputeLayoutFrame(scale, clientWidth, clientHeight);
    const Units u{scale};
    std::vector<Placement> out;
    out.reserve(79);

    // Status row.
    {
        const int a = 4, b = 65;
        const float k = static_cast<float>(f.W - 2 * a - 49);
        out.push_back({IDC_SERIAL_STATUS, u.x(a), u.y(b), u.xf(0.36 * k), u.y(15), true});
        out.push_back({IDC_ADAPTER_INFO, u.xf(a + 0.36 * k + 2), u.y(b), u.xf(0.34 * k), u.y(15), true});
        out.push_back({IDC_NET_STATUS, u.xf(a + 0.7 * k + 4), u.y(b), u.xf(0.3 * k), u.y(15), true});
        Size(out, u, IDC_PING, f.W - a - 42, b + 3, 42, 10);
    }

    // Serial settings group, moved only.
    {
        const int a = 4, b = 4;
        Move(out, u, IDC_SERIAL_GROUP, a, b);
        Move(out, u, IDC_LBL_PORT, a + 7, b + 12);
        Move(out, u, IDC_LBL_DATABITS, a + 7, b + 28);
        Move(out, u, IDC_LBL_STOPBITS, a + 97, b + 28);
        Move(out, u, IDC_LBL_BAUD, a + 7, b + 44);
        Move(out, u, IDC_LBL_PARITY, a + 97, b + 44);
        Move(out, u, IDC_PORT_LIST, a + 34, b + 10);
        Move(out, u, IDC_DATABITS, a + 34, b + 25);
        Move(out, u, IDC_BAUD, a + 34, b + 41);
        Move(out, u, IDC_STOPBITS, a + 126, b + 25);
        Move(out, u, IDC_PARITY, a + 126, b + 41);
        Move(out, u, IDC_OPEN_PORT, a + 189, b + 33);
        Move(out, u, IDC_SCAN, a + 189, b + 11);
    }

    // The receive and send groups of a pane, from the pane's control table.
    auto receiveGroup = [&](int a, const panes::PaneIds& ids) {
        const int b = 79, c = f.P, d = f.R;
        Size(out, u, ids.rxFrame, a, b, c, d + 39);
        Move(out, u, ids.rxTitle, a + 4, b + 7);
        Size(out, u, ids.rxArea, a, b + 18, c, d);
        Move(out, u, ids.rxHex, a + c - 93, b + 7);
        Move(out, u, ids.rxSave, a + c - 53, b + 7);
        Move(out, u, ids.rxStop, a + 2, b + d + 24);
        Move(out, u, ids.rxClear, a + c - 51, b + d + 24);
    };
    auto sendGroup = [&](int a, const panes::PaneIds& ids) {
        const int b = f.R + 118, c = f.P, d = f.S;
        Size(out, u, ids.txFrame, a, b, c, d + 39);
        Move(out, u, ids.txTitle, a + 4, b + 7);
        Size(out, u, ids.txArea, a, b + 18, c, d);
        Move(out, u, ids.txHex, a + c - 93, b + 7);
        Move(out, u, ids.txFile, a + c - 53, b + 7);
        Move(out, u, ids.txNewLine, a + 2, b + d + 24);
        Move(out, u, ids.txLoop, a + 47, b + d + 24);
        Move(out, u, ids.intervalLabel, a + 91, b + d + 24);
        Move(out, u, ids.interval, a + 111, b + d + 22);
        Move(out, u, ids.msLabel, a + 141, b + d + 24);
        Move(out, u, ids.txClear, a + c - 100, b + d + 24);
        Move(out, u, ids.sendButton, a + c - 51, b + d + 24);
        Move(out, u, ids.sentLabel, a + 13, b + d + 44);
        Move(out, u, ids.sentCounter, a + 33, b + d + 43);
        Move(out, u, ids.recvLabel, a + 107, b + d + 44);
        Move(out, u, ids.recvCounter, a + 129, b + d + 43);
        Move(out, u, ids.resetButton, a + 189, b + d + 42);
    };

    receiveGroup(4, panes::kSerialPaneIds);
    sendGroup(4, panes::kSerialPaneIds);

    // Network settings group, moved only.
    {
        const int a = f.W - 272, b = 4;
        Move(out, u, IDC_NET_GROUP, a, b);
        Move(out, u, IDC_LBL_ADAPTER, a + 11, b + 12);
        Move(out, u, IDC_LBL_PROTOCOL, a + 2, b + 28);
        Move(out, u, IDC_LBL_LOCALPORT, a + 108, b + 28);
        Move(out, u, IDC_LBL_TARGETIP, a + 10, b + 44);
        Move(out, u, IDC_LBL_TARGETPORT, a + 108, b + 44);
        Move(out, u, IDC_ADAPTER_LIST, a + 36, b + 10);
        Move(out, u, IDC_PROTOCOL, a + 36, b + 25);
        Move(out, u, IDC_TARGET_IP, a + 36, b + 41);
        Move(out, u, IDC_LOCAL_PORT, a + 140, b + 25);
        Move(out, u, IDC_LOCAL_PORT_BOX, a + 188, b + 26);
        Move(out, u, IDC_TARGET_PORT, a + 140, b + 41);
        Move(out, u, IDC_REFRESH, a + 200, b + 10);
        Move(out, u, IDC_SESSION, a + 200, b + 33);
    }

    receiveGroup(f.P + 10, panes::kNetPaneIds);
    sendGroup(f.P + 10, panes::kNetPaneIds);
    return out;
}
