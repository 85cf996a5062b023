/*
 * Writes the story tables as the text of a Graphviz graph, and cuts message bytes down to the
 * short plain text its scene boxes carry. story_graph_dot first follows the threads from their
 * starts; the pages reached decide which actor's cluster a scene belongs to and, with the scenes
 * that are not empty, which boxes are drawn. Clusters, boxes, hotspot arrows, choice arrows, stops
 * and flag arrows are then appended to one string. Boxes and arrows take their node names from the
 * same helper, so they meet.
 */
#include "kit/story_graph.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game/record/rules.h"
#include "kit/font_codes.h"
#include "kit/story_analysis.h"

namespace morvantis::kit {

namespace {

std::string quoted(const std::string& s) {
    // Line breaks become the label's own \n; quotes are escaped.
    std::string out = "\"";
    for (const char c : s) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        // The backslash is escaped too: one at the end of a name would otherwise swallow the
        // closing quote.
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

std::string scene_node(int s) {
    return "scene" + std::to_string(s);
}

// How many characters of a page's message a box shows.
constexpr std::size_t words_in_box = 40;

// Builds up to three parts per alternative: with message 12 not at hand and picture 3, the second
// one reads "otherwise, message 12", then "picture 3" on a line of its own.
std::string scene_label(int s, const SceneRecord& scene, const MessageSet* messages) {
    std::string label = "scene " + std::to_string(s);
    for (std::size_t k = 0; k < 2; ++k) {
        const MessagePicture& alt = scene.alternatives[k];
        if (alt.message == 0 && alt.picture == 0) continue;
        std::string parts = k == 0 ? "" : "otherwise";
        // Message numbers count from 1, so message 3 is messages[2]; 0 means none, and a number
        // past the end is shown as a number.
        const bool known =
            messages != nullptr && alt.message != 0 && alt.message <= messages->messages.size();
        if (known) {
            parts += (parts.empty() ? "\"" : " \"") +
                     message_words(messages->messages[std::size_t(alt.message - 1)], words_in_box) + "\"";
        } else if (alt.message) {
            parts += (parts.empty() ? "message " : ", message ") + std::to_string(alt.message);
        }
        if (alt.picture)
            parts += std::string(parts.empty() ? "" : "\n") + "picture " + std::to_string(alt.picture);
        label += "\n" + parts;
    }
    return label;
}

}  // namespace

std::string message_words(const Bytes& message, std::size_t most) {
    // The message's words, as UTF-8 (as Graphviz reads its labels) with their lengths in characters.
    std::vector<std::pair<std::string, std::size_t>> words(1);
    // Starts a new word only when the last one has characters, so runs of spaces leave no empty
    // words; at most the last is empty, and it is dropped after the loop.
    const auto next_word = [&words] {
        if (!words.back().first.empty()) words.emplace_back();
    };
    for (std::size_t i = 0; i < message.size(); ++i) {
        const std::uint8_t b = message[i];
        if (b == code_move || b == code_colour) {
            // Skips the code's operands, two for a move and one for a colour, while the loop's own
            // step passes the code. A move also ends the word, but a colour change may fall inside
            // one. A code cut off by the end of the message just ends the loop.
            i += b == code_move ? 2 : 1;
            if (b == code_move) next_word();
            continue;
        }
        if (b == code_newline || b == ' ') {
            next_word();
            continue;
        }
        const std::optional<char32_t> c = character_for_font_byte(b);
        // A byte that stands for no character is dropped without ending the word.
        if (!c) continue;
        std::string& text = words.back().first;
        const char32_t u = *c;
        if (u < 0x80) {
            text += char(u);
        } else if (u < 0x800) {
            // Two-byte form: U+00E9 becomes 0xC3 0xA9, yet adds 1 to the word's length, which
            // counts characters.
            text += char(0xC0 | (u >> 6));
            text += char(0x80 | (u & 0x3F));
        } else {
            text += char(0xE0 | (u >> 12));
            text += char(0x80 | ((u >> 6) & 0x3F));
            text += char(0x80 | (u & 0x3F));
        }
        ++words.back().second;
    }
    if (words.back().first.empty()) words.pop_back();
    std::string text;
    std::size_t length = 0;
    for (const auto& [word, characters] : words) {
        // Counts the joining space: after a word of 5 characters, one of 4 gives 5 + 1 + 4 = 10
        // and still fits a limit of 10. The dots are not counted.
        const std::size_t with = length + (text.empty() ? 0 : 1) + characters;
        if (with > most) return text.empty() ? word.substr(0, most) + "..." : text + "...";
        text += (text.empty() ? "" : " ") + word;
        length = with;
    }
    return text;
}

std::string story_graph_dot(const ChapterStory& story, const StoryNames& names, const MessageSet* messages) {
    const std::vector<ThreadPage> starts = thread_starts(story);
    const Reach reach = reach_from(story, starts);

    // Each scene in the cluster of the first actor whose reachable pages show it.
    std::map<int, int> owner;
    // The set is ordered by actor and then page, and emplace keeps the first entry, so a scene
    // shown by actors 2 and 5 goes to actor 2.
    for (const ThreadPage& p : reach.pages)
        if (const int s = scene_of(story, p); s >= 0) owner.emplace(s, p.first);
    // An empty scene gets a box only when a reachable page shows it; a filled one gets a box even
    // if unreachable.
    std::set<int> shown;
    for (int s = 0; s < scene_count; ++s)
        if (!scene_is_empty(story.scenes[std::size_t(s)]) || owner.count(s)) shown.insert(s);

    std::string out =
        "digraph story {\n  rankdir=LR;\n  node [shape=box, fontname=\"Helvetica\"];\n"
        "  edge [fontname=\"Helvetica\", fontsize=10];\n"
        "  end [shape=doublecircle, label=\"end\"];\n";
    for (int a = 1; a <= actor_count; ++a) {
        std::string members;
        for (const auto& [s, who] : owner)
            if (who == a) members += "    " + scene_node(s) + ";\n";
        if (members.empty()) continue;
        // Graphviz draws a frame around a subgraph only when its name begins with "cluster", so
        // the prefix matters.
        out += "  subgraph cluster_actor" + std::to_string(a) + " {\n    label=" + quoted(names.actor(a)) +
               ";\n" + members + "  }\n";
    }
    for (const int s : shown) {
        out += "  " + scene_node(s) +
               " [label=" + quoted(scene_label(s, story.scenes[std::size_t(s)], messages));
        // No owner means that no reachable page shows the scene, hence the grey.
        if (!owner.count(s)) out += ", style=filled, fillcolor=lightgrey";
        out += "];\n";
    }

    for (int h = first_actor_hotspot; h <= hotspot_count; ++h) {
        const HotspotRecord& hotspot = story.hotspots[std::size_t(h - 1)];
        bool declared = false;
        for (const std::uint8_t a : hotspot.actor_numbers) {
            if (a < 1 || a > actor_count) continue;
            const int s = scene_of(story, ThreadPage{a, 1});
            if (s < 0) continue;
            // The hotspot's node is written with its first usable actor, so a hotspot that leads
            // to no scene stays out of the graph.
            if (!declared) {
                out += "  hotspot" + std::to_string(h) + " [shape=ellipse, label=\"hotspot " +
                       std::to_string(h) + "\"];\n";
                declared = true;
            }
            out += "  hotspot" + std::to_string(h) + " -> " + scene_node(s) +
                   " [label=" + quoted(names.actor(a)) + "];\n";
        }
    }

    std::map<int, std::string> stops;  // the stop node of each actor whose thread a move stops
    for (const int s : shown) {
        for (const PageMove& m : scene_moves(story.scenes[std::size_t(s)])) {
            if (m.actor < 1 || m.actor > actor_count) continue;
            std::string target;
            // The end marker and 0 are sorted out before scene_of is asked, since neither is a
            // page of a thread.
            if (m.page == page_end_marker) {
                target = "end";
            } else if (m.page == 0) {
                target = "stop" + std::to_string(m.actor);
                stops.emplace(m.actor, target);
            } else if (const int t = scene_of(story, ThreadPage{m.actor, m.page}); t >= 0) {
                target = scene_node(t);
            } else {
                // A page outside the scene table has no box to point at, so its arrow is left out.
                continue;
            }
            // Choices count from 0 in the tables and from 1 in the label: choice 0 of the fail
            // pages reads "choice 1 fail".
            const std::string label =
                "choice " + std::to_string(m.choice + 1) + (m.fail ? " fail" : "") + "\n" +
                names.actor(m.actor) + " page " +
                (m.page == page_end_marker ? std::string("end") : std::to_string(m.page));
            out += "  " + scene_node(s) + " -> " + target + " [label=" + quoted(label) +
                   (m.fail ? ", style=dashed" : "") + "];\n";
        }
    }
    for (const auto& [a, node] : stops)
        out += "  " + node + " [shape=point, xlabel=" + quoted(names.actor(a) + " stops") + "];\n";

    // Flags: from the scenes that set them to the scenes that need them.
    std::map<int, std::set<int>> setters, needers;
    // Flags of the scene and of its choices are pooled, and the sets keep a scene once per flag
    // however often it names it. An entry of 0 is an empty place, not a flag.
    for (const int s : shown) {
        const SceneRecord& scene = story.scenes[std::size_t(s)];
        for (const std::uint8_t f : scene.set_flags)
            if (f) setters[f].insert(s);
        for (const auto& flags : scene.choice_set_flags)
            for (const std::uint8_t f : flags)
                if (f) setters[f].insert(s);
        for (const std::uint8_t f : scene.required_flags)
            if (f) needers[f].insert(s);
        for (const auto& flags : scene.choice_required_flags)
            for (const std::uint8_t f : flags)
                if (f) needers[f].insert(s);
    }
    // Draws one arrow for each pair of setter and needer; a scene that does both points at itself.
    // A flag nobody sets gets an empty set here and so no arrow.
    for (const auto& [f, users] : needers)
        for (const int from : setters[f])
            for (const int to : users)
                out += "  " + scene_node(from) + " -> " + scene_node(to) +
                       " [style=dotted, color=blue, label=" + quoted(names.flag(f)) + "];\n";
    out += "}\n";
    return out;
}

}  // namespace morvantis::kit
