#include "kit/explore_picks.h"

#include <optional>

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
    const int message = c.story.scenes[std::size_t(scene)].choice_messages[std::size_t(choice - 1)];
    if (const auto words = c.message_words.find(message); words != c.message_words.end())
        return "\"" + words->second + "\"";
    return name_of(c, &StoryNames::messages, message);
}

std::string step(const ExploreChapter& c, int hotspot, const Packed& before,
                 const std::optional<Packed>& after) {
    const std::string key = "pick:" + std::to_string(hotspot) + ")";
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
            return "continue (" + key;
        case 6: {
            if (!loop_of(before)) return "confirm (" + key;
            const int choice = choice_of(before) + 1;
            const std::string label = choice_label(c, scene_of_state(before), choice);
            const std::string number = "choice " + std::to_string(choice);
            return "choose " + (label.empty() ? number + " (" : label + " (" + number + ", ") + key;
        }
        default:
            break;
    }
    // The hotspot by its own name and the actor it brings up, or by either.
    const std::string name = name_of(c, &StoryNames::hotspots, hotspot);
    const std::string actor = actor_after ? actor_called(c, actor_after) : "";
    if (!name.empty()) return "pick " + name + " (" + (actor.empty() ? "" : actor + ", ") + key;
    return "pick " + (actor.empty() ? "hotspot " + std::to_string(hotspot) : actor) + " (" + key;
}

}  // namespace

std::string picks_text(const ExploreChapter& chapter, const Graph& graph, std::uint32_t from,
                       const Edge& last) {
    const std::vector<std::uint32_t> states = graph.states_to(from);
    std::vector<std::uint16_t> hotspots = graph.path_to(from);
    hotspots.push_back(last.hotspot);
    std::string text = "after ";
    for (std::size_t i = 0; i < hotspots.size(); ++i) {
        std::optional<Packed> after;
        if (i + 1 < states.size())
            after = graph.state(states[i + 1]);
        else if (last.to != end_of_chapter)
            after = graph.state(last.to);
        text += (i ? ", " : "") + step(chapter, hotspots[i], graph.state(states[i]), after);
    }
    return text;
}

}  // namespace morvantis::kit
