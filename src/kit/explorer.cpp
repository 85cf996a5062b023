// The states are packed into fixed-size keys; the graph is kept as compact edge lists, so that a chapter
// of a million states stays well inside a gigabyte. The engine's steps draw into a model PC whose
// picture and message banks are empty, so what they draw costs little and shows nothing.
#include "kit/explorer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>

#include "game/driver/hotspots.h"
#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/story/scene_progression.h"
#include "kit/story_analysis.h"
#include "machine/machine.h"

namespace morvantis::kit {

namespace {

constexpr int first_pointer_row = 1, last_pointer_row = 23, first_pointer_column = 1,
              last_pointer_column = 38;

// The flags as bits (the story sets them to 1 and the chapter's entry clears them), the actor table, then
// actor_chosen, current_actor, page, scene (0 while no page is current: nothing reads it then), whether
// a choice loop is open and the choice shown.
constexpr std::size_t flag_bytes = flag_count / 8;
constexpr std::size_t actors_at = flag_bytes;
constexpr std::size_t tail_at = actors_at + sizeof(ActorTable);
constexpr std::size_t packed_size = tail_at + 8;
using Packed = std::array<std::uint8_t, packed_size>;

constexpr std::uint32_t end_of_chapter = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t no_state = end_of_chapter - 1;

struct Edge {
    std::uint32_t to = 0;    // a state, or end_of_chapter
    std::int16_t page = -1;  // the page shown: scene * 2 + alternative
    std::uint8_t hotspot = 0;
};

struct StateHash {
    const std::vector<Packed>* states;
    std::size_t operator()(std::uint32_t i) const {
        const Packed& p = (*states)[i];
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint8_t b : p) h = (h ^ b) * 1099511628211ull;
        return std::size_t(h);
    }
};
struct StateEqual {
    const std::vector<Packed>* states;
    bool operator()(std::uint32_t a, std::uint32_t b) const { return (*states)[a] == (*states)[b]; }
};

struct Loop {
    bool open = false;
    int choice = 0;
};

Packed pack(const Game& g, Loop loop) {
    Packed p{};
    for (int f = 0; f < flag_count; ++f)
        if (g.story.flags[std::size_t(f)] != 0) p[std::size_t(f / 8)] |= std::uint8_t(1 << (f % 8));
    const auto actors = record_bytes(g.story.actors);
    std::copy(actors.begin(), actors.end(), p.begin() + actors_at);
    const std::uint16_t page = g.work.current_page;
    const std::uint16_t scene = page == 0 ? 0 : g.work.current_scene;
    p[tail_at] = g.story.actor_chosen;
    p[tail_at + 1] = g.story.current_actor;
    p[tail_at + 2] = std::uint8_t(page & 0xFF);
    p[tail_at + 3] = std::uint8_t(page >> 8);
    p[tail_at + 4] = std::uint8_t(scene & 0xFF);
    p[tail_at + 5] = std::uint8_t(scene >> 8);
    p[tail_at + 6] = loop.open ? 1 : 0;
    p[tail_at + 7] = std::uint8_t(loop.choice);
    return p;
}

Loop unpack(const Packed& p, Game& g) {
    for (int f = 0; f < flag_count; ++f)
        g.story.flags[std::size_t(f)] = (p[std::size_t(f / 8)] >> (f % 8)) & 1;
    auto actors = record_bytes(g.story.actors);
    std::copy(p.begin() + actors_at, p.begin() + tail_at, actors.begin());
    g.story.actor_chosen = p[tail_at];
    g.story.current_actor = p[tail_at + 1];
    g.work.current_page = std::uint16_t(p[tail_at + 2] | (p[tail_at + 3] << 8));
    g.work.current_scene = std::uint16_t(p[tail_at + 4] | (p[tail_at + 5] << 8));
    return {p[tail_at + 6] != 0, p[tail_at + 7]};
}

bool flag_of(const Packed& p, int f) {
    return ((p[std::size_t(f / 8)] >> (f % 8)) & 1) != 0;
}
const ActorRecord& actor_of(const Packed& p, int a) {
    return *reinterpret_cast<const ActorRecord*>(p.data() + actors_at + std::size_t(4 * (a - 1)));
}
int scene_of_state(const Packed& p) {
    const int page = p[tail_at + 2] | (p[tail_at + 3] << 8);
    return page == 0 ? -1 : p[tail_at + 4] | (p[tail_at + 5] << 8);
}
bool loop_of(const Packed& p) {
    return p[tail_at + 6] != 0;
}
int choice_of(const Packed& p) {
    return p[tail_at + 7];
}

// One pick from a state, through the engine's steps.
struct Step {
    Packed after{};
    bool ended = false;
    PageShown shown;
};

class Explorer {
  public:
    Explorer(const ExploreChapter& chapter, const EntryState& entry)
        : machine_(".", 0), game_(make_game(machine_)) {
        Game& g = *game_;
        g.tables.image_sets = chapter.story.image_sets;
        g.tables.hotspots = chapter.story.hotspots;
        g.tables.scenes = chapter.story.scenes;
        g.story.actors = chapter.story.actors;
        g.story.flags.fill(0);
        g.story.actor_chosen = 0;
        g.story.chapter = std::uint16_t(chapter.chapter);
        g.story.current_actor = entry.current_actor;
        g.work.current_page = entry.current_page;
        g.work.current_scene = entry.current_scene;
        root_ = pack(g, {});
        for (std::uint16_t h = 1; h <= hotspot_count; ++h)
            if (!cells_picking(chapter.story.hotspots, h).empty()) pickable_.push_back(h);
    }

