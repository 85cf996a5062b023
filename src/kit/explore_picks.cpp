/*
 * Words a path through the search's graph as steps a reader can follow. pick_steps walks the
 * states from the entry to a given one, finds the edge between each two, and gives step the state
 * before the pick and, unless the pick ends the chapter, the state after. step chooses the wording
 * by hotspot number; the name helpers try the source's names, then the record's, and their callers
 * fall back to plain numbers.
 */
#include "kit/explore_picks.h"

#include <optional>

#include "kit/story_graph.h"

namespace morvantis::kit {

namespace {

// The source's name, else the record's; "" for none.
std::string name_of(const ExploreChapter& c, std::map<int, std::string> StoryNames::*kind, int n) {
    for (const StoryNames* names : {&c.names, &c.recorded_names})
        if (const auto found = (names->*kind).find(n); found != (names->*kind).end()) return found->second;
    return "";
}

std::string actor_called(const ExploreChapter& c, int a) {
    const std::string name = name_of(c, &StoryNames::actors, a);
    return name.empty() ? "actor " + std::to_string(a) : name;
}

// A choice's text in quotes, else its message's name; "" for neither.
std::string choice_label(const ExploreChapter& c, int scene, int choice) {
    if (scene < 0 || scene >= scene_count) return "";
    // Choices count from 1 and the array from 0: choice 2 reads choice_messages[1]. A choice of 0
    // would index far out of range.
    const int message = c.story.scenes[std::size_t(scene)].choice_messages[std::size_t(choice - 1)];
    if (const auto words = c.message_words.find(message); words != c.message_words.end())
        return "\"" + words->second + "\"";
    return name_of(c, &StoryNames::messages, message);
}

// " to quay": the scene an edge shows, by its name, else as the page of the current actor's thread
// (" to page 2 of wren"); "" for none.
std::string shown(const ExploreChapter& c, const Edge& edge, const Packed& before) {
    if (edge.page < 0) return "";
    // An edge's page is scene * 2 + alternative, so 8 and 9 both give scene 4.
    const int scene = edge.page / 2;
    if (const std::string name = name_of(c, &StoryNames::scenes, scene); !name.empty()) return " to " + name;
    const int actor = current_actor_of(before);
    if (actor >= 1 && actor <= actor_count) {
        // Pages count from 1 at the thread's first scene: first scene 10 and scene 11 give page 2.
        // A scene outside the thread's page range is told by its scene number instead.
        const int page = scene - actor_of(before, actor).first_scene + 1;
        if (page >= 1 && page < page_end_marker)
            return " to page " + std::to_string(page) + " of " + actor_called(c, actor);
    }
    return " to scene " + std::to_string(scene);
}

std::string step(const ExploreChapter& c, const Edge& edge, const Packed& before,
                 const std::optional<Packed>& after) {
    const int hotspot = edge.hotspot;
    const std::string key = "pick:" + std::to_string(hotspot) + ")";
    // 0 when the chapter ended or no actor is chosen after the pick; the wording then leaves the
    // actor out.
    const int actor_after = after && actor_chosen_of(*after) ? current_actor_of(*after) : 0;
    switch (hotspot) {
        case 1:
            return "previous choice (" + key;
        case 2:
            return "next choice (" + key;
        case 3:
        case 4:
            return std::string(hotspot == 3 ? "previous" : "next") + " actor" +
                   (actor_after ? ", " + actor_called(c, actor_after) : "") + " (" + key;
        case 5:
            return "continue" + shown(c, edge, before) + " (" + key;
        case 6: {
            if (!loop_of(before)) return "confirm (" + key;
            // The state counts choices from 0, the text and choice_label from 1.
            const int choice = choice_of(before) + 1;
            const std::string label = choice_label(c, scene_of_state(before), choice);
            const std::string number = "choice " + std::to_string(choice);
            // With a label: choose "Snatch the chart" (choice 2, pick:6); without one: choose
            // choice 2 (pick:6).
            return "choose " + (label.empty() ? number + " (" : label + " (" + number + ", ") + key;
        }
        default:
            break;
    }
    // The hotspot by its own name and the actor it brings up, or by either.
    const std::string name = name_of(c, &StoryNames::hotspots, hotspot);
    const std::string actor = actor_after ? actor_called(c, actor_after) : "";
    // A hotspot named quay that brings up wren gives "pick quay (wren, pick:7)"; with no name of
    // its own, "pick wren (pick:7)".
    if (!name.empty()) return "pick " + name + " (" + (actor.empty() ? "" : actor + ", ") + key;
    return "pick " + (actor.empty() ? "hotspot " + std::to_string(hotspot) : actor) + " (" + key;
}

}  // namespace

std::string choice_words(const Bytes& message) {
    std::string words = message_words(message, 32);
    const std::size_t first = words.find_first_not_of("> -*");
    // A message of nothing but marks keeps them, so that the label is not blank.
    return first == std::string::npos ? words : words.substr(first);
}

std::vector<std::string> pick_steps(const ExploreChapter& chapter, const Graph& graph, std::uint32_t from,
                                    const Edge& last) {
    const std::vector<std::uint32_t> states = graph.states_to(from);
    std::vector<std::string> steps;
    for (std::size_t i = 0; i < states.size(); ++i) {
        // A state was found by the first of its parent's edges that leads to it (as Graph::path_to).
        Edge edge = last;
        if (i + 1 < states.size()) {
            // The scan has no end check: it relies on each state on the path being reached by a
            // kept edge of the one before it.
            std::uint32_t e = graph.edge_begin[states[i]];
            while (graph.edge_to[e] != states[i + 1]) ++e;
            edge = graph.edge(e);
        }
        std::optional<Packed> after;
        // end_of_chapter is a marker, not a state's number, so it must not be looked up in the
        // graph.
        if (edge.to != end_of_chapter) after = graph.state(edge.to);
        steps.push_back(step(chapter, edge, graph.state(states[i]), after));
    }
    return steps;
}

std::string picks_text(const std::vector<std::string>& steps) {
    std::string text = "after ";
    for (std::size_t i = 0; i < steps.size(); ++i) text += (i ? ", " : "") + steps[i];
    return text;
}

}  // namespace morvantis::kit
