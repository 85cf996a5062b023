// Writes the four tables as a story source that reads back to the same bytes: every field that is not
// 0 is written, the spare bytes included; lists keep their positions, with "-" for an empty entry.
// Whatever the names name is written by its name: a page by the name of the scene it shows, when that
// scene is named and shows something (the parser refuses a name for an empty one).
#include <algorithm>
#include <map>

#include "kit/story_analysis.h"
#include "kit/story_source.h"

namespace morvantis::kit {

namespace {

template <typename T>
bool all_zero(const T& record) {
    // Looks at the whole record, spare bytes included, so a record holding nothing but a spare
    // value is still written.
    const auto bytes = record_bytes(record);
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::string position(const Le16& x, const Le16& y) {
    return std::to_string(x.get()) + "," + std::to_string(y.get());
}
// For hotspot corners, which may be negative: a stored 0xFFFF is written as -1.
std::string signed_position(const Le16& x, const Le16& y) {
    return std::to_string(x.get_signed()) + "," + std::to_string(y.get_signed());
}

// A number by its name in `names`, or as it stands.
std::string named(const std::map<int, std::string>& names, int n) {
    const auto found = names.find(n);
    return found == names.end() ? std::to_string(n) : found->second;
}

// The entries up to the last that is not 0, "-" for those that are.
std::string number_list(std::span<const std::uint8_t> values, const std::map<int, std::string>& names) {
    // Only the zeros at the end are cut; one in the middle must stay as "-" or the later entries
    // would move up. Without names, 5 0 7 0 gives " 5 - 7". Each entry brings its own leading
    // space, so the list can follow its keyword directly.
    std::size_t end = values.size();
    while (end > 0 && values[end - 1] == 0) --end;
    std::string out;
    for (std::size_t i = 0; i < end; ++i)
        out += " " + (values[i] == 0 ? std::string("-") : named(names, values[i]));
    return out;
}

// What reads a page of a thread: the scene a page of an actor shows, for its name.
struct Pages {
    const ChapterStory& story;
    const StoryNames& names;
    std::string page(int actor, int page) const {
        // The end marker has a word of its own and must be caught before the page is turned into a
        // scene number.
        if (page == page_end_marker) return "end";
        // The actor number indexes the actor table below, so a number outside it, like page 0,
        // falls through to the plain number.
        if (actor >= 1 && actor <= actor_count && page >= 1 && page < page_end_marker) {
            // Page 1 is the actor's first scene: with first_scene 10, page 3 shows scene 10 + 3 -
            // 1 = 12. The sum can pass the end of the table, so it is compared with scene_count
            // before the scene is looked at.
            const int scene = story.actors[std::size_t(actor - 1)].first_scene + page - 1;
            const auto name = names.scenes.find(scene);
            if (scene < scene_count && name != names.scenes.end() &&
                !scene_is_empty(story.scenes[std::size_t(scene)]))
                return name->second;
        }
        return std::to_string(page);
    }
    std::string pairs(std::span<const PagePair> list) const {
        // A pair is empty only when both halves are 0; actor 4 with page 0 stops a thread and has
        // to be kept. Without names, 3:2, an empty pair and 4:0 give " 3:2 - 4:0".
        std::size_t end = list.size();
        while (end > 0 && list[end - 1].actor == 0 && list[end - 1].page == 0) --end;
        std::string out;
        for (std::size_t i = 0; i < end; ++i) {
            const PagePair& p = list[i];
            if (p.actor == 0 && p.page == 0) {
                out += " -";
                continue;
            }
            out += " " + named(names.actors, p.actor) + ":" + page(p.actor, p.page);
        }
        return out;
    }
};

bool any(std::span<const std::uint8_t> values) {
    return std::any_of(values.begin(), values.end(), [](std::uint8_t v) { return v != 0; });
}
bool any_pair(std::span<const PagePair> pairs) {
    return std::any_of(pairs.begin(), pairs.end(),
                       [](const PagePair& p) { return p.actor != 0 || p.page != 0; });
}

// Returns an empty string when the alternative holds nothing, which is how print_scene knows to
// leave out its line. A position alone is enough to have the line written, and one coordinate
// other than 0 writes both.
std::string alternative(const SceneRecord& s, std::size_t k, const StoryNames& names) {
    std::string out;
    if (s.alternatives[k].message != 0) out += " message " + named(names.messages, s.alternatives[k].message);
    if (s.alternatives[k].picture != 0) out += " picture " + named(names.pictures, s.alternatives[k].picture);
    if (s.positions[k].x.get() != 0 || s.positions[k].y.get() != 0)
        out += " at " + position(s.positions[k].x, s.positions[k].y);
    return out;
}

// Has to look at every field that print_scene writes for a choice; one left out here could lose a
// last choice that holds nothing else.
bool choice_used(const SceneRecord& s, std::size_t j) {
    return s.choice_messages[j] != 0 || any(s.choice_required_flags[j]) || any_pair(s.choice_pass_pages[j]) ||
           any_pair(s.choice_fail_pages[j]) || any(s.choice_set_flags[j]);
}

// Scenes are numbered from 0, so index is written as it stands, unlike actors and hotspots, which
// count from 1.
void print_scene(std::string& out, int index, const SceneRecord& s, const Pages& pages) {
    const StoryNames& names = pages.names;
    const auto scene_name = names.scenes.find(index);
    out += "\nscene " + std::to_string(index) +
           (scene_name == names.scenes.end() ? "" : " " + scene_name->second) + "\n";
    if (any(s.required_flags)) out += "  requires" + number_list(s.required_flags, names.flags) + "\n";
    if (const std::string a = alternative(s, 0, names); !a.empty()) out += "  show" + a + "\n";
    if (const std::string a = alternative(s, 1, names); !a.empty()) out += "  otherwise" + a + "\n";
    if (any(s.set_flags)) out += "  sets" + number_list(s.set_flags, names.flags) + "\n";
    // Only unused choices at the end are dropped. When the first and third are used, the second is
    // written as a bare "choice" line, so that the third keeps its place.
    std::size_t choices = 3;
    while (choices > 0 && !choice_used(s, choices - 1)) --choices;
    for (std::size_t j = 0; j < choices; ++j) {
        out += "  choice";
        if (s.choice_messages[j] != 0) out += " message " + named(names.messages, s.choice_messages[j]);
        if (any(s.choice_required_flags[j]))
            out += " requires" + number_list(s.choice_required_flags[j], names.flags);
        if (any_pair(s.choice_pass_pages[j])) out += " pass" + pages.pairs(s.choice_pass_pages[j]);
        if (any_pair(s.choice_fail_pages[j])) out += " fail" + pages.pairs(s.choice_fail_pages[j]);
        if (any(s.choice_set_flags[j])) out += " sets" + number_list(s.choice_set_flags[j], names.flags);
        out += "\n";
    }
    // The five spare bytes are written together or not at all, zeros included, because only their
    // order tells them apart: a lone 7 in spare2 gives "spare 0 0 7 0 0".
    const std::array<std::uint8_t, 5> spares = {s.spare0, s.spare1, s.spare2, s.spare3, s.spare4};
    if (any(spares)) {
        out += "  spare";
        for (const std::uint8_t b : spares) out += " " + std::to_string(b);
        out += "\n";
    }
}

}  // namespace

// Writes flags, actors, image sets, hotspots and scenes in that order, passing over records that
// are all 0, except for actors the tables refer to. Pages needs the whole story, since the name of
// a page depends on the actor's first scene and on what that scene holds.
std::string print_story_source(const ChapterStory& story, const StoryNames& names) {
    const Pages pages{story, names};
    std::string out = "# Story tables: actors, image sets, hotspots and scenes.\n\n";
    // Each named flag is declared, whether or not a scene uses it.
    for (const auto& [f, name] : names.flags) out += "flag " + name + " " + std::to_string(f) + "\n";
    if (!names.flags.empty()) out += "\n";
    // An actor whose record is all 0 is still written when the tables name it, so that its thread
    // shows in the source.
    std::array<bool, actor_count + 1> referenced{};
    // Numbers outside the actor table, 0 among them, are passed over, as they would index past the
    // array or mean no actor. Slot 0 stays unused, so the array is indexed by actor number.
    const auto name = [&](int a) {
        if (a >= 1 && a <= actor_count) referenced[std::size_t(a)] = true;
    };
    // Both places that can refer to an actor are searched: the hotspots, and the pass and fail
    // pages of the choices.
    for (const HotspotRecord& h : story.hotspots)
        for (const std::uint8_t a : h.actor_numbers) name(a);
    for (const SceneRecord& s : story.scenes)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 4; ++k) {
                name(s.choice_pass_pages[j][k].actor);
                name(s.choice_fail_pages[j][k].actor);
            }
    for (std::size_t i = 0; i < story.actors.size(); ++i) {
        const ActorRecord& a = story.actors[i];
        if (all_zero(a) && !referenced[i + 1]) continue;
        const auto actor_name = names.actors.find(int(i + 1));
        const auto first_name = names.scenes.find(a.first_scene);
        out += "actor " + std::to_string(i + 1) +
               (actor_name == names.actors.end() ? "" : " " + actor_name->second) + " first-scene " +
               (first_name == names.scenes.end() ? std::to_string(a.first_scene) : first_name->second);
        if (a.started != 0) out += " started " + std::to_string(a.started);
        // The actor's own page goes through the same naming as a page move, so it may come out as
        // a scene's name or as "end".
        if (a.page != 0) out += " page " + pages.page(int(i + 1), a.page);
        if (a.spare != 0) out += " spare " + std::to_string(a.spare);
        out += "\n";
    }
    for (std::size_t i = 0; i < story.image_sets.size(); ++i) {
        const ImageSetRecord& set = story.image_sets[i];
        if (all_zero(set)) continue;
        out += "\nimage-set " + std::to_string(first_image_set + i) + "\n";
        // The sixth picture has no position. When it is not 0, the loop below stops on its first
        // test and never reads a sixth coordinate; when it is 0, the count starts at 5.
        std::size_t entries = set.pictures[5] != 0 ? 6 : 5;
        while (entries > 0 && set.pictures[entries - 1] == 0 && set.picture_x[entries - 1].get() == 0 &&
               set.picture_y[entries - 1].get() == 0)
            --entries;
        for (std::size_t k = 0; k < entries; ++k) {
            // An entry that is all 0 before the last used one is still written, as "picture 0 at
            // 0,0", so that the later pictures keep their places.
            out += "  picture " +
                   (set.pictures[k] == 0 ? std::string("0") : named(names.pictures, set.pictures[k]));
            if (k < 5) out += " at " + position(set.picture_x[k], set.picture_y[k]);
            out += "\n";
        }
        // The count is written only when it differs from the number of picture lines, taken as 5
        // at most. Three pictures with count 3 need no line, with count 2 they get "count 2", and
        // six pictures with count 5 need none.
        if (set.count != std::min<std::size_t>(entries, 5))
            out += "  count " + std::to_string(set.count) + "\n";
        if (set.spare != 0) out += "  spare " + std::to_string(set.spare) + "\n";
    }
    bool first_hotspot = true;
    for (std::size_t i = 0; i < story.hotspots.size(); ++i) {
        const HotspotRecord& h = story.hotspots[i];
        if (all_zero(h)) continue;
        const auto hotspot_name = names.hotspots.find(int(i + 1));
        // Only the first hotspot written has a blank line before it, so the hotspots stand
        // together as one block even when the first records are empty.
        out += std::string(first_hotspot ? "\n" : "") + "hotspot " + std::to_string(i + 1) +
               (hotspot_name == names.hotspots.end() ? "" : " " + hotspot_name->second) + " at " +
               signed_position(h.x1, h.y1) + " to " + signed_position(h.x2, h.y2);
        first_hotspot = false;
        if (any(h.actor_numbers)) out += " actors" + number_list(h.actor_numbers, names.actors);
        if (h.spare != 0) out += " spare " + std::to_string(h.spare);
        out += "\n";
    }
    for (std::size_t i = 0; i < story.scenes.size(); ++i)
        if (!all_zero(story.scenes[i])) print_scene(out, int(i), story.scenes[i], pages);
    return out;
}

}  // namespace morvantis::kit
