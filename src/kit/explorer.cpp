// What the graph of states says: the findings, the walkthrough and the tour.
#include "kit/explorer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "game/driver/hotspots.h"
#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/story/scene_progression.h"
#include "host/cursor_steps.h"
#include "kit/explore_search.h"
#include "kit/story_analysis.h"
#include "machine/machine.h"

namespace morvantis::kit {

namespace {

constexpr int first_pointer_row = 1, last_pointer_row = 23, first_pointer_column = 1,
              last_pointer_column = 38;

std::string record_where(const ExploreChapter& c, const std::string& record) {
    std::string where = "chapter " + std::to_string(c.chapter) + " " + record;
    const auto line = c.lines.find(record);
    if (!c.source_file.empty() && line != c.lines.end())
        where += " (" + c.source_file + ":" + std::to_string(line->second) + ")";
    return where;
}

std::string scene_record(int scene) {
    return "scene " + std::to_string(scene);
}

// The states from which some sequence of picks ends the chapter: those with an edge to the end, then
// those with an edge to one of them, until no more are found (most edges lead to later states, so a
// pass from the last state back finds most at once).
std::vector<std::uint8_t> live_states(const Graph& graph) {
    const std::uint32_t n = std::uint32_t(graph.size());
    std::vector<std::uint8_t> live(n, 0);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::uint32_t s = n; s-- > 0;) {
            if (live[s]) continue;
            for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
                const std::uint32_t to = graph.edge_to[e];
                if (to == end_of_chapter || live[to]) {
                    live[s] = 1;
                    changed = true;
                    break;
                }
            }
        }
    }
    return live;
}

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

std::string path_text(const std::vector<std::uint16_t>& path) {
    if (path.empty()) return "from the chapter's entry";
    std::string text = "after hotspots";
    for (const std::uint16_t h : path) text += " " + std::to_string(h);
    return text;
}

bool is_intended(const ExploreChapter& c, int scene) {
    return scene >= 0 && c.intended_dead_ends.count(scene) != 0;
}

}  // namespace

std::vector<std::pair<int, int>> cells_picking(const HotspotTable& hotspots, std::uint16_t h) {
    // The hit test reads only the pointer and the hotspot table.
    static machine::Machine machine(".", 0);
    static std::unique_ptr<Game> game = make_game(machine);
    game->tables.hotspots = hotspots;
    std::vector<std::pair<int, int>> cells;
    for (int row = first_pointer_row; row <= last_pointer_row; ++row)
        for (int column = first_pointer_column; column <= last_pointer_column; ++column) {
            game->pointer.row = std::uint16_t(row);
            game->pointer.column = std::uint16_t(column);
            if (find_hotspot_under_pointer(*game) == h) cells.emplace_back(column, row);
        }
    return cells;
}

std::string pick_keys(const HotspotTable& hotspots, const std::vector<std::uint16_t>& picks, int& column,
                      int& row) {
    std::string keys;
    for (const std::uint16_t h : picks) {
        if (h == 0) {
            keys += "c 0 Space  # back to the chapter's entry\n";
            continue;
        }
        const auto cells = cells_picking(hotspots, h);
        if (cells.empty()) continue;
        auto distance = [&](const std::pair<int, int>& c) {
            return std::max(std::abs(c.first - column), std::abs(c.second - row));
        };
        const auto best = *std::min_element(cells.begin(), cells.end(), [&](const auto& a, const auto& b) {
            return distance(a) < distance(b);
        });
        std::string line;
        while (column != best.first || row != best.second) {
            const int dx = (best.first > column) - (best.first < column);
            const int dy = (best.second > row) - (best.second < row);
            line += std::string(host::cursor_step_key(dy, dx).name) + " ";
            column += dx;
            row += dy;
        }
        keys += line + "Enter  # hotspot " + std::to_string(h) + "\n";
    }
    return keys;
}

const std::size_t explore_bytes_per_state_at_least = graph_bytes_per_state_at_least();

