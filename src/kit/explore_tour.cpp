// The routes are found breadth first over the graph's edges in their order, so the same graph gives the
// same picks however many workers built it.
#include "kit/explore_tour.h"

#include <algorithm>
#include <optional>
#include <string>

#include "game/driver/command_reader.h"
#include "game/screen/pointer.h"
#include "game/story/scene_progression.h"
#include "host/pc_keyboard.h"
#include "host/pointer_walk.h"

namespace morvantis::kit {

namespace {

// The shortest picks from `start` to an edge that `wanted` accepts; the edge's index last.
struct Route {
    std::vector<std::uint16_t> picks;
    std::uint32_t edge = no_state;
};
template <typename Wanted>
Route route_from(const Graph& graph, std::uint32_t start, Wanted wanted) {
    // A state is first reached by the first of its predecessor's edges that leads to it.
    std::vector<std::uint32_t> came(graph.size(), no_state);
    const auto came_by = [&](std::uint32_t at) {
        std::uint32_t e = graph.edge_begin[came[at]];
        while (graph.edge_to[e] != at) ++e;
        return e;
    };
    std::vector<std::uint32_t> todo{start};
    came[start] = start;
    for (std::size_t next = 0; next < todo.size(); ++next) {
        const std::uint32_t s = todo[next];
        for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
            const Edge edge = graph.edge(e);
            if (wanted(edge)) {
                Route route;
                route.edge = e;
                route.picks.push_back(edge.hotspot);
                for (std::uint32_t at = s; at != start; at = came[at])
                    route.picks.push_back(graph.edge(came_by(at)).hotspot);
                std::reverse(route.picks.begin(), route.picks.end());
                return route;
            }
            if (edge.to == end_of_chapter || came[edge.to] != no_state) continue;
            came[edge.to] = s;
            todo.push_back(edge.to);
        }
    }
    return {};
}

// The states from which a state outside a choice loop can be reached (a load needs one).
std::vector<std::uint8_t> escapable(const Graph& graph) {
    std::vector<std::uint8_t> out(graph.size(), 0);
    for (std::uint32_t s = 0; s < graph.size(); ++s) out[s] = loop_of(graph.state(s)) ? 0 : 1;
    for (bool changed = true; changed;) {
        changed = false;
        for (std::uint32_t s = 0; s < graph.size(); ++s) {
            if (out[s]) continue;
            for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
                const Edge edge = graph.edge(e);
                if (edge.to != end_of_chapter && out[edge.to]) {
                    out[s] = 1;
                    changed = true;
                    break;
                }
            }
        }
    }
    return out;
}

}  // namespace

// The search numbers the states in the order a breadth-first search from the first finds them, each by
// the first of its parent's edges that leads to it: the first state with an edge to the end is the
// nearest, and the way to it its parents'.
std::vector<std::uint16_t> shortest_way_to_the_end(const Graph& graph) {
    for (std::uint32_t s = 0; s < graph.size(); ++s)
        for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e)
            if (graph.edge_to[e] == end_of_chapter) {
                std::vector<std::uint16_t> picks = graph.path_to(s);
                picks.push_back(graph.edge(e).hotspot);
                return picks;
            }
    return {};
}

