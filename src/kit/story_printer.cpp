// Writes the four tables as a story source that reads back to the same bytes: every field that is not
// 0 is written, the spare bytes included; lists keep their positions, with "-" for an empty entry.
#include <algorithm>

#include "kit/story_source.h"

namespace morvantis::kit {

namespace {

// The test runs over the raw bytes of the record, so a record whose only content is a spare byte
// still counts as filled and gets written.
template <typename T>
bool all_zero(const T& record) {
    const auto bytes = record_bytes(record);
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// The same sixteen bits can be spelled two ways: 0xFFFF is 65535 here and -1 in signed_position.
// The parser masks either spelling back to the same value.
std::string position(const Le16& x, const Le16& y) {
    return std::to_string(x.get()) + "," + std::to_string(y.get());
}
std::string signed_position(const Le16& x, const Le16& y) {
    return std::to_string(x.get_signed()) + "," + std::to_string(y.get_signed());
}

// The entries up to the last that is not 0, "-" for those that are.
std::string number_list(std::span<const std::uint8_t> values) {
    // Trailing zeros can go because the parser leaves the entries it is not given at 0. For 3, 0,
    // 7, 0, 0 the end stops at 3 and the text is " 3 - 7".
    std::size_t end = values.size();
    while (end > 0 && values[end - 1] == 0) --end;
    std::string out;
    for (std::size_t i = 0; i < end; ++i)
        out += " " + (values[i] == 0 ? std::string("-") : std::to_string(values[i]));
    return out;
}

// Trims as number_list does, but an entry is empty only when both halves are 0. A pair of actor 0
// and page 4 is written "0:4", since "-" would lose the 4.
std::string pair_list(std::span<const PagePair> pairs) {
    std::size_t end = pairs.size();
    while (end > 0 && pairs[end - 1].actor == 0 && pairs[end - 1].page == 0) --end;
    std::string out;
    for (std::size_t i = 0; i < end; ++i) {
        const PagePair& p = pairs[i];
        if (p.actor == 0 && p.page == 0) {
            out += " -";
            continue;
        }
        out += " " + std::to_string(p.actor) + ":" +
               (p.page == page_end_marker ? std::string("end") : std::to_string(p.page));
    }
    return out;
}

bool any(std::span<const std::uint8_t> values) {
    return std::any_of(values.begin(), values.end(), [](std::uint8_t v) { return v != 0; });
}
bool any_pair(std::span<const PagePair> pairs) {
    return std::any_of(pairs.begin(), pairs.end(),
                       [](const PagePair& p) { return p.actor != 0 || p.page != 0; });
}

// Builds what follows "show" or "otherwise". An empty result tells print_scene to leave the whole
// line out. A position is written if either coordinate is not 0, so 0,40 keeps its 0.
std::string alternative(const SceneRecord& s, std::size_t k) {
    std::string out;
    if (s.alternatives[k].message != 0) out += " message " + std::to_string(s.alternatives[k].message);
    if (s.alternatives[k].picture != 0) out += " picture " + std::to_string(s.alternatives[k].picture);
    if (s.positions[k].x.get() != 0 || s.positions[k].y.get() != 0)
        out += " at " + position(s.positions[k].x, s.positions[k].y);
    return out;
}

// Must look at the same five fields that print_scene writes for a choice; a field tested in one
// place only could drop data from the end of the scene.
bool choice_used(const SceneRecord& s, std::size_t j) {
    return s.choice_messages[j] != 0 || any(s.choice_required_flags[j]) || any_pair(s.choice_pass_pages[j]) ||
           any_pair(s.choice_fail_pages[j]) || any(s.choice_set_flags[j]);
}

void print_scene(std::string& out, int index, const SceneRecord& s) {
    out += "\nscene " + std::to_string(index) + "\n";
    if (any(s.required_flags)) out += "  requires" + number_list(s.required_flags) + "\n";
    if (const std::string a = alternative(s, 0); !a.empty()) out += "  show" + a + "\n";
    if (const std::string a = alternative(s, 1); !a.empty()) out += "  otherwise" + a + "\n";
    if (any(s.set_flags)) out += "  sets" + number_list(s.set_flags) + "\n";
    // The parser numbers choices by counting their lines, so only unused ones at the end may be
    // dropped. With choices 0 and 2 in use, choice 1 is written as a bare "choice" line to hold
    // its place.
    std::size_t choices = 3;
    while (choices > 0 && !choice_used(s, choices - 1)) --choices;
    for (std::size_t j = 0; j < choices; ++j) {
        out += "  choice";
        if (s.choice_messages[j] != 0) out += " message " + std::to_string(s.choice_messages[j]);
        if (any(s.choice_required_flags[j])) out += " requires" + number_list(s.choice_required_flags[j]);
        if (any_pair(s.choice_pass_pages[j])) out += " pass" + pair_list(s.choice_pass_pages[j]);
        if (any_pair(s.choice_fail_pages[j])) out += " fail" + pair_list(s.choice_fail_pages[j]);
        if (any(s.choice_set_flags[j])) out += " sets" + number_list(s.choice_set_flags[j]);
        out += "\n";
    }
    // The parser fills the spare bytes by position, so one that is not 0 brings out all five.
    const std::array<std::uint8_t, 5> spares = {s.spare0, s.spare1, s.spare2, s.spare3, s.spare4};
    if (any(spares)) {
        out += "  spare";
        for (const std::uint8_t b : spares) out += " " + std::to_string(b);
        out += "\n";
    }
}

}  // namespace

// Flag and actor names and dead-end marks are not part of ChapterStory, so a source that is parsed
// and printed again comes out without them.
std::string print_story_source(const ChapterStory& story) {
    std::string out = "# Story tables: actors, image sets, hotspots and scenes.\n\n";
    // An actor whose record is all 0 is still written when the tables name it, so that its thread
    // shows in the source.
    std::array<bool, actor_count + 1> named{};
    // Actor 0 is an empty entry and a number above actor_count has no record, so both are passed
    // over here and never index the array.
    const auto name = [&](int a) {
        if (a >= 1 && a <= actor_count) named[std::size_t(a)] = true;
    };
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
        // The table counts from 0 and actor numbers from 1, hence the shift: record 0 is actor 1.
        if (all_zero(a) && !named[i + 1]) continue;
        out += "actor " + std::to_string(i + 1) + " first-scene " + std::to_string(a.first_scene);
        if (a.started != 0) out += " started " + std::to_string(a.started);
        if (a.page != 0)
            out += " page " + (a.page == page_end_marker ? std::string("end") : std::to_string(a.page));
        if (a.spare != 0) out += " spare " + std::to_string(a.spare);
        out += "\n";
    }
    for (std::size_t i = 0; i < story.image_sets.size(); ++i) {
        const ImageSetRecord& set = story.image_sets[i];
        if (all_zero(set)) continue;
        out += "\nimage-set " + std::to_string(first_image_set + i) + "\n";
        // Starts from six only if the sixth number is set. The loop then stops on that number
        // before it looks for a sixth position, which the record does not have.
        std::size_t entries = set.pictures[5] != 0 ? 6 : 5;
        while (entries > 0 && set.pictures[entries - 1] == 0 && set.picture_x[entries - 1].get() == 0 &&
               set.picture_y[entries - 1].get() == 0)
            --entries;
        // An entry of zeros in the middle is written as "picture 0 at 0,0", so that the entries
        // after it keep their places.
        for (std::size_t k = 0; k < entries; ++k) {
            out += "  picture " + std::to_string(set.pictures[k]);
            if (k < 5) out += " at " + position(set.picture_x[k], set.picture_y[k]);
            out += "\n";
        }
        // The count is written only when it differs from the entries listed, capped at five: three
        // entries with a stored count of 3 need no line, while a stored 2 does.
        if (set.count != std::min<std::size_t>(entries, 5))
            out += "  count " + std::to_string(set.count) + "\n";
        if (set.spare != 0) out += "  spare " + std::to_string(set.spare) + "\n";
    }
    bool first_hotspot = true;
    for (std::size_t i = 0; i < story.hotspots.size(); ++i) {
        const HotspotRecord& h = story.hotspots[i];
        if (all_zero(h)) continue;
        // The corners are written even when both are 0,0, because the parser requires them on a
        // hotspot line.
        out += std::string(first_hotspot ? "\n" : "") + "hotspot " + std::to_string(i + 1) + " at " +
               signed_position(h.x1, h.y1) + " to " + signed_position(h.x2, h.y2);
        first_hotspot = false;
        if (any(h.actor_numbers)) out += " actors" + number_list(h.actor_numbers);
        if (h.spare != 0) out += " spare " + std::to_string(h.spare);
        out += "\n";
    }
    // Scene indexes start at 0, so i is passed on without the shift that actors and hotspots get.
    for (std::size_t i = 0; i < story.scenes.size(); ++i)
        if (!all_zero(story.scenes[i])) print_scene(out, int(i), story.scenes[i]);
    return out;
}

}  // namespace morvantis::kit
