// The story map's drawing: columns by the moves from the start, an order with no needless crossing, no
// two pages (or a page and an arrow's bend) on one another, and a page with one way on level with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "studio/map_layout.h"

namespace morvantis::studio {
namespace {

// No two slots of a column overlap: pages are 1 high, bends 0.3, centres at least half of each apart.
void expect_apart(const MapLayout& l) {
    struct Held {
        int column;
        double centre, height;
    };
    std::vector<Held> held;
    for (std::size_t p = 0; p < l.column.size(); ++p) held.push_back({l.column[p], l.row[p] + 0.5, 1.0});
    for (const auto& bends : l.bends)
        for (const MapBend& b : bends) held.push_back({b.column, b.row, 0.3});
    for (std::size_t i = 0; i < held.size(); ++i)
        for (std::size_t j = i + 1; j < held.size(); ++j) {
            if (held[i].column != held[j].column) continue;
            EXPECT_GE(std::abs(held[i].centre - held[j].centre) + 1e-9, (held[i].height + held[j].height) / 2)
                << "slots " << i << " and " << j << " of column " << held[i].column;
        }
}

TEST(StudioMapLayout, TwoThreadsCrossedByTheirNumbersAreDrawnUncrossedAndLevel) {
    // 0 leads to 1 and 2; 1 goes on to 4 and 2 to 3: in the pages' own order the arrows into the third
    // column cross, and each thread's pages lie on one level once uncrossed.
    const MapLayout l = lay_out_map(5, {{0, 1}, {0, 2}, {1, 4}, {2, 3}}, {0});
    EXPECT_EQ(l.column, (std::vector<int>{0, 1, 1, 2, 2}));
    EXPECT_EQ(l.crossings, 0);
    EXPECT_DOUBLE_EQ(l.row[4], l.row[1]);
    EXPECT_DOUBLE_EQ(l.row[3], l.row[2]);
    EXPECT_DOUBLE_EQ(l.row[0], (l.row[1] + l.row[2]) / 2);  // between the two it leads to
    EXPECT_DOUBLE_EQ(std::min(l.row[1], l.row[2]), 0.0);
    expect_apart(l);
}

TEST(StudioMapLayout, LongArrowsBendAroundPagesAndUnseenPagesHaveTheirOwnColumns) {
    // 0 -> 1 -> 2 -> 3, and 3 -> 0 runs back over three columns; 4 is reached by no start and leads to 5
    // and on into 2, skipping a column; 5 leads nowhere. (A page a start reaches is one column further
    // than the nearest page leading to it: no arrow from one skips a column forwards.)
    const std::vector<MapArrow> arrows = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {4, 2}};
    const MapLayout l = lay_out_map(6, arrows, {0});
    EXPECT_EQ(l.column, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    ASSERT_EQ(l.bends.size(), arrows.size());
    const auto columns_of = [&](std::size_t arrow) {
        std::vector<int> out;
        for (const MapBend& b : l.bends[arrow]) out.push_back(b.column);
        return out;
    };
    EXPECT_EQ(columns_of(0), std::vector<int>{});
    EXPECT_EQ(columns_of(3), (std::vector<int>{2, 1}));  // back, leftwards: from its page to its target
    EXPECT_EQ(columns_of(5), (std::vector<int>{1}));
    expect_apart(l);
}

TEST(StudioMapLayout, AStartWithNoPagesAndPagesNoStartReaches) {
    EXPECT_TRUE(lay_out_map(0, {}, {}).column.empty());
    // A loop no start reaches: counted from its first page.
    const MapLayout l = lay_out_map(3, {{1, 2}, {2, 1}, {0, 0}}, {});
    EXPECT_EQ(l.column, (std::vector<int>{0, 0, 1}));
    expect_apart(l);
}

}  // namespace
}  // namespace morvantis::studio
