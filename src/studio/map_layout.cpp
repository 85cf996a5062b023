#include "studio/map_layout.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <map>
#include <numeric>

namespace morvantis::studio {

namespace {

constexpr double bend_height = 0.3;  // of a page's height: the room an arrow passing a column takes
constexpr int order_sweeps = 12;
constexpr int placing_sweeps = 8;

// A page, or one bend of an arrow, in its column; neighbours are the slots in the columns either side
// that an arrow joins it to.
struct Slot {
    int column = 0;
    double height = 1;
    std::vector<int> left, right;
};

struct Columns {
    std::vector<Slot> slots;
    std::vector<std::vector<int>> order;  // each column's slots, top to bottom
};

std::vector<int> columns_of(int pages, const std::vector<MapArrow>& arrows, const std::vector<int>& starts) {
    std::vector<std::vector<int>> out(static_cast<std::size_t>(pages));
    for (const MapArrow& a : arrows) out[std::size_t(a.from)].push_back(a.to);
    std::vector<int> column(std::size_t(pages), -1);
    std::deque<int> queue;
    const auto spread = [&] {
        for (; !queue.empty(); queue.pop_front())
            for (const int to : out[std::size_t(queue.front())])
                if (column[std::size_t(to)] < 0) {
                    column[std::size_t(to)] = column[std::size_t(queue.front())] + 1;
                    queue.push_back(to);
                }
    };
    for (const int s : starts)
        if (s >= 0 && s < pages && column[std::size_t(s)] < 0) {
            column[std::size_t(s)] = 0;
            queue.push_back(s);
        }
    spread();
    // The pages left: from one that no other page left leads to, where there is one.
    for (;;) {
        std::vector<int> left_into(std::size_t(pages), 0);
        for (const MapArrow& a : arrows)
            if (a.from != a.to && column[std::size_t(a.from)] < 0) ++left_into[std::size_t(a.to)];
        int first = -1;
        for (int p = 0; p < pages && first < 0; ++p)
            if (column[std::size_t(p)] < 0 && left_into[std::size_t(p)] == 0) first = p;
        for (int p = 0; p < pages && first < 0; ++p)
            if (column[std::size_t(p)] < 0) first = p;
        if (first < 0) break;
        column[std::size_t(first)] = 0;
        queue.push_back(first);
        spread();
    }
    return column;
}

int crossings_between(const Columns& c, const std::vector<int>& at, std::size_t left) {
    std::vector<std::pair<int, int>> joins;
    for (const int s : c.order[left])
        for (const int r : c.slots[std::size_t(s)].right)
            joins.emplace_back(at[std::size_t(s)], at[std::size_t(r)]);
    int crossings = 0;
    for (std::size_t i = 0; i < joins.size(); ++i)
        for (std::size_t j = i + 1; j < joins.size(); ++j)
            if ((joins[i].first - joins[j].first) * (joins[i].second - joins[j].second) < 0) ++crossings;
    return crossings;
}

std::vector<int> places_of(const Columns& c) {
    std::vector<int> at(c.slots.size());
    for (const auto& column : c.order)
        for (std::size_t i = 0; i < column.size(); ++i) at[std::size_t(column[i])] = int(i);
    return at;
}

int crossings_of(const Columns& c) {
    const std::vector<int> at = places_of(c);
    int crossings = 0;
    for (std::size_t left = 0; left + 1 < c.order.size(); ++left) crossings += crossings_between(c, at, left);
    return crossings;
}

// The mean of `value` over the slot's neighbours on the left (or on the right); its own where it has none.
template <typename Value>
double neighbours_mean(const Columns& c, int slot, bool left, const std::vector<Value>& value) {
    const auto& by = left ? c.slots[std::size_t(slot)].left : c.slots[std::size_t(slot)].right;
    if (by.empty()) return double(value[std::size_t(slot)]);
    double sum = 0;
    for (const int b : by) sum += double(value[std::size_t(b)]);
    return sum / double(by.size());
}

// Each column in turn sorted by the mean place of its neighbours in the column just ordered (a slot
// without any keeps its place), down the columns and back, keeping the order with the fewest crossings.
int order_columns(Columns& c) {
    auto best = c.order;
    int fewest = crossings_of(c);
    for (int sweep = 0; sweep < order_sweeps && fewest > 0; ++sweep) {
        const bool rightwards = sweep % 2 == 0;
        const std::size_t n = c.order.size();
        for (std::size_t step = 1; step < n; ++step) {
            const std::size_t column = rightwards ? step : n - 1 - step;
            const std::vector<int> at = places_of(c);
            std::vector<std::pair<double, int>> keyed;
            for (const int s : c.order[column]) keyed.emplace_back(neighbours_mean(c, s, rightwards, at), s);
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = 0; i < keyed.size(); ++i) c.order[column][i] = keyed[i].second;
        }
        if (const int now = crossings_of(c); now < fewest) {
            fewest = now;
            best = c.order;
        }
    }
    c.order = best;
    return fewest;
}

// The centres nearest to those wanted that keep the column's order with no two slots overlapping: with
// each centre less the room the slots above it need, the nearest non-decreasing sequence (pooling
// adjacent values that fall).
void place_column(const Columns& c, const std::vector<int>& column, const std::vector<double>& wanted,
                  std::vector<double>& centre) {
    std::vector<double> room(column.size(), 0);
    for (std::size_t i = 1; i < column.size(); ++i)
        room[i] = room[i - 1] +
                  (c.slots[std::size_t(column[i - 1])].height + c.slots[std::size_t(column[i])].height) / 2;
    struct Pool {
        double sum;
        int count;
        double mean() const { return sum / count; }
    };
    std::vector<Pool> pools;
    for (std::size_t i = 0; i < column.size(); ++i) {
        pools.push_back({wanted[i] - room[i], 1});
        while (pools.size() > 1 && pools[pools.size() - 2].mean() > pools.back().mean()) {
            pools[pools.size() - 2].sum += pools.back().sum;
            pools[pools.size() - 2].count += pools.back().count;
            pools.pop_back();
        }
    }
    std::size_t i = 0;
    for (const Pool& p : pools)
        for (int k = 0; k < p.count; ++k, ++i) centre[std::size_t(column[i])] = p.mean() + room[i];
}

std::vector<double> place_slots(const Columns& c) {
    std::vector<double> centre(c.slots.size(), 0);
    for (const auto& column : c.order) {
        std::vector<double> wanted(column.size(), 0);
        place_column(c, column, wanted, centre);
    }
    for (int sweep = 0; sweep < placing_sweeps; ++sweep) {
        const bool rightwards = sweep % 2 == 0;
        const std::size_t n = c.order.size();
        for (std::size_t step = 1; step < n; ++step) {
            const auto& column = c.order[rightwards ? step : n - 1 - step];
            std::vector<double> wanted;
            for (const int s : column) wanted.push_back(neighbours_mean(c, s, rightwards, centre));
            place_column(c, column, wanted, centre);
        }
    }
    return centre;
}

// Each set of pages the arrows join, from the highest, moved up as far as the slots above it allow: the
// placing keeps a set in itself, so one drawn down by its arrows leaves room the others can take.
void close_up(const Columns& c, std::vector<double>& centre) {
    std::vector<int> set(c.slots.size());
    std::iota(set.begin(), set.end(), 0);
    const auto root = [&set](int s) {
        while (set[std::size_t(s)] != s) s = set[std::size_t(s)] = set[std::size_t(set[std::size_t(s)])];
        return s;
    };
    for (std::size_t s = 0; s < c.slots.size(); ++s)
        for (const int r : c.slots[s].right) set[std::size_t(root(int(s)))] = root(r);
    std::vector<int> above(c.slots.size(), -1);
    for (const auto& column : c.order)
        for (std::size_t i = 1; i < column.size(); ++i) above[std::size_t(column[i])] = column[i - 1];
    const auto top = [&](std::size_t s) { return centre[s] - c.slots[s].height / 2; };
    double highest = 0;
    for (std::size_t s = 0; s < c.slots.size(); ++s) highest = s ? std::min(highest, top(s)) : top(s);
    std::map<int, double> sets;  // each set's highest top
    for (std::size_t s = 0; s < c.slots.size(); ++s) {
        const auto [at, fresh] = sets.emplace(root(int(s)), top(s));
        if (!fresh) at->second = std::min(at->second, top(s));
    }
    std::vector<std::pair<double, int>> by_height;
    for (const auto& [r, t] : sets) by_height.emplace_back(t, r);
    std::sort(by_height.begin(), by_height.end());
    for (const auto& [t, r] : by_height) {
        double room = t - highest;
        for (std::size_t s = 0; s < c.slots.size(); ++s) {
            if (root(int(s)) != r || above[s] < 0 || root(above[s]) == r) continue;
            const auto a = std::size_t(above[s]);
            room = std::min(room, top(s) - (centre[a] + c.slots[a].height / 2));
        }
        if (room <= 0) continue;
        for (std::size_t s = 0; s < c.slots.size(); ++s)
            if (root(int(s)) == r) centre[s] -= room;
    }
}

}  // namespace