// The tour: from where it stands, the nearest page not yet seen while the game waits; back to the
// entry by a load when none is left ahead; then the shortest way to the end. A load brings back the
// entry's story state with the current page taken from the actors, which may differ from the entry
// in what the chapter before left: then the states after a load are a graph of their own.
Tour tour_of(Explorer& explorer, const ExploreChapter& chapter, const EntryState& entry,
             const ExploreLimits& limits, Workers& workers, const Graph& graph,
             const std::vector<std::uint8_t>& pages_to_see) {
    Tour result;
    const Packed loaded_state = explorer.after_load();
    std::optional<Graph> own;
    if (loaded_state != explorer.root()) {
        // The tables of both graphs share the bound.
        ExploreLimits rest = limits;
        rest.max_bytes = limits.max_bytes > graph.bytes ? limits.max_bytes - graph.bytes : 0;
        own = build_graph(explorer, chapter, entry, loaded_state, rest, workers, nullptr);
        if (own->out_of_memory) {
            result.memory_bound_reached = true;
            result.table_bytes = graph.bytes + own->bytes;
            return result;
        }
    }
    const Graph& after_load = own ? *own : graph;
    const Graph* in = &graph;
    std::vector<std::uint8_t> to_see = pages_to_see;
    auto left = [&] { return std::count(to_see.begin(), to_see.end(), 1); };
    std::uint32_t at = 0;
    bool loaded = false;
    auto walk = [&](const Route& r) {
        std::uint32_t s = at;
        for (const std::uint16_t h : r.picks) {
            for (std::uint32_t e = in->edge_begin[s]; e < in->edge_begin[s + 1]; ++e)
                if (in->edge(e).hotspot == h) {
                    const Edge edge = in->edge(e);
                    if (edge.page >= 0 && edge.to != end_of_chapter) to_see[std::size_t(edge.page)] = 0;
                    s = edge.to;
                    break;
                }
            result.picks.push_back(h);
        }
        at = s;
    };
    auto load = [&] {
        result.picks.push_back(0);
        in = &after_load;
        at = 0;
        loaded = true;
    };
    // A page left for last is one whose choice loop only ends the chapter: after it no load is
    // possible.
    const std::vector<std::uint8_t> escapes_graph = escapable(graph);
    const std::vector<std::uint8_t> escapes_loaded = own ? escapable(*own) : escapes_graph;
    const auto unseen = [&](const Edge& e) {
        return e.page >= 0 && e.to != end_of_chapter && to_see[std::size_t(e.page)];
    };
    const auto unseen_and_open = [&](const Edge& e) {
        const auto& escapes = in == &graph ? escapes_graph : escapes_loaded;
        return unseen(e) && escapes[e.to];
    };
    while (left() > 0) {
        Route r = route_from(*in, at, unseen_and_open);
        if (r.edge == no_state && (at == 0 && (loaded || !own))) r = route_from(*in, at, unseen);
        if (r.edge == no_state) {
            if (at == 0 && loaded) break;
            // A load is read between commands only, outside a choice loop.
            if (loop_of(in->state(at))) {
                const Route out = route_from(*in, at, [&](const Edge& e) {
                    return e.to != end_of_chapter && !loop_of(in->state(e.to));
                });
                if (out.edge == no_state) break;
                walk(out);
            }
            load();
            continue;
        }
        walk(r);
    }
    Route end = route_from(*in, at, [](const Edge& e) { return e.to == end_of_chapter; });
    if (end.edge == no_state && !loop_of(in->state(at))) {
        load();
        end = route_from(*in, at, [](const Edge& e) { return e.to == end_of_chapter; });
    }
    walk(end);
    return result;
}

std::vector<std::pair<int, int>> cells_picking(const HotspotTable& hotspots, std::uint16_t h) {
    std::vector<std::pair<int, int>> cells;
    for (std::uint16_t row = pointer_first_row; row <= pointer_last_row; ++row)
        for (std::uint16_t column = pointer_first_column; column <= pointer_last_column; ++column)
            if (hotspot_at_cell(hotspots, row, column) == h) cells.emplace_back(column, row);
    return cells;
}

std::string slot_keys(std::uint8_t command_key, int slot) {
    return std::string(1, char(command_key)) + " " + std::to_string(slot) + " " +
           std::string(host::pc_keys::space.name);
}

std::string pick_keys(const HotspotTable& hotspots, const std::vector<std::uint16_t>& picks, int& column,
                      int& row) {
    std::string keys;
    for (const std::uint16_t h : picks) {
        if (h == 0) {
            keys += slot_keys(key_load, 0) + "  # back to the chapter's entry\n";
            continue;
        }
        const auto to = nearest_cell_picking(hotspots, h, {std::uint16_t(row), std::uint16_t(column)});
        if (!to) continue;
        std::string line;
        for (const host::PcKey& step : host::pointer_steps({row, column}, {to->row, to->column}))
            line += std::string(step.name) + " ";
        row = to->row;
        column = to->column;
        keys += line + std::string(host::pc_keys::enter.name) + "  # hotspot " + std::to_string(h) + "\n";
    }
    return keys;
}

}  // namespace morvantis::kit
