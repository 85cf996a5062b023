// What the graph of states says: the findings, the walkthrough and the tour.
#include "kit/explorer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

#include "game/driver/command_reader.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "kit/explore_picks.h"
#include "kit/explore_search.h"
#include "kit/explore_tour.h"
#include "kit/story_analysis.h"

namespace morvantis::kit {

namespace {

// The line of the source that gives `record`, or of its clause `clause` ("otherwise", "choice 2") where
// the source writes one; 0 for none.
int source_line(const ExploreChapter& c, const std::string& record, const std::string& clause = {}) {
    if (c.source_file.empty()) return 0;
    if (!clause.empty())
        if (const auto place = c.places.find(record + " " + clause); place != c.places.end())
            return place->second.first;
    const auto line = c.lines.find(record);
    return line == c.lines.end() ? 0 : line->second;
}

std::string scene_record(int scene) {
    return "scene " + std::to_string(scene);
}

// The states for which `holds` is true, in order, looked at by the workers in runs of states.
template <typename Holds>
std::vector<std::uint32_t> states_where(const Graph& graph, Workers& workers, std::size_t jobs, Holds holds) {
    constexpr std::size_t states_per_run = 16384;
    const std::size_t runs = (graph.size() + states_per_run - 1) / states_per_run;
    std::vector<std::vector<std::uint32_t>> found(runs);
    workers.run(std::min(jobs, runs / 2 + 1), runs, [&](std::size_t, std::size_t r) {
        const std::uint32_t last = std::uint32_t(std::min(graph.size(), (r + 1) * states_per_run));
        for (std::uint32_t s = std::uint32_t(r * states_per_run); s < last; ++s)
            if (holds(s)) found[r].push_back(s);
    });
    std::vector<std::uint32_t> all;
    for (const auto& f : found) all.insert(all.end(), f.begin(), f.end());
    return all;
}

// The states from which some sequence of picks ends the chapter (`live`): those with an edge to the end,
// then those with an edge to one of them, until no more are found. Most edges lead to later states, so a
// pass from the last state back finds most at once; the workers then look whether another would find
// more.
bool reaches_the_end(const Graph& graph, const std::vector<std::uint8_t>& live, std::uint32_t s) {
    for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
        const std::uint32_t to = graph.edge_to[e];
        if (to == end_of_chapter || live[to]) return true;
    }
    return false;
}
void live_pass(const Graph& graph, std::vector<std::uint8_t>& live) {
    for (std::uint32_t s = std::uint32_t(graph.size()); s-- > 0;)
        if (!live[s] && reaches_the_end(graph, live, s)) live[s] = 1;
}
// After a first pass.
void complete_live(const Graph& graph, Workers& workers, std::size_t jobs, std::vector<std::uint8_t>& live) {
    while (!states_where(graph, workers, jobs, [&](std::uint32_t s) {
                return !live[s] && reaches_the_end(graph, live, s);
            }).empty())
        live_pass(graph, live);
}

bool is_intended(const ExploreChapter& c, int scene) {
    return scene >= 0 && c.intended_dead_ends.count(scene) != 0;
}

// The findings of one chapter, each a note when it is of the built-in story's own.
class Findings {
  public:
    Findings(const ExploreChapter& chapter, std::vector<ExploreFinding>& out)
        : chapter_(chapter), out_(out) {}
    // Of the chapter as a whole.
    ExploreFinding& add(bool note, const std::string& text) {
        return push(note, "chapter " + std::to_string(chapter_.chapter), text, {}, 0);
    }
    // Of `record` ("scene 5", "actor 3"), for a front end that shows it there, told at its line or at
    // that of its clause `clause`: "chapter 1 scene 5 (story.txt:40)".
    ExploreFinding& add_of(bool note, const std::string& record, const std::string& text,
                           const std::string& clause = {}) {
        const int line = source_line(chapter_, record, clause);
        std::string where = "chapter " + std::to_string(chapter_.chapter) + " " + record;
        if (line != 0) where += " (" + chapter_.source_file + ":" + std::to_string(line) + ")";
        return push(note, where, text, record, line);
    }

