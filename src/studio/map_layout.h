#pragma once
// A story map's drawing: pages in columns from left to right by how many moves from the chapter's start
// they are, each column ordered so that few arrows cross, and placed up or down so that an arrow runs
// as straight as the order allows. An arrow that skips columns passes through bends of its own, one a
// column, so it never runs across a page.
#include <vector>

namespace morvantis::studio {

struct MapArrow {
    int from = 0, to = 0;  // pages, by their index
};

struct MapBend {
    int column = 0;
    double row = 0;  // the centre of the arrow there, in page heights
};

struct MapLayout {
    std::vector<int> column;                  // of each page
    std::vector<double> row;                  // of each page's top, in page heights (the first row is 0)
    std::vector<std::vector<MapBend>> bends;  // of each arrow, from its page to its target
    int crossings = 0;                        // between the columns, of the order chosen
};

// Columns count the moves from the nearest of `starts`; a page no start reaches counts from the first
// such page that no other of them leads to, so the pages nobody sees lie in their own columns too. An
// arrow back (to a column no further right) is ordered as if it ran the other way.
MapLayout lay_out_map(int pages, const std::vector<MapArrow>& arrows, const std::vector<int>& starts);

}  // namespace morvantis::studio
