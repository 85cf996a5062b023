// What a story source's lines refer to outside the line: scenes by name, pages of a thread, the
// chapter's messages and pictures by number or name, each checked where it is written.
#include "common/quote_input.h"
#include "kit/story_analysis.h"
#include "kit/story_parser.h"

namespace morvantis::kit::story_parsing {

// The map iterates in key order, so the list is sorted by name; the numbers are dropped. The
// reference readers pass it to did_you_mean when a word matches nothing.
std::vector<std::string> names_of(const std::map<std::string, int, std::less<>>& names) {
    std::vector<std::string> known;
    for (const auto& [name, n] : names) known.push_back(name);
    return known;
}

// Tries the token as a name before it tries it as a number. This relies on collect_names having
// filled scene_numbers_, which is why a line may name a scene that is defined further down.
Result<std::uint8_t> StoryParser::scene_ref(TokenCursor& c) {
    if (c.at_end()) return c.problem_here("a scene index or a scene's name is missing here");
    const Token& t = *c.peek();
    if (const auto found = scene_numbers_.find(t.text); found != scene_numbers_.end()) {
        c.take();
        return std::uint8_t(found->second);
    }
    if (!parse_number(t.text))
        return c.problem_here("no scene is named \"" + quote_input(t.text) + "\"" +
                              did_you_mean(t.text, names_of(scene_numbers_)));
    return byte(c, "a scene index");
}

// A page of an actor's thread: a number, or the name of the scene it shows (first-scene + page - 1).
Result<std::uint8_t> StoryParser::page_ref(TokenCursor& c, std::uint8_t actor) {
    if (c.at_end()) return c.problem_here("a page is missing here");
    // A copy, since the token is stored with the page and used again once all lines are parsed, to
    // point at the place in the source.
    const Token t = *c.peek();
    if (const auto found = scene_numbers_.find(t.text); found != scene_numbers_.end()) {
        c.take();
        // Only noted here: whether the scene is empty is not known until the whole source is
        // parsed, so check_named_pages goes through these later.
        named_pages_.emplace_back(found->second, t);
        // Taken from the first pass and not from the actor's record, so the actor's own line may
        // come later. An actor without a first-scene counts from scene 0.
        const auto first = first_scenes_.find(actor);
        const int first_scene = first == first_scenes_.end() ? 0 : first->second;
        // With first-scene 40, the name of scene 42 gives 42 - 40 + 1 = page 3, and scene 40
        // itself is page 1. Scene 39 would give 0, which lies before the thread.
        const int page = found->second - first_scene + 1;
        // A page that reaches page_end_marker is refused too, because stored as a byte it would
        // read as the end and not as a page.
        if (page < 1 || page >= page_end_marker)
            return c.problem_at(t, "scene " + t.text + " (" + std::to_string(found->second) +
                                       ") is not in the thread of " + out_.names.actor(actor) +
                                       ", which begins at scene " + std::to_string(first_scene));
        return std::uint8_t(page);
    }
    if (!parse_number(t.text))
        return c.problem_here("no scene is named \"" + quote_input(t.text) +
                              "\" (a page is a number, end or a scene's name)" +
                              did_you_mean(t.text, names_of(scene_numbers_)));
    auto page = byte(c, "a page (or end)");
    // Page 0 and the end marker point at no scene of the thread, so they are not recorded. Other
    // numbers wait for check_page_moves, which reports doubtful ones without stopping the parse.
    if (page.ok() && page.value() != 0 && page.value() != page_end_marker)
        page_moves_.push_back({actor, page.value(), t});
    return page;
}

// Accepts a name from the message set or a plain number, and returns the number. Without a message
// set numbers still work, but a name is always a problem.
Result<std::uint8_t> StoryParser::message_ref(TokenCursor& c) {
    if (c.at_end()) return c.problem_here("a message number or a message's name is missing here");
    const Token t = *c.peek();
    const MessageSet* messages = context_.messages ? &*context_.messages : nullptr;
    int n = 0;
    // The name is looked up first, so a text that is a key of the set is taken as that name even
    // where it could be read as a number.
    if (messages && messages->names.count(t.text)) {
        c.take();
        n = messages->names.find(t.text)->second;
    } else if (!parse_number(t.text)) {
        // Its own problem is told by what reads it; this one only says why the name is not known.
        if (!messages && !context_.messages_with_problem.empty())
            return c.problem_here("the message named \"" + quote_input(t.text) + "\" cannot be looked up: " +
                                  context_.messages_with_problem + " has a problem");
        // Reached only when no set was loaded and no problem was recorded for it; the test above
        // must come first, or a broken messages file would be reported as an absent one.
        if (!messages)
            return c.problem_here("no message is named \"" + quote_input(t.text) + "\"" +
                                  ": no messages.txt beside the story names its messages");
        return c.problem_here("no message is named \"" + quote_input(t.text) + "\"" + " in " +
                              context_.messages_file + did_you_mean(t.text, names_of(messages->names)));
    } else {
        auto v = byte(c, "a message number");
        if (!v.ok()) return v.problem();
        n = v.value();
    }
    // Applies to names as well as numbers, since a name may belong to an empty message. Number 0
    // is let through unchecked.
    if (n != 0 && messages && context_.numbers_must_be_there) {
        // Messages count from 1 but are stored from 0: with 12 messages, 12 is there at index 11
        // and 13 is not. The test below relies on this one to keep the index in range.
        const bool there = std::size_t(n) <= messages->messages.size();
        if (!there || messages->messages[std::size_t(n - 1)].empty())
            return c.problem_at(
                t, "message " + t.text + (t.text == std::to_string(n) ? "" : " (" + std::to_string(n) + ")") +
                       (there ? " is empty in " : " is not in ") + context_.messages_file +
                       (there ? "" : ", which ends at message " + std::to_string(messages->messages.size())));
    }
    return std::uint8_t(n);
}

// Unlike message_ref, this tests for a number first, so a text that parses as a number is never
// looked up as a picture's name.
Result<std::uint8_t> StoryParser::picture_ref(TokenCursor& c) {
    if (c.at_end()) return c.problem_here("a picture number or a picture's name is missing here");
    const Token t = *c.peek();
    const PictureFolder* pictures = context_.pictures ? &*context_.pictures : nullptr;
    if (!parse_number(t.text)) {
        const PictureSource* found = pictures ? pictures->find(t.text) : nullptr;
        // As for a message: the folder's own problem is told by its bank's step.
        if (!pictures && !context_.pictures_with_problem.empty())
            return c.problem_here("the picture named \"" + quote_input(t.text) + "\" cannot be looked up: " +
                                  context_.pictures_with_problem + " has a problem");
        if (!found) {
            // One picture can have several names, and each of them is offered as a suggestion.
            std::vector<std::string> known;
            if (pictures)
                for (const PictureSource& p : pictures->pictures)
                    known.insert(known.end(), p.names.begin(), p.names.end());
            return c.problem_here("no picture is named \"" + quote_input(t.text) + "\"" +
                                  (pictures ? " in " + context_.pictures_folder
                                            : std::string(": no pictures/ folder beside the story")) +
                                  did_you_mean(t.text, known));
        }
        // Taken only once the name is found, so that the problems above still point at it.
        c.take();
        return std::uint8_t(found->number);
    }
    auto v = byte(c, "a picture number");
    if (!v.ok()) return v.problem();
    // Only numbers from 1 up to first_image_set are looked for in the folder. Those from
    // first_image_set on are the numbers that image-set blocks use, and 0 passes as it is.
    if (pictures && context_.numbers_must_be_there && v.value() >= 1 && v.value() < first_image_set &&
        !pictures->find(int(v.value())))
        return c.problem_at(t, "picture " + t.text + " is not in " + context_.pictures_folder +
                                   ": no file name there gives the number " + t.text);
    return v;
}

// Must run after the last line is parsed, because a scene's block may follow the line that names
// it. It stops at the first empty scene, in the order the references were written.
std::optional<Problem> StoryParser::check_named_pages() const {
    for (const auto& [scene, at] : named_pages_)
        if (scene_is_empty(out_.story.scenes[std::size_t(scene)]))
            return source_problem(file_, at.line, at.column,
                                  "scene " + at.text + " (" + std::to_string(scene) +
                                      ") is empty: the page would show nothing");
    return std::nullopt;
}

namespace {

// The actor whose thread holds `scene`: the greatest first scene at or before it (the lowest number
// among equals), as the pages of the game's threads are laid out one after another.
int thread_holding(const ChapterStory& story, int scene) {
    // 0 means no thread holds the scene, which works because actors are numbered from 1.
    int found = 0;
    for (int a = 1; a <= int(story.actors.size()); ++a) {
        // With first scenes 10, 30 and 30, scene 35 gives actor 2: actor 3 starts no later than
        // the scene but is not greater than 30. Scene 5 gives 0.
        const int first = story.actors[std::size_t(a - 1)].first_scene;
        if (first <= scene && (found == 0 || first > story.actors[std::size_t(found - 1)].first_scene))
            found = a;
    }
    return found;
}

}  // namespace

// Examines pages given by number, after all lines are parsed. A scene past the table or an empty
// one becomes a finding, a page inside another thread only a note; neither makes the parse fail.
void StoryParser::check_page_moves() {
    for (const PageMove& m : page_moves_) {
        // A move to no actor (0, or past the table) shows no page of a thread: the limits check tells it.
        if (m.actor < 1 || std::size_t(m.actor) > out_.story.actors.size()) continue;
        // An actor whose line gave no first-scene is not in the map, so the value in its record is
        // used instead.
        const auto first = first_scenes_.find(m.actor);
        const int first_scene = first == first_scenes_.end()
                                    ? int(out_.story.actors[std::size_t(m.actor - 1)].first_scene)
                                    : first->second;
        // The reverse of the sum in page_ref: first-scene 40 and page 3 give scene 42. The bound
        // is tested before the branches below use the result as an index.
        const int scene = first_scene + m.page - 1;
        const std::string move = out_.names.actor(m.actor) + " page " + std::to_string(m.page);
        if (scene >= scene_count)
            out_.move_findings.push_back(source_problem(file_, m.at.line, m.at.column,
                                                        move + " would be scene " + std::to_string(scene) +
                                                            " (first-scene " + std::to_string(first_scene) +
                                                            " + page - 1), past the last scene " +
                                                            std::to_string(scene_count - 1)));
        else if (scene_is_empty(out_.story.scenes[std::size_t(scene)]))
            out_.move_findings.push_back(source_problem(
                file_, m.at.line, m.at.column,
                move + " is scene " + std::to_string(scene) + " (first-scene " + std::to_string(first_scene) +
                    " + page - 1), which is empty; a page counts from the actor's first scene"));
        else if (const int holder = thread_holding(out_.story, scene);
                 holder != 0 && int(out_.story.actors[std::size_t(holder - 1)].first_scene) > first_scene) {
            // The page runs past the actor's own thread into the next one's. Threads may share a scene
            // on purpose, so this is a note; a move meant for that scene names it, which says so.
            const std::string name = StoryNames::name_of(out_.names.scenes, scene);
            // Builds the actor:scene form that the note suggests; an actor without a name is
            // written by its number, as in 2:cellar.
            std::string actor = StoryNames::name_of(out_.names.actors, m.actor);
            if (actor.empty()) actor = std::to_string(m.actor);
            out_.move_notes.push_back(source_problem(
                file_, m.at.line, m.at.column,
                move + " is scene " + std::to_string(scene) + " (first-scene " + std::to_string(first_scene) +
                    " + page - 1), " + (name.empty() ? "" : name + ", ") + "in the thread of " +
                    out_.names.actor(holder) + "; a page counts from the actor's first scene" +
                    (name.empty() ? ": name the scene if it is meant"
                                  : ": write " + actor + ":" + name + " if it is meant")));
        }
    }
}

}  // namespace morvantis::kit::story_parsing
