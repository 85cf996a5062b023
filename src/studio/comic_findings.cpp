/*
 * Runs the story explorer over the played chapters in order and turns what it finds into JSON.
 * Each chapter is entered with the actor, page and scene that the last one explored left behind,
 * so the order of the loop matters and a change in one chapter can reach those after it. A key
 * made from the story and the entry decides whether the exploration from the run before is used
 * again.
 */
#include "studio/comic_findings.h"

#include <chrono>

#include "game/record/rules.h"
#include "game/story/chapter0_tables.h"
#include "kit/explore_picks.h"
#include "kit/story_source.h"
#include "studio/story_map.h"

namespace morvantis::studio {

namespace {

using nlohmann::json;

std::string story_path(int chapter) {
    return "chapter" + std::to_string(chapter) + "/story.txt";
}

// The chapter's tables from its story source; chapter 0 plays the built-in tables. False for a chapter
// without a source that parses (the build tells why).
bool load(const SourceTree& tree, int n, kit::ExploreChapter& c) {
    c.chapter = n;
    if (n == 0) {
        c.story = {chapter0_actors(), chapter0_image_sets(), chapter0_hotspots(), chapter0_scenes()};
        c.builtin = true;
        return true;
    }
    const TreeFile file = tree.read(story_path(n));
    if (file.status != TreeStatus::ok) return false;
    auto source = read_chapter_story(tree, n, file.bytes, story_path(n));
    if (!source.ok()) return false;
    c.story = source.value().story;
    c.take_source(source.value(), story_path(n));
    // The choices' own words for a soft lock's picks, as the command line reads them from texteN.bin.
    if (const auto messages = chapter_messages(tree, n, file.bytes))
        for (std::size_t m = 0; m < messages->messages.size(); ++m)
            if (!messages->messages[m].empty())
                c.message_words[int(m + 1)] = kit::choice_words(messages->messages[m]);
    return true;
}

std::string key_of(const kit::ExploreChapter& c, const kit::EntryState& entry) {
    const kit::Bytes bytes = kit::story_bytes(c.story);
    std::string key(bytes.begin(), bytes.end());
    // The letter keeps neighbouring numbers apart: dead ends 1 and 2 give "d1d2", while 12 gives
    // "d12".
    for (const int s : c.intended_dead_ends) key += "d" + std::to_string(s);
    key += "e" + std::to_string(entry.current_actor) + ":" + std::to_string(entry.current_page) + ":" +
           std::to_string(entry.current_scene);
    return key;
}

std::string kind_of(const kit::ExploreFinding& f) {
    // Picks are tested first, so a finding that has them is a soft lock whatever its text says.
    if (!f.picks.empty()) return "soft lock";
    // This depends on the explorer's exact wording; if that changes, these findings fall through
    // to "note" or "problem".
    if (f.text.starts_with("never reached") || f.text.ends_with(" is never shown")) return "unseen";
    return f.note ? "note" : "problem";
}

json finding_json(const kit::ExploreChapter& c, const kit::ExploreFinding& f) {
    json out{{"chapter", c.chapter}, {"kind", kind_of(f)},    {"note", f.note}, {"where", f.where},
             {"text", f.text},       {"file", nullptr},       {"line", 0},      {"scene", -1},
             {"picks", f.picks},     {"steps", json::array()}};
    if (f.line != 0) {
        out["file"] = c.source_file;
        out["line"] = f.line;
    }
    // "scene 12" gives 12. std::stoi throws if no number follows the word, so the record must
    // carry one.
    if (f.record.starts_with("scene ")) out["scene"] = std::stoi(f.record.substr(6));
    // The pointer stands on cell 1,1 when the chapter is started on its own.
    int column = 1, row = 1;
    for (std::size_t i = 0; i < f.picks.size(); ++i) {
        const std::uint16_t h = f.picks[i];
        std::string keys = kit::pick_keys(c.story.hotspots, {h}, column, row);
        // Everything from the first "  #" on is cut, leaving the keys without the remark after
        // them.
        if (const auto cut = keys.find("  #"); cut != std::string::npos) keys.erase(cut);
        out["steps"].push_back(
            json{{"hotspot", h}, {"keys", keys}, {"words", i < f.pick_words.size() ? f.pick_words[i] : ""}});
    }
    return out;
}

}  // namespace

json ComicFindings::explore(const SourceTree& tree) {
    json out{{"findings", json::array()}, {"chapters", json::array()}};
    // The first chapter that loads is entered with the default state.
    kit::EntryState entry;
    kit::ExploreLimits limits;
    limits.max_states = 200'000;  // a studio's chapter: larger ones are for the explore command
    limits.max_bytes = std::size_t(256) << 20;
    // Filled afresh on each run, so a chapter that fails to load or is not arrived at loses its
    // old exploration.
    std::map<int, Kept> kept;
    for (const std::uint16_t n : played_chapters) {
        if (n == last_chapter) continue;  // its story is never played
        kit::ExploreChapter chapter;
        // A skipped chapter leaves `entry` alone, so the next one is entered as this one would
        // have been.
        if (!load(tree, n, chapter)) continue;
        const std::string key = key_of(chapter, entry);
        const auto begun = std::chrono::steady_clock::now();
        const auto before = kept_.find(n);
        // Explore when there is no earlier result, or when the story, its dead ends or the entry
        // differ.
        const bool again = before == kept_.end() || before->second.key != key;
        // Moving the old result out is possible because kept_ is replaced as a whole at the end
        // and this entry is not read again.
        kit::ChapterExploration e = again ? kit::explore_chapter(chapter, entry, limits, /*want_tour=*/false)
                                          : std::move(before->second.exploration);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
        out["chapters"].push_back(
            json{{"chapter", n}, {"explored", again}, {"ms", again ? ms : 0.0}, {"states", e.states}});
        for (const kit::ExploreFinding& f : e.findings) out["findings"].push_back(finding_json(chapter, f));
        // The findings so far are already in the output. Leaving before the store below means this
        // chapter is explored again on the next run.
        if (e.memory_bound_reached) break;  // the next chapter's entry is unknown
        // The next entry must be read before `e` is moved into the map on the following line.
        entry = {e.current_actor_after, e.current_page_after, e.current_scene_after};
        kept[n] = {key, std::move(e)};
    }
    kept_ = std::move(kept);
    return out;
}

}  // namespace morvantis::studio