  private:
    ExploreFinding& push(bool note, std::string where, const std::string& text, std::string record,
                         int line) {
        out_.push_back({note || chapter_.builtin, std::move(where), text, std::move(record), line, {}, {}});
        return out_.back();
    }
    const ExploreChapter& chapter_;
    std::vector<ExploreFinding>& out_;
};

// The page of `scene` a thread on it stands on in state `p`, as the engine chooses it: 1, the one shown
// while a required flag is missing, or 0. A chapter only ever sets flags, and what a page sets once
// chosen leaves its required flags set, so the state's flags choose the page it shows, and shows again
// when the thread's page is played.
int alternative_in(const SceneRecord& scene, const Packed& p) {
    for (const std::uint8_t f : scene.required_flags)
        if (f != 0 && !flag_of(p, f)) return 1;
    return 0;
}

// The clause of a scene's page k: the page shown while a required flag is missing is its own line.
std::string page_clause(int k) {
    return k == 0 ? "" : "otherwise";
}

// The clause of a scene's choice j (0-2): its own line.
std::string choice_clause(int j) {
    return "choice " + std::to_string(j + 1);
}

// A scene's page k shows nothing: it is shown while a required flag is missing and the scene has no
// otherwise that gives it a message or a picture.
bool is_empty_page(int k, const MessagePicture& alt) {
    return k == 1 && alt.message == 0 && alt.picture == 0;
}
std::string empty_page_words() {
    return "an empty page: its requires has no otherwise";
}

// What the states and the edges of a chapter's graph say was shown, offered and set.
struct Seen {
    std::vector<std::uint8_t> shown =
        std::vector<std::uint8_t>(scene_count * 2, 0);  // by scene * 2 + alternative
    std::vector<std::uint8_t> waited =
        std::vector<std::uint8_t>(scene_count * 2, 0);  // shown while the game waits
    std::set<std::pair<int, int>> offered;              // (scene, choice)
    std::set<int> opened_scenes;                        // scenes whose first alternative was played
    std::array<std::uint8_t, flag_count> ever_set{};
    std::array<std::uint8_t, actor_count + 1> started{}, portrait{}, prepares{};
};

// What one worker's share of the states shows: the bits of Seen, and the flags set in some state.
struct SeenPart {
    Seen seen;
    Packed any_flag{};
    std::vector<std::uint8_t> offered_seen = std::vector<std::uint8_t>(scene_count * 256, 0);
};

void see_state(const Graph& graph, std::uint32_t s, SeenPart& part) {
    Seen& seen = part.seen;
    const Packed p = graph.state(s);
    for (std::size_t i = 0; i < flag_bytes; ++i) part.any_flag[i] |= p[i];
    for (int a = 1; a <= actor_count; ++a)
        if (actor_of(p, a).started != 0) seen.started[std::size_t(a)] = 1;
    const int current = current_actor_of(p);
    if (actor_chosen_of(p) && current >= 1 && current <= actor_count) seen.portrait[std::size_t(current)] = 1;
    const int scene = scene_of_state(p);
    if (loop_of(p) && scene >= 0 &&
        (scene >= scene_count || part.offered_seen[std::size_t(scene * 256 + choice_of(p))]++ == 0))
        seen.offered.insert({scene, choice_of(p)});
    for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
        const Edge edge = graph.edge(e);
        if (edge.page >= 0) {
            seen.shown[std::size_t(edge.page)] = 1;
            if (edge.to != end_of_chapter) seen.waited[std::size_t(edge.page)] = 1;
        }
        if (edge.to == end_of_chapter || loop_of(p)) continue;
        if (edge.hotspot == hotspot_continue && current >= 1 && current <= actor_count &&
            !seen.prepares[std::size_t(current)]) {
            // A page that moves another thread or sets a flag prepares the others' way to the end.
            const Packed q = graph.state(edge.to);
            bool moved = std::memcmp(p.data(), q.data(), flag_bytes) != 0;
            for (int a = 1; a <= actor_count; ++a)
                if (a != current && actor_of(p, a).page != actor_of(q, a).page) moved = true;
            if (moved) seen.prepares[std::size_t(current)] = 1;
        }
    }
    // A confirmed choice and a page applied at once.
    if (loop_of(p)) {
        for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e) {
            const Edge edge = graph.edge(e);
            if (edge.hotspot != hotspot_confirm_choice) continue;
            if (current >= 1 && current <= actor_count) seen.prepares[std::size_t(current)] = 1;
        }
    }
}