    const Packed& root() const { return root_; }
    // The state a load of the game saved at the entry brings back.
    Packed after_load() {
        Game& g = *game_;
        unpack(root_, g);
        take_current_actor_page(g);
        return pack(g, {});
    }
    Game& game() { return *game_; }
    const std::vector<std::uint16_t>& pickable() const { return pickable_; }

    Step pick(const Packed& from, std::uint16_t h) {
        Game& g = *game_;
        const Loop loop = unpack(from, g);
        Step step;
        if (loop.open) {
            const ChoiceStep c = act_in_choice_loop(g, loop.choice, h);
            if (!c.confirmed) {
                step.after = pack(g, {true, c.choice});
                return step;
            }
            step.shown = finish_choice_loop(g, c.choice);
        } else if (begin_hotspot(g, h, step.shown)) {
            step.after = pack(g, {true, 0});
            return step;
        }
        step.ended = chapter_finished(g);
        step.after = pack(g, {});
        return step;
    }

  private:
    machine::Machine machine_;
    std::unique_ptr<Game> game_;
    Packed root_{};
    std::vector<std::uint16_t> pickable_;
};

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

struct Graph {
    std::vector<Packed> states;
    std::vector<std::uint32_t> parent;
    std::vector<std::uint8_t> via;
    std::vector<std::uint32_t> edge_begin;  // state i's edges: edge_begin[i] to edge_begin[i + 1]
    std::vector<Edge> edges;
    bool truncated = false;