ChapterExploration explore_chapter(const ExploreChapter& chapter, const EntryState& entry,
                                   const ExploreLimits& limits, bool want_tour, ExploreProgress* progress) {
    const std::size_t max_states = limits.max_states;
    ChapterExploration result;
    result.chapter = chapter.chapter;
    Explorer explorer(chapter, entry);
    const Graph graph = build_graph(explorer, chapter, entry, explorer.root(), limits, progress);
    result.states = graph.size();
    result.transitions = graph.edge_count();
    result.table_bytes = graph.bytes;
    if (graph.out_of_memory) {
        result.memory_bound_reached = true;
        return result;
    }
    const SceneTable& scenes = chapter.story.scenes;
    const bool builtin = chapter.builtin;
    auto add = [&](bool note, const std::string& where, const std::string& text, std::string record = {}) {
        result.findings.push_back({note || builtin, where, text, std::move(record), {}});
    };
    if (graph.truncated)
        add(false, "chapter " + std::to_string(chapter.chapter),
            "stopped at " + std::to_string(max_states) + " states (--max-states); the findings cover those");

    // What the states and the edges say was shown, offered and set.
    std::vector<std::uint8_t> shown(scene_count * 2, 0), waited(scene_count * 2, 0);
    std::vector<std::uint8_t> replaced_edge_seen(scene_count * 2, 0);
    std::set<std::pair<int, int>> offered;  // (scene, choice)
    std::set<int> opened_scenes;            // scenes whose first alternative was played
    std::array<std::uint8_t, flag_count> ever_set{};
    std::array<std::uint8_t, actor_count + 1> started{}, portrait{}, prepares{};
    Packed any_flag{};  // the flag bits set in some state
    std::vector<std::uint8_t> offered_seen(scene_count * 256, 0);
    for (std::uint32_t s = 0; s < graph.size(); ++s) {
        const Packed p = graph.state(s);
        for (std::size_t i = 0; i < flag_bytes; ++i) any_flag[i] |= p[i];
        for (int a = 1; a <= actor_count; ++a)
            if (actor_of(p, a).started != 0) started[std::size_t(a)] = 1;
        const int current = p[tail_at + 1];
        if (p[tail_at] != 0 && current >= 1 && current <= actor_count) portrait[std::size_t(current)] = 1;
        const int scene = scene_of_state(p);
        if (loop_of(p) && scene >= 0 &&
            (scene >= scene_count || offered_seen[std::size_t(scene * 256 + choice_of(p))]++ == 0))
            offered.insert({scene, choice_of(p)});
        for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
            const Edge edge = graph.edge(e);
            if (edge.page >= 0) {
                shown[std::size_t(edge.page)] = 1;
                if (edge.to != end_of_chapter) waited[std::size_t(edge.page)] = 1;
            }
            if (edge.to == end_of_chapter || loop_of(p)) continue;
            const Packed q = graph.state(edge.to);
            if (edge.hotspot == hotspot_continue && current >= 1 && current <= actor_count) {
                // A page that moves another thread or sets a flag prepares the others' way to the end.
                bool moved = std::memcmp(p.data(), q.data(), flag_bytes) != 0;
                for (int a = 1; a <= actor_count; ++a)
                    if (a != current && actor_of(p, a).page != actor_of(q, a).page) moved = true;
                if (moved) prepares[std::size_t(current)] = 1;
            }
        }
        // A confirmed choice and a page applied at once.
        if (loop_of(p)) {
            for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
                const Edge edge = graph.edge(e);
                if (edge.hotspot != hotspot_confirm_choice) continue;
                const int current_actor = p[tail_at + 1];
                if (current_actor >= 1 && current_actor <= actor_count)
                    prepares[std::size_t(current_actor)] = 1;
            }
        }
    }
    for (int f = 1; f < flag_count; ++f) ever_set[std::size_t(f)] = flag_of(any_flag, f) ? 1 : 0;
    for (int i = 0; i < scene_count * 2; ++i)
        if (shown[std::size_t(i)] && i % 2 == 0) opened_scenes.insert(i / 2);

    // Scenes, pages and choices.
    for (int sc = 0; sc < scene_count; ++sc) {
        const SceneRecord& scene = scenes[std::size_t(sc)];
        if (scene_is_empty(scene)) continue;
        const std::string where = record_where(chapter, scene_record(sc));
        const bool any = shown[std::size_t(2 * sc)] || shown[std::size_t(2 * sc + 1)];
        if (!any) {
            add(false, where, "never reached: no thread shows this scene", scene_record(sc));
            continue;
        }
        const bool needs_flags = std::any_of(scene.required_flags.begin(), scene.required_flags.end(),
                                             [](auto f) { return f != 0; });
        for (int k = 0; k < 2; ++k) {
            const MessagePicture& alt = scene.alternatives[std::size_t(k)];
            const std::string page = (k == 0 ? "its page" : "its page while a required flag is missing") +
                                     std::string(" (message ") + std::to_string(alt.message) + ", picture " +
                                     std::to_string(alt.picture) + ")";
            const std::size_t id = std::size_t(2 * sc + k);
            if (k == 1 && !needs_flags) continue;
            if (!shown[id]) {
                if (k == 0 || alt.message != 0 || alt.picture != 0)
                    add(false, where, page + " is never shown", scene_record(sc));
                continue;
            }
            if (!waited[id]) {
                std::string text = page +
                                   " is never on the screen while the game waits for a key: the chapter ends "
                                   "and the next chapter's opening replaces it at once";
                if (builtin) text += " (best left short or empty)";
                add(false, where, text, scene_record(sc));
            }
        }
        for (int j = 0; j < 3; ++j) {
            if (scene.choice_messages[std::size_t(j)] == 0) continue;
            if (j > 0 && scene.choice_messages[std::size_t(j - 1)] == 0)
                continue;  // the loop cannot reach it
            if (offered.count({sc, j}) == 0 && opened_scenes.count(sc) != 0)
                add(false, where,
                    "choice " + std::to_string(j + 1) + " (message " +
                        std::to_string(scene.choice_messages[std::size_t(j)]) + ") is never offered",
                    scene_record(sc));
        }
    }

    // Soft locks: the picks that lead from a state where the chapter can still end into one where it
    // cannot, once for each scene and pick, with the shortest way there.
    const std::vector<std::uint8_t> live = live_states(graph);
    result.can_end = !live.empty() && live[0] != 0;
    if (!result.can_end) {
        add(false, "chapter " + std::to_string(chapter.chapter),
            "the chapter can never end: no pick ever gives a thread the end marker");
    } else {
        std::set<std::tuple<int, int, int>> reported;
        for (std::uint32_t s = 0; s < graph.size(); ++s) {
            if (!live[s]) continue;
            for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
                const Edge edge = graph.edge(e);
                if (edge.to == end_of_chapter || live[edge.to]) continue;
                const Packed p = graph.state(s);
                const int from_scene = scene_of_state(p);
                const int to_scene = scene_of_state(graph.state(edge.to));
                const int choice = loop_of(p) ? choice_of(p) : -1;
                if (!reported.insert({from_scene, choice, to_scene}).second) continue;
                std::vector<std::uint16_t> path = graph.path_to(s);
                path.push_back(edge.hotspot);
                std::string how = choice >= 0 ? "choice " + std::to_string(choice + 1)
                                              : "hotspot " + std::to_string(edge.hotspot);
                if (from_scene >= 0) how += " of scene " + std::to_string(from_scene);
                std::string text = "the chapter can no longer end once " + how + " leads ";
                if (to_scene >= 0)
                    text += "to this page (message " +
                            std::to_string(scenes[std::size_t(to_scene)].alternatives[0].message) + ")";
                else
                    text += "here";
                text += ", " + path_text(path);
                const bool intended =
                    is_intended(chapter, to_scene) || (to_scene < 0 && is_intended(chapter, from_scene));
                if (intended) text += "; marked as meant";
                if (builtin) text += "; the built-in story's own dead end";
                const int at = to_scene >= 0 ? to_scene : from_scene;
                const std::string where = at >= 0 ? record_where(chapter, scene_record(at))
                                                  : "chapter " + std::to_string(chapter.chapter);
                add(intended, where, text, at >= 0 ? scene_record(at) : std::string());
                result.findings.back().picks = std::move(path);
            }
        }
    }

    // Threads that never reach the end marker and do nothing for the others.
    for (int a = 1; a <= actor_count; ++a) {
        if (!started[std::size_t(a)] || ((graph.end_actors >> a) & 1) != 0 || prepares[std::size_t(a)])
            continue;
        add(false, record_where(chapter, "actor " + std::to_string(a)),
            chapter.names.actor(a) + "'s thread never reaches the end marker and moves no other thread on",
            "actor " + std::to_string(a));
    }

    // Flags.
    std::set<int> required;
    for (int sc = 0; sc < scene_count; ++sc) {
        const SceneRecord& scene = scenes[std::size_t(sc)];
        for (auto f : scene.required_flags)
            if (f != 0) required.insert(f);
        for (const auto& list : scene.choice_required_flags)
            for (auto f : list)
                if (f != 0) required.insert(f);
    }
    for (int sc = 0; sc < scene_count; ++sc) {
        const SceneRecord& scene = scenes[std::size_t(sc)];
        const bool reached = shown[std::size_t(2 * sc)] || shown[std::size_t(2 * sc + 1)];
        if (!reached) continue;
        std::set<int> needs(scene.required_flags.begin(), scene.required_flags.end());
        for (int j = 0; j < 3; ++j)
            if (offered.count({sc, j}) || (j == 0 && scene.choice_messages[0] == 0))
                needs.insert(scene.choice_required_flags[std::size_t(j)].begin(),
                             scene.choice_required_flags[std::size_t(j)].end());
        for (int f : needs)
            if (f != 0 && !ever_set[std::size_t(f)])
                add(false, record_where(chapter, scene_record(sc)),
                    chapter.names.flag(f) + " is required but never set", scene_record(sc));
    }
    for (int f = 1; f < flag_count; ++f)
        if (ever_set[std::size_t(f)] && required.count(f) == 0)
            add(true, "chapter " + std::to_string(chapter.chapter),
                chapter.names.flag(f) + " is set but never required");

    // Messages and pictures of the chapter's files that nothing shows.
    std::set<int> messages_used = {2, 3};  // the save and load prompts
    std::set<int> pictures_used;
    for (int a = 1; a <= actor_count; ++a)
        if (portrait[std::size_t(a)]) pictures_used.insert(a);
    for (int i = 0; i < scene_count * 2; ++i) {
        if (!shown[std::size_t(i)]) continue;
        const MessagePicture& alt = scenes[std::size_t(i / 2)].alternatives[std::size_t(i % 2)];
        messages_used.insert(alt.message);
        pictures_used.insert(alt.picture);
        if (alt.picture >= first_image_set && alt.picture <= last_picture_number) {
            const ImageSetRecord& set = chapter.story.image_sets[alt.picture - first_image_set];
            for (int k = 0; k < std::min<int>(set.count, 5); ++k)
                pictures_used.insert(set.pictures[std::size_t(k)]);
        }
    }
    for (const auto& [sc, j] : offered)
        messages_used.insert(scenes[std::size_t(sc)].choice_messages[std::size_t(j)]);
    std::set<int> pictures_in_bank;
    for (int i = 1; i <= chapter.pictures_in_bank; ++i) pictures_in_bank.insert(i);
    auto list_unused = [&](const std::set<int>& present, const std::set<int>& used, const std::string& what,
                           const std::string& file) {
        std::string unused;
        int n = 0;
        for (const int i : present)
            if (!used.count(i)) unused += (n++ ? ", " : "") + std::to_string(i);
        if (n > 0)
            add(true, "chapter " + std::to_string(chapter.chapter),
                what + " of " + file + " never shown: " + unused);
    };
    list_unused(chapter.messages_in_file, messages_used, "messages",
                "texte" + std::to_string(chapter.chapter) + ".bin");
    list_unused(pictures_in_bank, pictures_used, "pictures",
                "image" + std::to_string(chapter.chapter) + ".bin");

    // The walkthrough: the shortest way to the end, and what it leaves for the next chapter.
    if (result.can_end) {
        const Route way = route_from(graph, 0, [](const Edge& e) { return e.to == end_of_chapter; });
        result.walkthrough = way.picks;
        Game& g = explorer.game();
        Packed at = explorer.root();
        for (const std::uint16_t h : way.picks) at = explorer.pick(at, h).after;
        result.current_actor_after = g.story.current_actor;
        result.current_page_after = g.work.current_page;
        result.current_scene_after = g.work.current_scene;
    }

    // The tour: from where it stands, the nearest page not yet seen while the game waits; back to the
    // entry by a load when none is left ahead; then the shortest way to the end. A load brings back the
    // entry's story state with the current page taken from the actors, which may differ from the entry
    // in what the chapter before left: then the states after a load are a graph of their own.
    if (want_tour && result.can_end) {
        const Packed loaded_state = explorer.after_load();
        std::optional<Graph> own;
        if (loaded_state != explorer.root()) {
            // The tables of both graphs share the bound.
            ExploreLimits rest = limits;
            rest.max_bytes = limits.max_bytes > graph.bytes ? limits.max_bytes - graph.bytes : 0;
            own = build_graph(explorer, chapter, entry, loaded_state, rest, nullptr);
            if (own->out_of_memory) {
                result.memory_bound_reached = true;
                result.table_bytes = graph.bytes + own->bytes;
                return result;
            }
        }
        const Graph& after_load = own ? *own : graph;
        const Graph* in = &graph;
        std::vector<std::uint8_t> to_see = waited;
        auto left = [&] { return std::count(to_see.begin(), to_see.end(), 1); };
        std::uint32_t at = 0;
        bool loaded = false;
        std::vector<std::uint16_t> tour;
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
                tour.push_back(h);
            }
            at = s;
        };
        auto load = [&] {
            tour.push_back(0);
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
        result.tour = tour;
    }
    return result;
}

}  // namespace morvantis::kit