// The states are shared out in runs of consecutive states; each worker's findings are or-ed together.
// `alongside` is one worker's first item, work of one thread that the others need not wait for.
Seen what_the_graph_shows(const Graph& graph, Workers& workers, std::size_t jobs,
                          const std::function<void()>& alongside) {
    constexpr std::size_t states_per_run = 8192;
    const std::size_t runs = (graph.size() + states_per_run - 1) / states_per_run;
    std::vector<std::optional<SeenPart>> parts(workers.count());
    workers.run(std::min(jobs, runs / 2 + 1), runs + 1, [&](std::size_t worker, std::size_t item) {
        if (item == 0) return alongside();
        const std::size_t r = item - 1;
        if (!parts[worker]) parts[worker].emplace();
        const std::uint32_t last = std::uint32_t(std::min(graph.size(), (r + 1) * states_per_run));
        for (std::uint32_t s = std::uint32_t(r * states_per_run); s < last; ++s)
            see_state(graph, s, *parts[worker]);
    });
    Seen seen;
    Packed any_flag{};
    for (const auto& part : parts) {
        if (!part) continue;
        const Seen& p = part->seen;
        for (std::size_t i = 0; i < seen.shown.size(); ++i) {
            seen.shown[i] |= p.shown[i];
            seen.waited[i] |= p.waited[i];
        }
        seen.offered.insert(p.offered.begin(), p.offered.end());
        for (std::size_t a = 0; a < seen.started.size(); ++a) {
            seen.started[a] |= p.started[a];
            seen.portrait[a] |= p.portrait[a];
            seen.prepares[a] |= p.prepares[a];
        }
        for (std::size_t i = 0; i < flag_bytes; ++i) any_flag[i] |= part->any_flag[i];
    }
    for (int f = 1; f < flag_count; ++f) seen.ever_set[std::size_t(f)] = flag_of(any_flag, f) ? 1 : 0;
    for (int i = 0; i < scene_count * 2; ++i)
        if (seen.shown[std::size_t(i)] && i % 2 == 0) seen.opened_scenes.insert(i / 2);
    return seen;
}

// "its page (message 5, picture 3)", or with the story's names "its page, message 5 (quay) with
// picture 3 (harbour),"; k 1 is the page shown while a required flag is missing.
std::string page_text(const StoryNames& names, int k, const MessagePicture& alt) {
    const std::string page = k == 0 ? "its page" : "its page while a required flag is missing";
    if (is_empty_page(k, alt)) return page + " (" + empty_page_words() + ")";
    if (names.messages.count(alt.message) != 0 || names.pictures.count(alt.picture) != 0)
        return page + ", " + names.message(alt.message) + " with " + names.picture(alt.picture) + ",";
    return page + " (message " + std::to_string(alt.message) + ", picture " + std::to_string(alt.picture) +
           ")";
}

// Scenes never reached, pages never shown or never waited on, choices never offered.
void find_unseen_pages(Findings& findings, const ExploreChapter& chapter, const Seen& seen) {
    const SceneTable& scenes = chapter.story.scenes;
    const auto& shown = seen.shown;
    const auto& waited = seen.waited;
    const auto& offered = seen.offered;
    const auto& opened_scenes = seen.opened_scenes;
    const bool builtin = chapter.builtin;
    for (int sc = 0; sc < scene_count; ++sc) {
        const SceneRecord& scene = scenes[std::size_t(sc)];
        if (scene_is_empty(scene)) continue;
        const std::string record = scene_record(sc);
        const bool any = shown[std::size_t(2 * sc)] || shown[std::size_t(2 * sc + 1)];
        if (!any) {
            const bool named = chapter.names.scenes.count(sc) != 0;
            findings.add_of(
                false, record,
                "never reached: no thread shows " + (named ? chapter.names.scene(sc) : "this scene"));
            continue;
        }
        const bool needs_flags = std::any_of(scene.required_flags.begin(), scene.required_flags.end(),
                                             [](auto f) { return f != 0; });
        for (int k = 0; k < 2; ++k) {
            const MessagePicture& alt = scene.alternatives[std::size_t(k)];
            const std::string page = page_text(chapter.names, k, alt);
            const std::size_t id = std::size_t(2 * sc + k);
            if (k == 1 && !needs_flags) continue;
            if (!shown[id]) {
                if (k == 0 || alt.message != 0 || alt.picture != 0)
                    findings.add_of(false, record, page + " is never shown", page_clause(k));
                continue;
            }
            if (!waited[id]) {
                std::string text = page +
                                   " is never on the screen while the game waits for a key: the chapter ends "
                                   "and the next chapter's opening replaces it at once";
                if (builtin) text += " (best left short or empty)";
                findings.add_of(false, record, text, page_clause(k));
            }
        }
        for (int j = 0; j < 3; ++j) {
            if (scene.choice_messages[std::size_t(j)] == 0) continue;
            if (j > 0 && scene.choice_messages[std::size_t(j - 1)] == 0)
                continue;  // the loop cannot reach it
            if (offered.count({sc, j}) == 0 && opened_scenes.count(sc) != 0) {
                const int message = scene.choice_messages[std::size_t(j)];
                const std::string choice = choice_clause(j);
                findings.add_of(false, record,
                                chapter.names.messages.count(message) != 0
                                    ? choice + ", " + chapter.names.message(message) + ", is never offered"
                                    : choice + " (message " + std::to_string(message) + ") is never offered",
                                choice);
            }
        }
    }
}