    std::vector<std::uint16_t> path_to(std::uint32_t s) const {
        std::vector<std::uint16_t> path;
        for (; s != 0; s = parent[s]) path.push_back(via[s]);
        std::reverse(path.begin(), path.end());
        return path;
    }
};

Graph build_graph(Explorer& explorer, const Packed& root, std::size_t max_states,
                  std::vector<std::uint8_t>& end_actors) {
    Graph graph;
    StateHash hash{&graph.states};
    StateEqual equal{&graph.states};
    std::unordered_set<std::uint32_t, StateHash, StateEqual> known(1024, hash, equal);
    graph.states.push_back(root);
    graph.parent.push_back(0);
    graph.via.push_back(0);
    known.insert(0);
    end_actors.assign(actor_count + 1, 0);
    for (std::uint32_t s = 0; s < graph.states.size(); ++s) {
        graph.edge_begin.push_back(std::uint32_t(graph.edges.size()));
        const bool in_loop = loop_of(graph.states[s]);
        for (const std::uint16_t h : explorer.pickable()) {
            const bool loop_hotspot =
                h == hotspot_previous_choice || h == hotspot_next_choice || h == hotspot_confirm_choice;
            if (in_loop != loop_hotspot) continue;  // the others do nothing there
            const Packed from = graph.states[s];
            Step step = explorer.pick(from, h);
            Edge edge;
            edge.hotspot = std::uint8_t(h);
            if (step.shown.scene >= 0)
                edge.page = std::int16_t(step.shown.scene * 2 + step.shown.alternative);
            if (step.ended) {
                edge.to = end_of_chapter;
                for (int a = 1; a <= actor_count; ++a)
                    if (actor_of(step.after, a).page == page_end_marker) end_actors[std::size_t(a)] = 1;
            } else if (step.after == from && edge.page < 0) {
                continue;
            } else {
                graph.states.push_back(step.after);
                const std::uint32_t candidate = std::uint32_t(graph.states.size() - 1);
                const auto [found, fresh] = known.insert(candidate);
                if (!fresh) {
                    graph.states.pop_back();
                    edge.to = *found;
                } else if (graph.states.size() > max_states) {
                    known.erase(candidate);
                    graph.states.pop_back();
                    graph.truncated = true;
                    continue;
                } else {
                    graph.parent.push_back(s);
                    graph.via.push_back(std::uint8_t(h));
                    edge.to = candidate;
                }
            }
            graph.edges.push_back(edge);
        }
    }
    graph.edge_begin.push_back(std::uint32_t(graph.edges.size()));
    return graph;
}

// The states from which some sequence of picks ends the chapter.
std::vector<std::uint8_t> live_states(const Graph& graph) {
    const std::size_t n = graph.states.size();
    std::vector<std::uint32_t> in_begin(n + 1, 0);
    for (const Edge& e : graph.edges)
        if (e.to != end_of_chapter) ++in_begin[e.to + 1];
    for (std::size_t i = 0; i < n; ++i) in_begin[i + 1] += in_begin[i];
    std::vector<std::uint32_t> from(graph.edges.size());
    std::vector<std::uint32_t> fill(in_begin.begin(), in_begin.end() - 1);
    std::vector<std::uint8_t> live(n, 0);
    std::deque<std::uint32_t> todo;
    for (std::uint32_t s = 0; s < n; ++s)
        for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
            const Edge& edge = graph.edges[e];
            if (edge.to == end_of_chapter) {
                if (!live[s]) todo.push_back(s);
                live[s] = 1;
            } else {
                from[fill[edge.to]++] = s;
            }
        }
    while (!todo.empty()) {
        const std::uint32_t t = todo.front();
        todo.pop_front();
        for (std::uint32_t i = in_begin[t]; i < in_begin[t + 1]; ++i)
            if (!live[from[i]]) {
                live[from[i]] = 1;
                todo.push_back(from[i]);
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
    std::vector<std::uint32_t> came(graph.states.size(), no_state);
    std::vector<std::uint32_t> came_edge(graph.states.size(), no_state);
    std::deque<std::uint32_t> todo{start};
    came[start] = start;
    while (!todo.empty()) {
        const std::uint32_t s = todo.front();
        todo.pop_front();
        for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
            const Edge& edge = graph.edges[e];
            if (wanted(edge)) {
                Route route;
                route.edge = e;
                route.picks.push_back(edge.hotspot);
                for (std::uint32_t at = s; at != start; at = came[at])
                    route.picks.push_back(graph.edges[came_edge[at]].hotspot);
                std::reverse(route.picks.begin(), route.picks.end());
                return route;
            }
            if (edge.to == end_of_chapter || came[edge.to] != no_state) continue;
            came[edge.to] = s;
            came_edge[edge.to] = e;
            todo.push_back(edge.to);
        }
    }
    return {};
}

// The states from which a state outside a choice loop can be reached (a load needs one).
std::vector<std::uint8_t> escapable(const Graph& graph) {
    std::vector<std::uint8_t> out(graph.states.size(), 0);
    for (std::size_t s = 0; s < graph.states.size(); ++s) out[s] = loop_of(graph.states[s]) ? 0 : 1;
    for (bool changed = true; changed;) {
        changed = false;
        for (std::uint32_t s = 0; s < graph.states.size(); ++s) {
            if (out[s]) continue;
            for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
                const Edge& edge = graph.edges[e];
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
            static constexpr std::array<std::array<const char*, 3>, 3> names = {{
                {"Home", "Up", "PgUp"},
                {"Left", "", "Right"},
                {"End", "Down", "PgDn"},
            }};
            line += std::string(names[std::size_t(dy + 1)][std::size_t(dx + 1)]) + " ";
            column += dx;
            row += dy;
        }
        keys += line + "Enter  # hotspot " + std::to_string(h) + "\n";
    }
    return keys;
}

ChapterExploration explore_chapter(const ExploreChapter& chapter, const EntryState& entry,
                                   std::size_t max_states, bool want_tour) {
    ChapterExploration result;
    result.chapter = chapter.chapter;
    Explorer explorer(chapter, entry);
    std::vector<std::uint8_t> end_actors;
    const Graph graph = build_graph(explorer, explorer.root(), max_states, end_actors);
    result.states = graph.states.size();
    result.transitions = graph.edges.size();
    const SceneTable& scenes = chapter.story.scenes;
    const bool builtin = chapter.builtin;
    auto add = [&](bool note, const std::string& where, const std::string& text) {
        result.findings.push_back({note || builtin, where, text});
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
    for (std::uint32_t s = 0; s < graph.states.size(); ++s) {
        const Packed& p = graph.states[s];
        for (int f = 1; f < flag_count; ++f)
            if (flag_of(p, f)) ever_set[std::size_t(f)] = 1;
        for (int a = 1; a <= actor_count; ++a)
            if (actor_of(p, a).started != 0) started[std::size_t(a)] = 1;
        const int current = p[tail_at + 1];
        if (p[tail_at] != 0 && current >= 1 && current <= actor_count) portrait[std::size_t(current)] = 1;
        if (loop_of(p) && scene_of_state(p) >= 0) offered.insert({scene_of_state(p), choice_of(p)});
        for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
            const Edge& edge = graph.edges[e];
            if (edge.page >= 0) {
                shown[std::size_t(edge.page)] = 1;
                if (edge.to != end_of_chapter) waited[std::size_t(edge.page)] = 1;
            }
            if (edge.to == end_of_chapter || loop_of(p)) continue;
            const Packed& q = graph.states[edge.to];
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
                const Edge& edge = graph.edges[e];
                if (edge.hotspot != hotspot_confirm_choice) continue;
                const int current_actor = p[tail_at + 1];
                if (current_actor >= 1 && current_actor <= actor_count)
                    prepares[std::size_t(current_actor)] = 1;
            }
        }
    }
    for (int i = 0; i < scene_count * 2; ++i)
        if (shown[std::size_t(i)] && i % 2 == 0) opened_scenes.insert(i / 2);

