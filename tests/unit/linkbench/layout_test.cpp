// Window layout: the worked example, the minimum size, minimising, widening
// and heightening.
#include "linkbench/shell/layout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "linkbench/resources/resource.h"

namespace {

// Checks the layout computation by handing it client sizes in pixels and comparing the result with
// numbers worked out by hand. Tests that look at single controls turn the vector from
// ComputeLayout into a map by id, where a repeated id would silently replace the earlier entry, so
// the count of controls is tested on the vector itself. The scale kTwo is measured once and
// reused, so a test that passes another size changes the client area and leaves the factors alone,
// as when a window is resized after its start.
std::map<int, Placement> ById(const std::vector<Placement>& v) {
    std::map<int, Placement> m;
    for (const Placement& p : v) m[p.id] = p;
    return m;
}

// Factors of exactly 2 pixels per unit: a window of 1094 x 746 at start.
const LayoutScale kTwo = MeasureLayoutScale(1094, 746);

}  // namespace

TEST(Layout, FactorsAreClientSizeOverDesignSize) {
    EXPECT_FLOAT_EQ(kTwo.sx, 2.0f);
    EXPECT_FLOAT_EQ(kTwo.sy, 2.0f);
    // Sizes that do not divide evenly give about 1.75 across and 1.87 down, which shows that the
    // two axes are scaled independently.
    const LayoutScale s = MeasureLayoutScale(957, 699);
    EXPECT_FLOAT_EQ(s.sx, 957.0f / 547.0f);
    EXPECT_FLOAT_EQ(s.sy, 699.0f / 373.0f);
}

TEST(Layout, WorkedExampleAtDesignSize) {
    const LayoutFrame f = ComputeLayoutFrame(kTwo, 1094, 746);
    EXPECT_EQ(f.W, 547);
    EXPECT_EQ(f.H, 373);
    EXPECT_EQ(f.P, 267);
    EXPECT_EQ(f.G, 203);
    // R and S are 0.7 and 0.3 of G cut to whole units: 142.1 gives 142 and 60.9 gives 60, so
    // together they can fall one unit short of G.
    EXPECT_EQ(f.R, 142);
    EXPECT_EQ(f.S, 60);

    auto m = ById(ComputeLayout(kTwo, 1094, 746));
    const Placement& rx = m.at(IDC_S_RX_AREA);
    EXPECT_TRUE(rx.resize);
    EXPECT_EQ(rx.x, 8);
    EXPECT_EQ(rx.y, 194);
    EXPECT_EQ(rx.w, 534);
    EXPECT_EQ(rx.h, 284);
    const Placement& tx = m.at(IDC_S_TX_AREA);
    EXPECT_EQ(tx.x, 8);
    EXPECT_EQ(tx.y, 556);
    EXPECT_EQ(tx.w, 534);
    EXPECT_EQ(tx.h, 120);
    EXPECT_EQ(m.at(IDC_N_RX_AREA).x, 2 * 277);
    EXPECT_EQ(m.at(IDC_N_TX_FRAME).x, 2 * 277);
    EXPECT_EQ(m.at(IDC_NET_GROUP).x, 2 * 275);
    EXPECT_FALSE(m.at(IDC_NET_GROUP).resize);
    // k = 490, so the serial status field is 176.4 units wide.
    EXPECT_EQ(m.at(IDC_SERIAL_STATUS).w, 352);
    EXPECT_EQ(m.at(IDC_ADAPTER_INFO).x, static_cast<int>(2.0 * (4 + 0.36 * 490 + 2)));
    EXPECT_EQ(m.at(IDC_NET_STATUS).x, static_cast<int>(2.0 * (4 + 0.7 * 490 + 4)));
    EXPECT_EQ(m.at(IDC_PING).x, 2 * (547 - 4 - 42));
    // Frames enclose their area and the row below it.
    EXPECT_EQ(m.at(IDC_S_RX_FRAME).h, 2 * (142 + 39));
    EXPECT_EQ(m.at(IDC_S_RX_STOP).y, 2 * (79 + 142 + 24));
    EXPECT_EQ(m.at(IDC_S_RESET).y, 2 * (142 + 118 + 60 + 42));
}