// Soft locks: the picks that lead from a state where the chapter can still end into one where it
// cannot, once for each scene and pick, with the shortest way there. Returns whether the chapter can end.
bool find_soft_locks(Findings& findings, const ExploreChapter& chapter, const Graph& graph,
                     const std::vector<std::uint8_t>& live, Workers& workers, std::size_t jobs) {
    const SceneTable& scenes = chapter.story.scenes;
    const bool builtin = chapter.builtin;
    bool can_end = false;
    can_end = !live.empty() && live[0] != 0;
    if (!can_end) {
        findings.add(false, "the chapter can never end: no pick ever gives a thread the end marker");
    } else {
        std::set<std::tuple<int, int, int>> reported;
        // The states where the chapter can still end with a pick after which it cannot.
        const std::vector<std::uint32_t> leaving = states_where(graph, workers, jobs, [&](std::uint32_t s) {
            if (!live[s]) return false;
            for (std::uint32_t e = graph.edge_begin[s]; e < graph.edge_begin[s + 1]; ++e)
                if (graph.edge_to[e] != end_of_chapter && !live[graph.edge_to[e]]) return true;
            return false;
        });
        for (const std::uint32_t s : leaving) {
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
                // Each by its number and, where the story names it, its name: a choice by its
                // message's.
                const StoryNames& names = chapter.names;
                std::string how = names.hotspot(edge.hotspot);
                if (choice >= 0) {
                    how = "choice " + std::to_string(choice + 1);
                    const std::string name =
                        from_scene < 0
                            ? ""
                            : StoryNames::name_of(
                                  names.messages,
                                  scenes[std::size_t(from_scene)].choice_messages[std::size_t(choice)]);
                    if (!name.empty()) how += " (" + name + ")";
                }
                if (from_scene >= 0) how += " of " + names.scene(from_scene);
                std::string text = "the chapter can no longer end once " + how + " leads ";
                int k = 0;  // the page of to_scene the thread stands on
                if (to_scene >= 0) {
                    const SceneRecord& scene = scenes[std::size_t(to_scene)];
                    k = alternative_in(scene, graph.state(edge.to));
                    const MessagePicture& alt = scene.alternatives[std::size_t(k)];
                    if (is_empty_page(k, alt))
                        text += "to this page (" + empty_page_words() + ")";
                    else if (names.messages.count(alt.message) != 0)
                        text += "to this page, " + names.message(alt.message);
                    else
                        text += "to this page (message " + std::to_string(alt.message) + ")";
                } else {
                    text += "here";
                }
                std::vector<std::string> steps = pick_steps(chapter, graph, s, edge);
                text += ", " + picks_text(steps);
                const bool intended =
                    is_intended(chapter, to_scene) || (to_scene < 0 && is_intended(chapter, from_scene));
                if (intended) text += "; marked as meant";
                if (builtin) text += "; the built-in story's own dead end";
                // At the page it leads to, whose dead-end mark makes it meant and which the text names
                // the move into; a move that leads to no page is told at that move.
                const int at = to_scene >= 0 ? to_scene : from_scene;
                const std::string clause =
                    to_scene < 0 && choice >= 0 ? choice_clause(choice) : page_clause(k);
                ExploreFinding& finding = at >= 0 ? findings.add_of(intended, scene_record(at), text, clause)
                                                  : findings.add(intended, text);
                finding.picks = std::move(path);
                finding.pick_words = std::move(steps);
            }
        }
    }

    return can_end;
}

// Threads that never reach the end marker and do nothing for the others.
void find_idle_threads(Findings& findings, const ExploreChapter& chapter, const Graph& graph,
                       const Seen& seen) {
    const auto& started = seen.started;
    const auto& prepares = seen.prepares;
    for (int a = 1; a <= actor_count; ++a) {
        if (!started[std::size_t(a)] || ((graph.end_actors >> a) & 1) != 0 || prepares[std::size_t(a)])
            continue;
        findings.add_of(
            false, "actor " + std::to_string(a),
            chapter.names.actor(a) + "'s thread never reaches the end marker and moves no other thread on");
    }
}