    // Scenes, pages and choices.
    for (int sc = 0; sc < scene_count; ++sc) {
        const SceneRecord& scene = scenes[std::size_t(sc)];
        if (scene_is_empty(scene)) continue;
        const std::string where = record_where(chapter, scene_record(sc));
        const bool any = shown[std::size_t(2 * sc)] || shown[std::size_t(2 * sc + 1)];
        if (!any) {
            add(false, where, "never reached: no thread shows this scene");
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
                    add(false, where, page + " is never shown");
                continue;
            }
            if (!waited[id]) {
                std::string text = page +
                                   " is never on the screen while the game waits for a key: the chapter ends "
                                   "and the next chapter's opening replaces it at once";
                if (builtin) text += " (best left short or empty)";
                add(false, where, text);
            }
        }
        for (int j = 0; j < 3; ++j) {
            if (scene.choice_messages[std::size_t(j)] == 0) continue;
            if (j > 0 && scene.choice_messages[std::size_t(j - 1)] == 0)
                continue;  // the loop cannot reach it
            if (offered.count({sc, j}) == 0 && opened_scenes.count(sc) != 0)
                add(false, where,
                    "choice " + std::to_string(j + 1) + " (message " +
                        std::to_string(scene.choice_messages[std::size_t(j)]) + ") is never offered");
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
        for (std::uint32_t s = 0; s < graph.states.size(); ++s) {
            if (!live[s]) continue;
            for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
                const Edge& edge = graph.edges[e];
                if (edge.to == end_of_chapter || live[edge.to]) continue;
                const Packed& p = graph.states[s];
                const int from_scene = scene_of_state(p);
                const int to_scene = scene_of_state(graph.states[edge.to]);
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
                add(intended, where, text);
            }
        }
    }

    // Threads that never reach the end marker and do nothing for the others.
    for (int a = 1; a <= actor_count; ++a) {
        if (!started[std::size_t(a)] || end_actors[std::size_t(a)] || prepares[std::size_t(a)]) continue;
        add(false, record_where(chapter, "actor " + std::to_string(a)),
            chapter.names.actor(a) + "'s thread never reaches the end marker and moves no other thread on");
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
                    chapter.names.flag(f) + " is required but never set");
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
        std::vector<std::uint8_t> unused_ends;
        std::optional<Graph> own;
        if (loaded_state != explorer.root())
            own = build_graph(explorer, loaded_state, max_states, unused_ends);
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
                    if (in->edges[e].hotspot == h) {
                        const Edge& edge = in->edges[e];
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
                if (loop_of(in->states[at])) {
                    const Route out = route_from(*in, at, [&](const Edge& e) {
                        return e.to != end_of_chapter && !loop_of(in->states[e.to]);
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
        if (end.edge == no_state && !loop_of(in->states[at])) {
            load();
            end = route_from(*in, at, [](const Edge& e) { return e.to == end_of_chapter; });
        }
        walk(end);
        result.tour = tour;
    }
    return result;
}

}  // namespace morvantis::kit
