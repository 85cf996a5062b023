/*
 * Judges a chapter's story tables without playing them. Each scene is reduced to the page moves
 * its choices can make, and a search over pairs of actor and page follows those moves from where
 * threads start. The search does not ask whether flags are set, so it may reach more than a reader
 * can, and a scene it misses has no path at all through these moves. check_story joins this with
 * the table limits and the hotspot checks. Findings carry a record name such as "scene 5 choice 1
 * pass", which ties them to a source line.
 */
#include "kit/story_analysis.h"

#include <algorithm>
#include <deque>
#include <map>

#include "game/record/rules.h"
#include "kit/explorer.h"

namespace morvantis::kit {

namespace {

// Guards the actor tables, which are indexed by number - 1; 0 marks an unused slot.
bool valid_actor(int a) {
    return a >= 1 && a <= actor_count;
}
// Page 0 and the end marker lead to no scene, so neither may go through the first scene + page - 1
// sum.
bool moves_to_page(int page) {
    return page != 0 && page != page_end_marker;
}

// Choices are counted from 0 in the tables and from 1 in records, so choice 0 of scene 5 reads
// "scene 5 choice 1 pass".
std::string move_record(int scene, const PageMove& m) {
    return "scene " + std::to_string(scene) + " choice " + std::to_string(m.choice + 1) +
           (m.fail ? " fail" : " pass");
}

}  // namespace

// A scene counts as empty only when every byte is 0; check_story then does not complain that it is
// unreachable.
bool scene_is_empty(const SceneRecord& scene) {
    const auto bytes = record_bytes(scene);
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// Pages count from 1: with first scene 10, page 3 is scene 12. The result is -1 outside the scene
// table. The actor must be valid, as it is used as an index unchecked.
int scene_of(const ChapterStory& story, ThreadPage page) {
    const int s = story.actors[std::size_t(page.first - 1)].first_scene + page.second - 1;
    return s >= 0 && s < scene_count ? s : -1;
}

// Lists the moves in table order, with a choice's pass moves before its fail moves. Actor numbers
// are passed on as found, so callers must test them before using them as an index.
std::vector<PageMove> scene_moves(const SceneRecord& scene) {
    std::vector<PageMove> moves;
    for (int j = 0; j < 3; ++j) {
        // Choice 0 is always applied, at once or when confirmed; the others only while every choice
        // message up to theirs is there.
        if (j > 0 && (scene.choice_messages[0] == 0 || scene.choice_messages[std::size_t(j)] == 0 ||
                      (j == 2 && scene.choice_messages[1] == 0)))
            break;
        // A choice that requires no flag cannot fail, so its fail pages are left out even when
        // they are filled in.
        const auto& required = scene.choice_required_flags[std::size_t(j)];
        const bool can_fail =
            std::any_of(required.begin(), required.end(), [](std::uint8_t f) { return f != 0; });
        for (const bool fail : {false, true}) {
            if (fail && !can_fail) continue;
            const auto& pairs =
                fail ? scene.choice_fail_pages[std::size_t(j)] : scene.choice_pass_pages[std::size_t(j)];
            for (const PagePair& p : pairs)
                if (p.actor != 0) moves.push_back(PageMove{j, fail, p.actor, p.page});
        }
    }
    return moves;
}

// A thread can start in two ways: at page 1 through an actor hotspot, or at the page the actor's
// own record gives.
std::vector<ThreadPage> thread_starts(const ChapterStory& story) {
    std::vector<ThreadPage> starts;
    for (int h = first_actor_hotspot; h <= hotspot_count; ++h)
        for (const std::uint8_t a : story.hotspots[std::size_t(h - 1)].actor_numbers)
            if (valid_actor(a)) starts.emplace_back(a, 1);
    for (int a = 1; a <= actor_count; ++a)
        if (const int page = story.actors[std::size_t(a - 1)].page; moves_to_page(page))
            starts.emplace_back(a, page);
    // An actor may stand on several hotspots, or also have page 1 in its record; sorting brings
    // the equal pairs together so that unique can drop them.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

// A breadth-first search over (actor, page) pairs. A move may give a page to another actor, so the
// result can hold pages of actors that are not among the starts.
Reach reach_from(const ChapterStory& story, const std::vector<ThreadPage>& starts) {
    Reach reach;
    std::deque<ThreadPage> queue(starts.begin(), starts.end());
    reach.pages.insert(starts.begin(), starts.end());
    while (!queue.empty()) {
        const ThreadPage here = queue.front();
        queue.pop_front();
        const int s = scene_of(story, here);
        // A page outside the scene table stays in the reached set but leads nowhere;
        // story_limit_breaks reports such pages.
        if (s < 0) continue;
        for (const PageMove& m : scene_moves(story.scenes[std::size_t(s)])) {
            if (!valid_actor(m.actor)) continue;
            // The end marker only raises the flag. It is not a page, so the next test keeps it out
            // of the queue.
            if (m.page == page_end_marker) reach.end = true;
            if (!moves_to_page(m.page)) continue;
            // Only a pair not seen before is queued, which is what stops the search when a scene
            // leads back to itself.
            if (reach.pages.insert(ThreadPage{m.actor, m.page}).second) queue.emplace_back(m.actor, m.page);
        }
    }
    return reach;
}

// Looks at the numbers as they stand in the tables, whether or not play can get to them.
// scene_moves would hide some, such as the fail pages of a choice that requires nothing.
std::vector<StoryFinding> story_limit_breaks(const ChapterStory& story, const StoryNames& names) {
    std::vector<StoryFinding> found;
    // With first scene 70, page 3 would be scene 72, past the last one. A bad actor number returns
    // early, since it has no first scene to add to; actor_limit reports it.
    const auto page_limit = [&](const std::string& record, int actor, int page) {
        if (!valid_actor(actor) || !moves_to_page(page)) return;
        const int first = story.actors[std::size_t(actor - 1)].first_scene;
        if (first + page - 1 > scene_count - 1)
            found.push_back({record, names.actor(actor) + " page " + std::to_string(page) + " is scene " +
                                         std::to_string(first + page - 1) + " (first scene " +
                                         std::to_string(first) + " + page - 1); the scene table ends at 71"});
    };
    const auto actor_limit = [&](const std::string& record, int actor) {
        if (actor > actor_count) found.push_back({record, "actor " + std::to_string(actor) + " is not 1-20"});
    };
    const auto picture_limit = [&](const std::string& record, int picture) {
        if (picture > last_picture_number)
            found.push_back({record, "picture " + std::to_string(picture) + " is above 54"});
    };

    for (int a = 1; a <= actor_count; ++a)
        page_limit("actor " + std::to_string(a), a, story.actors[std::size_t(a - 1)].page);
    for (std::size_t i = 0; i < story.image_sets.size(); ++i) {
        const ImageSetRecord& set = story.image_sets[i];
        const std::string record = "image-set " + std::to_string(first_image_set + i);
        if (set.count > image_set_count)
            found.push_back({record, "count " + std::to_string(set.count) + " is above 5"});
        // A count that is too high has just been reported; the smaller bound keeps the loop inside
        // the picture array.
        for (std::size_t k = 0; k < std::min<std::size_t>(set.count, image_set_count); ++k)
            picture_limit(record + " picture " + std::to_string(k + 1), set.pictures[k]);
    }
    for (std::size_t h = 0; h < story.hotspots.size(); ++h) {
        const std::string record = "hotspot " + std::to_string(h + 1);
        for (const std::uint8_t a : story.hotspots[h].actor_numbers) {
            actor_limit(record, a);
            // Actor hotspots start their actors at page 1, so that page has to exist. Lower
            // hotspots start nobody and get only the actor test.
            if (h + 1 >= std::size_t(first_actor_hotspot)) page_limit(record, a, 1);
        }
    }
    for (int s = 0; s < scene_count; ++s) {
        const SceneRecord& scene = story.scenes[std::size_t(s)];
        for (std::size_t k = 0; k < 2; ++k)
            picture_limit("scene " + std::to_string(s) + (k == 0 ? " show" : " otherwise"),
                          scene.alternatives[k].picture);
        for (std::size_t j = 0; j < 3; ++j)
            for (const bool fail : {false, true})
                for (const PagePair& p : fail ? scene.choice_fail_pages[j] : scene.choice_pass_pages[j]) {
                    // Actor 0 marks an unused pair, whose page means nothing.
                    if (p.actor == 0) continue;
                    const std::string record = move_record(s, PageMove{int(j), fail, p.actor, p.page});
                    actor_limit(record, p.actor);
                    page_limit(record, p.actor, p.page);
                }
    }
    return found;
}

namespace {
constexpr int screen_width = 320;
constexpr int screen_height = 200;
}  // namespace

// Checks first that the hotspots the story relies on are there, then the rectangle of each one
// that is given.
std::vector<StoryFinding> hotspot_problems(const ChapterStory& story) {
    std::vector<StoryFinding> found;
    // A hotspot counts as given once any of its four coordinates is not 0.
    const auto given = [&](std::uint16_t h) {
        const HotspotRecord& r = story.hotspots[h - 1];
        return r.x1.get() != 0 || r.y1.get() != 0 || r.x2.get() != 0 || r.y2.get() != 0;
    };
    // Only an actor hotspot that has a rectangle counts, so an actor listed on a missing one does
    // not make continue necessary.
    bool actors_start = false;
    for (std::uint16_t h = first_actor_hotspot; h <= last_actor_hotspot; ++h)
        for (const std::uint8_t a : story.hotspots[h - 1].actor_numbers)
            if (a != 0 && given(h)) actors_start = true;
    // The first message is enough to look at: scene_moves offers the later choices only when it is
    // there.
    const bool choices = std::any_of(story.scenes.begin(), story.scenes.end(),
                                     [](const SceneRecord& scene) { return scene.choice_messages[0] != 0; });
    const auto needed = [&](std::uint16_t h, const std::string& why) {
        if (!given(h)) found.push_back({"hotspot " + std::to_string(h), "is missing: " + why});
    };
    if (actors_start) needed(hotspot_continue, "without continue no started thread can be played");
    if (choices) {
        needed(hotspot_previous_choice, "a scene offers choices, and this shows the previous one");
        needed(hotspot_next_choice, "a scene offers choices, and this shows the next one");
        needed(hotspot_confirm_choice, "a scene offers choices, and this confirms one");
    }
    for (std::uint16_t h = 1; h <= hotspot_count; ++h) {
        if (!given(h)) continue;
        const HotspotRecord& r = story.hotspots[h - 1];
        const std::string record = "hotspot " + std::to_string(h);
        // Read as signed, so that a corner left of or above the screen shows as negative and not
        // as a large number.
        const int x1 = r.x1.get_signed(), y1 = r.y1.get_signed(), x2 = r.x2.get_signed(),
                  y2 = r.y2.get_signed();
        const std::string rect = std::to_string(x1) + "," + std::to_string(y1) + " to " + std::to_string(x2) +
                                 "," + std::to_string(y2);
        if (x1 > x2 || y1 > y2) {
            found.push_back({record, "is inverted (" + rect + "): the first corner must be the top left"});
            // An inverted rectangle gets this one finding; the tests below assume ordered corners.
            continue;
        }
        // Corners are inclusive, so 319 and 199 are the last that fit.
        if (x1 < 0 || y1 < 0 || x2 >= screen_width || y2 >= screen_height)
            found.push_back({record, "reaches outside the 320 x 200 screen (" + rect + ")"});
        // A rectangle can lie on the screen and still be missed: x 76 to 82 falls between the
        // pointer's 75 (column 9) and 83 (column 10).
        if (cells_picking(story.hotspots, h).empty())
            found.push_back({record, "no pointer cell picks it (" + rect +
                                         "): the pointer's point is at x 8c+3, y 8r+5 for columns 1-38 and "
                                         "rows 1-23, and an earlier hotspot wins where they overlap"});
    }
    return found;
}

// Gathers the findings in a fixed order: limits, hotspots, flags, unreachable scenes, then
// threads. Each part runs even when an earlier one found something.
std::vector<StoryFinding> check_story(const ChapterStory& story, const StoryNames& names) {
    std::vector<StoryFinding> found = story_limit_breaks(story, names);
    const std::vector<StoryFinding> hotspots = hotspot_problems(story);
    found.insert(found.end(), hotspots.begin(), hotspots.end());

    // Flags: the first record that requires each, and whether anything sets it.
    std::map<int, std::string> required;
    std::set<int> set;
    for (int s = 0; s < scene_count; ++s) {
        const SceneRecord& scene = story.scenes[std::size_t(s)];
        const std::string record = "scene " + std::to_string(s);
        // emplace keeps the record already stored, so a flag is reported once, at the first scene
        // that requires it, and for the scene itself before its choices.
        for (const std::uint8_t f : scene.required_flags)
            if (f != 0) required.emplace(f, record);
        for (std::size_t j = 0; j < 3; ++j)
            for (const std::uint8_t f : scene.choice_required_flags[j])
                if (f != 0) required.emplace(f, record + " choice " + std::to_string(j + 1));
        // Unused slots put 0 into the set as well, which changes nothing: `required` never holds
        // flag 0.
        set.insert(scene.set_flags.begin(), scene.set_flags.end());
        for (const auto& flags : scene.choice_set_flags) set.insert(flags.begin(), flags.end());
    }
    for (const auto& [f, record] : required)
        if (!set.count(f))
            found.push_back({record, names.flag(f) + " is required, but no scene or choice sets it"});

    const std::vector<ThreadPage> starts = thread_starts(story);
    const Reach all = reach_from(story, starts);
    std::set<int> reached;
    for (const ThreadPage& p : all.pages)
        if (const int s = scene_of(story, p); s >= 0) reached.insert(s);
    // Checked against the threads of all actors together, since a scene may be reached only by a
    // page that another actor's move gives.
    for (int s = 0; s < scene_count; ++s)
        if (!scene_is_empty(story.scenes[std::size_t(s)]) && !reached.count(s))
            found.push_back({"scene " + std::to_string(s), "no thread can reach this scene"});

    std::set<int> actors;
    for (const ThreadPage& p : starts) actors.insert(p.first);
    if (actors.empty()) found.push_back({"hotspots", "no actor hotspot (7-12) starts a thread"});
    bool some_thread_ends = false;
    for (const int a : actors) {
        // Searches again from this actor's starts alone, to see what its thread can do without the
        // others being started. Giving any actor the end page counts as reaching the end.
        std::vector<ThreadPage> own;
        for (const ThreadPage& p : starts)
            if (p.first == a) own.push_back(p);
        const Reach reach = reach_from(story, own);
        if (reach.end) {
            some_thread_ends = true;
            continue;
        }
        // A thread that only prepares others' pages is told apart by the flags it sets for them: the
        // chapter's own tables are built that way, so such a thread is a note, not a fault.
        std::set<int> helps;
        for (const ThreadPage& p : reach.pages) {
            const int s = scene_of(story, p);
            if (s < 0) continue;
            const SceneRecord& scene = story.scenes[std::size_t(s)];
            for (const std::uint8_t f : scene.set_flags)
                if (required.count(f)) helps.insert(f);
            for (const auto& flags : scene.choice_set_flags)
                for (const std::uint8_t f : flags)
                    if (required.count(f)) helps.insert(f);
        }
        std::string text =
            "the thread can never reach the end marker: no page move it leads to gives any actor page end";
        if (!helps.empty()) {
            text += "; it sets";
            // Flags come in ascending order, with a comma after each but the last: two flags give
            // "; it sets A, B that scenes require".
            for (const int f : helps) text += " " + names.flag(f) + (f == *helps.rbegin() ? "" : ",");
            text += " that scenes require";
        }
        // The last value marks the finding as a note when the thread sets a flag that something
        // requires.
        found.push_back({names.actor(a), text, !helps.empty()});
    }
    // Skipped when no thread starts at all, because that has already been reported above.
    if (!actors.empty() && !some_thread_ends)
        found.push_back({"chapter", "no thread can ever reach the end marker, so the chapter never ends"});
    return found;
}

}  // namespace morvantis::kit