MapLayout lay_out_map(int pages, const std::vector<MapArrow>& arrows, const std::vector<int>& starts) {
    MapLayout out;
    out.column = columns_of(pages, arrows, starts);
    out.bends.resize(arrows.size());
    Columns c;
    for (int p = 0; p < pages; ++p) c.slots.push_back({out.column[std::size_t(p)], 1, {}, {}});
    const auto join = [&c](int left, int right) {
        c.slots[std::size_t(left)].right.push_back(right);
        c.slots[std::size_t(right)].left.push_back(left);
    };
    // Each arrow's bends, from its page towards its target; an arrow within a column has none.
    std::vector<std::vector<int>> bend_slots(arrows.size());
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        const int from = out.column[std::size_t(arrows[i].from)], to = out.column[std::size_t(arrows[i].to)];
        if (from == to) continue;
        const int step = to > from ? 1 : -1;
        int last = arrows[i].from;
        for (int column = from + step; column != to; column += step) {
            c.slots.push_back({column, bend_height, {}, {}});
            const int bend = int(c.slots.size()) - 1;
            bend_slots[i].push_back(bend);
            step > 0 ? join(last, bend) : join(bend, last);
            last = bend;
        }
        step > 0 ? join(last, arrows[i].to) : join(arrows[i].to, last);
    }
    const int columns = pages ? *std::max_element(out.column.begin(), out.column.end()) + 1 : 0;
    c.order.resize(std::size_t(columns));
    for (std::size_t s = 0; s < c.slots.size(); ++s)
        c.order[std::size_t(c.slots[s].column)].push_back(int(s));
    out.crossings = order_columns(c);
    std::vector<double> centre = place_slots(c);
    close_up(c, centre);
    double top = 0;
    for (std::size_t s = 0; s < c.slots.size(); ++s)
        top = s == 0 ? centre[s] - c.slots[s].height / 2 : std::min(top, centre[s] - c.slots[s].height / 2);
    for (int p = 0; p < pages; ++p) out.row.push_back(centre[std::size_t(p)] - 0.5 - top);
    for (std::size_t i = 0; i < arrows.size(); ++i)
        for (const int b : bend_slots[i])
            out.bends[i].push_back({c.slots[std::size_t(b)].column, centre[std::size_t(b)] - top});
    return out;
}

}  // namespace morvantis::studio