TEST(Layout, PlacesEveryControlOnce) {
    const auto v = ComputeLayout(kTwo, 1094, 746);
    std::set<int> ids;
    for (const Placement& p : v) ids.insert(p.id);
    EXPECT_EQ(v.size(), 79u);
    EXPECT_EQ(ids.size(), 79u);
    // Only the four areas, their four frames and the status row are sized.
    int sized = 0;
    for (const Placement& p : v) sized += p.resize ? 1 : 0;
    EXPECT_EQ(sized, 8 + 4);
}

TEST(Layout, BelowTheMinimumNothingMoves) {
    const auto atMin = ComputeLayout(kTwo, 915, 300);
    // The last two pairs are too small in one direction only, so each axis has to be held at its
    // minimum on its own.
    for (auto size : {std::pair<int, int>{600, 200}, {914, 299}, {0, 0}, {915, 120}, {300, 300}}) {
        const auto v = ComputeLayout(kTwo, size.first, size.second);
        ASSERT_EQ(v.size(), atMin.size());
        // Comparing by index relies on the placements coming in the same order for each size.
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(v[i].x, atMin[i].x) << v[i].id;
            EXPECT_EQ(v[i].y, atMin[i].y) << v[i].id;
            EXPECT_EQ(v[i].w, atMin[i].w) << v[i].id;
            EXPECT_EQ(v[i].h, atMin[i].h) << v[i].id;
        }
    }
    // At the minimum and large factors the shared height is negative.
    const LayoutFrame f = ComputeLayoutFrame(kTwo, 0, 0);
    EXPECT_EQ(f.H, 150);
    // G is H less 170, so 150 gives -20, and the 0.7 and 0.3 shares of that are -14 and -6.
    EXPECT_EQ(f.G, -20);
    EXPECT_EQ(f.R, -14);
    EXPECT_EQ(f.S, -6);
}

TEST(Layout, WideningByTwoUnitsWidensEachPaneByOne) {
    auto a = ById(ComputeLayout(kTwo, 1094, 746));
    auto b = ById(ComputeLayout(kTwo, 1094 + 4, 746));
    // Four more pixels are two units, one for each pane. The right pane moves by the one unit the
    // left pane gained, while controls tied to the right edge move by both.
    EXPECT_EQ(b.at(IDC_S_RX_AREA).w - a.at(IDC_S_RX_AREA).w, 2);
    EXPECT_EQ(b.at(IDC_N_RX_AREA).w - a.at(IDC_N_RX_AREA).w, 2);
    EXPECT_EQ(b.at(IDC_N_RX_AREA).x - a.at(IDC_N_RX_AREA).x, 2);
    EXPECT_EQ(b.at(IDC_NET_GROUP).x - a.at(IDC_NET_GROUP).x, 4);
    EXPECT_EQ(b.at(IDC_REFRESH).x - a.at(IDC_REFRESH).x, 4);
    for (int id : {IDC_SERIAL_GROUP, IDC_PORT_LIST, IDC_SCAN, IDC_OPEN_PORT, IDC_BAUD})
        EXPECT_EQ(b.at(id).x, a.at(id).x) << id;
}

TEST(Layout, HeighteningSplitsSeventyThirty) {
    auto a = ById(ComputeLayout(kTwo, 1094, 746));
    auto b = ById(ComputeLayout(kTwo, 1094, 746 + 200));  // 100 units taller
    // G grows from 203 to 303, so R goes from 142 to trunc(212.1) = 212 and S from 60 to
    // trunc(90.9) = 90.
    EXPECT_EQ(b.at(IDC_S_RX_AREA).h - a.at(IDC_S_RX_AREA).h, 2 * 70);
    EXPECT_EQ(b.at(IDC_S_TX_AREA).h - a.at(IDC_S_TX_AREA).h, 2 * 30);
    EXPECT_EQ(b.at(IDC_S_TX_FRAME).y - a.at(IDC_S_TX_FRAME).y, 2 * 70);
    EXPECT_EQ(b.at(IDC_N_SEND).y - a.at(IDC_N_SEND).y, 2 * 100);
    // Truncation: 33 units more give trunc(0.7 * 236) = 165 and trunc(0.3 * 236) = 70.
    auto c = ById(ComputeLayout(kTwo, 1094, 746 + 66));
    EXPECT_EQ(c.at(IDC_S_RX_AREA).h, 2 * 165);
    EXPECT_EQ(c.at(IDC_S_TX_AREA).h, 2 * 70);
}