// Flags required but never set, and set but never required.
void find_flag_findings(Findings& findings, const ExploreChapter& chapter, const Seen& seen) {
    const SceneTable& scenes = chapter.story.scenes;
    const auto& shown = seen.shown;
    const auto& offered = seen.offered;
    const auto& ever_set = seen.ever_set;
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
        // Each flag by the first clause that requires it: the scene's own requires, else a choice's.
        std::map<int, std::string> needs;
        for (const int f : scene.required_flags) needs.emplace(f, "");
        for (int j = 0; j < 3; ++j)
            if (offered.count({sc, j}) || (j == 0 && scene.choice_messages[0] == 0))
                for (const int f : scene.choice_required_flags[std::size_t(j)])
                    needs.emplace(f, choice_clause(j));
        for (const auto& [f, clause] : needs)
            if (f != 0 && !ever_set[std::size_t(f)])
                findings.add_of(false, scene_record(sc), chapter.names.flag(f) + " is required but never set",
                                clause);
    }
    for (int f = 1; f < flag_count; ++f)
        if (ever_set[std::size_t(f)] && required.count(f) == 0)
            findings.add(true, chapter.names.flag(f) + " is set but never required");
}

// Messages and pictures of the chapter's files that nothing shows.
void find_unshown_files(Findings& findings, const ExploreChapter& chapter, const Seen& seen) {
    const SceneTable& scenes = chapter.story.scenes;
    const auto& shown = seen.shown;
    const auto& offered = seen.offered;
    const auto& portrait = seen.portrait;
    std::set<int> messages_used = {message_slot_prompt, message_after_slot};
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
        if (n > 0) findings.add(true, what + " of " + file + " never shown: " + unused);
    };
    list_unused(chapter.messages_in_file, messages_used, "messages",
                "texte" + std::to_string(chapter.chapter) + ".bin");
    list_unused(pictures_in_bank, pictures_used, "pictures",
                "image" + std::to_string(chapter.chapter) + ".bin");
}

}  // namespace

const std::size_t explore_bytes_per_state_at_least = graph_bytes_per_state_at_least();

void ExploreChapter::take_source(const StorySource& source, std::string file) {
    names = source.names;
    lines = source.lines;
    places = source.places;
    intended_dead_ends = source.dead_ends;
    source_file = std::move(file);
}

ChapterExploration explore_chapter(const ExploreChapter& chapter, const EntryState& entry,
                                   const ExploreLimits& limits, bool want_tour, ExploreProgress* progress) {
    ChapterExploration result;
    result.chapter = chapter.chapter;
    Explorer explorer(chapter, entry);
    Workers workers(limits.jobs);
    const Graph graph = build_graph(explorer, chapter, entry, explorer.root(), limits, workers, progress);
    result.states = graph.size();
    result.transitions = graph.edge_count();
    result.table_bytes = graph.bytes;
    if (graph.out_of_memory) {
        result.memory_bound_reached = true;
        return result;
    }
    Findings findings(chapter, result.findings);
    if (graph.truncated)
        findings.add(false, "stopped at " + std::to_string(limits.max_states) +
                                " states (--max-states); the findings cover those");
    // The live states' first pass, on one thread, alongside the pass over the states.
    std::vector<std::uint8_t> live(graph.size(), 0);
    const Seen seen = what_the_graph_shows(graph, workers, limits.jobs, [&] { live_pass(graph, live); });
    complete_live(graph, workers, limits.jobs, live);
    find_unseen_pages(findings, chapter, seen);
    result.can_end = find_soft_locks(findings, chapter, graph, live, workers, limits.jobs);
    find_idle_threads(findings, chapter, graph, seen);
    find_flag_findings(findings, chapter, seen);
    find_unshown_files(findings, chapter, seen);
    if (!result.can_end) return result;

    // The walkthrough, and what it leaves for the next chapter.
    result.walkthrough = shortest_way_to_the_end(graph);
    Packed at = explorer.root();
    for (const std::uint16_t h : result.walkthrough) at = explorer.pick(at, h).after;
    const Game& g = explorer.game();
    result.current_actor_after = g.story.current_actor;
    result.current_page_after = g.work.current_page;
    result.current_scene_after = g.work.current_scene;

    if (want_tour) {
        Tour tour = tour_of(explorer, chapter, entry, limits, workers, graph, seen.waited);
        if (tour.memory_bound_reached) {
            result.memory_bound_reached = true;
            result.table_bytes = tour.table_bytes;
            return result;
        }
        result.tour = std::move(tour.picks);
    }
    return result;
}

}  // namespace morvantis::kit
