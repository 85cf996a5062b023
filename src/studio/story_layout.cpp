/*
 * Finds the boxes a page draws in a parsed story source, and moves one by rewriting the numbers of
 * its line. A target such as "scene 5 show" ties the parts together: page_layout makes it, apply
 * finds its fields in the tables and line_of finds its line in the text. move_in_story changes a
 * copy of the tables and, separately, the text, then reads the new text back and returns the edit
 * when both give the same bytes.
 */
#include "studio/story_layout.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "kit/source_tokens.h"
#include "kit/story_context.h"

namespace morvantis::studio {

namespace {

using kit::Result;

bool is_block_word(std::string_view word) {
    return word == "flag" || word == "actor" || word == "image-set" || word == "hotspot" || word == "scene";
}

kit::Problem problem(const std::string& file, int line, std::string text) {
    return kit::source_problem(file, line, line > 0 ? 1 : 0, std::move(text));
}

// The line that gives `target` in a source that parsed as `story`; 0 when none does.
int line_of(const kit::StorySource& story, std::string_view source, const std::string& target) {
    if (const auto found = story.lines.find(target); found != story.lines.end()) return found->second;
    if (target.starts_with("scene ")) {
        const auto found = story.places.find(target);
        return found == story.places.end() ? 0 : found->second.first;
    }
    // "image-set 50 picture 2": the set's second "picture" line after its "image-set 50".
    const std::size_t cut = target.find(" picture ");
    if (!target.starts_with("image-set ") || cut == std::string::npos) return 0;
    const auto set_line = story.lines.find(target.substr(0, cut));
    int entry = 0;
    // " picture " is 9 characters, so the digits start at cut + 9. They must run to the end of the
    // target, so "2x" gives 0. A target with no digits leaves entry at 0, which matches no line
    // because seen is 1 at the first picture.
    const std::string_view digits = std::string_view(target).substr(cut + 9);
    if (set_line == story.lines.end() ||
        std::from_chars(digits.data(), digits.data() + digits.size(), entry).ptr !=
            digits.data() + digits.size())
        return 0;
    auto lines = kit::tokenize(source, "story");
    if (!lines.ok()) return 0;
    int seen = 0;
    for (const kit::TokenLine& l : lines.value()) {
        if (l.number <= set_line->second) continue;
        const std::string& word = l.tokens.front().text;
        if (is_block_word(word)) break;
        if (word == "picture" && ++seen == entry) return l.number;
    }
    return 0;
}

// The story's tables as a move of `target` to `at`/`to` should leave them; false for no such target.
bool apply(kit::ChapterStory& story, const std::string& target, ScreenPoint at, ScreenPoint to) {
    // A negative coordinate is kept in 16 bits, -5 as 65531, and page_layout reads it back with
    // get_signed.
    const auto set = [](Le16& v, int value) { v.set(std::uint16_t(value)); };
    int n = 0, entry = 0;
    char word[16] = {};
    // Hotspots are numbered from 1, so "hotspot 7" is record 6; scene numbers index their table
    // directly, and image sets count from first_image_set. The range tests keep each index below
    // inside its table.
    if (std::sscanf(target.c_str(), "hotspot %d", &n) == 1 && n >= 1 && n <= hotspot_count) {
        HotspotRecord& h = story.hotspots[std::size_t(n - 1)];
        set(h.x1, at.x), set(h.y1, at.y), set(h.x2, to.x), set(h.y2, to.y);
        return true;
    }
    if (std::sscanf(target.c_str(), "scene %d %15s", &n, word) == 2 && n >= 0 && n < scene_count) {
        const std::string_view which = word;
        if (which != "show" && which != "otherwise") return false;
        Position& p = story.scenes[std::size_t(n)].positions[which == "show" ? 0 : 1];
        set(p.x, at.x), set(p.y, at.y);
        return true;
    }
    if (std::sscanf(target.c_str(), "image-set %d picture %d", &n, &entry) == 2 && n >= first_image_set &&
        n < first_image_set + image_set_count && entry >= 1 && entry <= 5) {
        ImageSetRecord& s = story.image_sets[std::size_t(n - first_image_set)];
        set(s.picture_x[std::size_t(entry - 1)], at.x), set(s.picture_y[std::size_t(entry - 1)], at.y);
        return true;
    }
    return false;
}

std::vector<std::string> actor_names(const kit::StorySource& story, const HotspotRecord& h) {
    std::vector<std::string> names;
    // A 0 names no actor, and an actor without a name is given by its number.
    for (const std::uint8_t a : h.actor_numbers) {
        if (a == 0) continue;
        const auto named = story.names.actors.find(a);
        names.push_back(named != story.names.actors.end() ? named->second : std::to_string(a));
    }
    return names;
}

}  // namespace

// Columns count characters where the string counts bytes. In "é at 5,6" the 5 is column 6, and the
// five characters before it take 2 + 1 + 1 + 1 + 1 bytes, so the result is 6 and not 5. A byte
// that does not decode counts as one character, which keeps the loop moving.
std::size_t byte_of_column(std::string_view line, int column) {
    std::size_t at = 0;
    for (int c = 1; c < column && at < line.size(); ++c) {
        const auto ch = kit::decode_utf8(line, at);
        at += ch ? std::size_t(ch->length) : 1;
    }
    return at;
}

Result<std::string> rewrite_line_positions(std::string_view line, const std::vector<ScreenPoint>& values) {
    auto lines = kit::tokenize(line, "line");
    if (!lines.ok()) return lines.problem();
    if (lines.value().size() > 1) return kit::file_problem("line", "holds more than one line");
    // The number tokens to replace, with their new text, in the order of the line.
    std::vector<std::pair<const kit::Token*, int>> numbers;
    // The pairs point into the tokens held by `lines`, which has to outlive them.
    if (!lines.value().empty()) {
        const std::vector<kit::Token>& t = lines.value().front().tokens;
        // A position is four tokens: the word, X, the comma and Y. Anything else is passed over.
        // Each position adds two entries to numbers, so half its size is the index of the next
        // value.
        for (std::size_t i = 0; i + 3 < t.size(); ++i) {
            if ((t[i].text != "at" && t[i].text != "to") || t[i + 2].text != "," ||
                !kit::parse_number(t[i + 1].text) || !kit::parse_number(t[i + 3].text))
                continue;
            const std::size_t k = numbers.size() / 2;
            if (k >= values.size()) return kit::file_problem("line", "holds more positions than given");
            numbers.emplace_back(&t[i + 1], values[k].x);
            numbers.emplace_back(&t[i + 3], values[k].y);
            i += 3;
        }
    }
    // The loop has turned away too many positions; this catches too few, an empty line included,
    // before anything is replaced.
    if (numbers.size() != 2 * values.size())
        return kit::file_problem("line", "holds " + std::to_string(numbers.size() / 2) + " position" +
                                             (numbers.size() == 2 ? "" : "s") + " to change, not " +
                                             std::to_string(values.size()));
    std::string out(line);
    // Goes from right to left because the offsets are those of the old line. When "at 95,10"
    // becomes "at 100,8", the 10 at byte 6 changes first and the 95 is still at byte 3; the other
    // way round, the 100 would push the comma to byte 6.
    for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) {
        const std::size_t at = byte_of_column(line, n->first->column);
        out.replace(at, n->first->text.size(), std::to_string(n->second));
    }
    return out;
}

std::vector<LayoutBox> page_layout(const kit::StorySource& story, std::string_view source, int scene,
                                   int alternative) {
    std::vector<LayoutBox> boxes;
    for (int n = 1; n <= hotspot_count; ++n) {
        const HotspotRecord& h = story.story.hotspots[std::size_t(n - 1)];
        if (h.x1.get() == 0 && h.y1.get() == 0 && h.x2.get() == 0 && h.y2.get() == 0) continue;
        LayoutBox box{"hotspot " + std::to_string(n),
                      "hotspot",
                      n,
                      {h.x1.get_signed(), h.y1.get_signed()},
                      {h.x2.get_signed(), h.y2.get_signed()},
                      0,
                      actor_names(story, h),
                      kit::StoryNames::name_of(story.names.hotspots, n)};
        box.line = line_of(story, source, box.target);
        boxes.push_back(std::move(box));
    }
    // A scene or alternative out of range still gets the hotspots, which belong to the chapter and
    // not to a scene.
    if (scene < 0 || scene >= scene_count || alternative < 0 || alternative > 1) return boxes;
    const SceneRecord& s = story.story.scenes[std::size_t(scene)];
    const int picture = s.alternatives[std::size_t(alternative)].picture;
    // Picture numbers share one range: 0 is none, those below first_image_set are single pictures,
    // and the next image_set_count are sets. A single picture takes its place from the scene, a
    // set's pictures from the set.
    if (picture == 0 || picture >= first_image_set + image_set_count) return boxes;
    if (picture < first_image_set) {
        const Position& p = s.positions[std::size_t(alternative)];
        LayoutBox box{"scene " + std::to_string(scene) + (alternative == 0 ? " show" : " otherwise"),
                      "picture",
                      picture,
                      {p.x.get_signed(), p.y.get_signed()},
                      {},
                      0,
                      {},
                      kit::StoryNames::name_of(story.names.pictures, picture)};
        box.line = line_of(story, source, box.target);
        boxes.push_back(std::move(box));
        return boxes;
    }
    const ImageSetRecord& set = story.story.image_sets[std::size_t(picture - first_image_set)];
    for (int i = 0; i < std::min<int>(set.count, image_set_count); ++i) {
        LayoutBox box{
            "image-set " + std::to_string(picture) + " picture " + std::to_string(i + 1),
            "picture",
            set.pictures[std::size_t(i)],
            {set.picture_x[std::size_t(i)].get_signed(), set.picture_y[std::size_t(i)].get_signed()},
            {},
            0,
            {},
            kit::StoryNames::name_of(story.names.pictures, set.pictures[std::size_t(i)])};
        box.line = line_of(story, source, box.target);
        boxes.push_back(std::move(box));
    }
    return boxes;
}

kit::Result<kit::StorySource> read_story_source(std::string_view source, const std::string& file,
                                                const std::filesystem::path& root) {
    if (root.empty()) return kit::parse_story_source(source, file);
    kit::StoryContext context = kit::story_context_beside((root / file).string());
    auto named = kit::parse_story_source(source, file, context);
    if (named.ok()) return named;
    // A message or picture number that is not there is the build's problem; the rest still reads.
    context.numbers_must_be_there = false;
    if (auto lenient = kit::parse_story_source(source, file, context); lenient.ok()) return lenient;
    // The last attempt looks nothing up. If it fails too, the problem returned is the first
    // attempt's, from the strictest reading.
    auto numbered = kit::parse_story_source(source, file);
    return numbered.ok() ? std::move(numbered) : std::move(named);
}

Result<LayoutEdit> move_in_story(std::string_view source, const std::string& file, const LayoutMove& move,
                                 const std::filesystem::path& root) {
    auto story = read_story_source(source, file, root);
    if (!story.ok()) return story.problem();
    // The expected result is made from the old tables, without the new text, so that the check at
    // the end has something independent to compare with.
    kit::ChapterStory wanted = story.value().story;
    if (!apply(wanted, move.target, move.at, move.to))
        return kit::file_problem(file, "\"" + move.target + "\" is nothing a page places");
    const int line = line_of(story.value(), source, move.target);
    if (line == 0) return kit::file_problem(file, move.target + " is not given by a line of the source");
    auto lines = kit::split_lines(source, file);
    if (!lines.ok()) return lines.problem();
    // text has to be a view into source and not a copy, because start is found below from the
    // distance between their pointers.
    const std::string_view text = lines.value()[std::size_t(line - 1)].text;
    const bool hotspot = move.target.starts_with("hotspot ");
    std::vector<ScreenPoint> values{move.at};
    if (hotspot) values.push_back(move.to);
    auto rewritten = rewrite_line_positions(text, values);
    if (!rewritten.ok()) return problem(file, line, move.target + ": the line " + rewritten.problem().text);

    LayoutEdit edit;
    const std::size_t start = std::size_t(text.data() - source.data());
    edit.source = std::string(source.substr(0, start)) + rewritten.value() +
                  std::string(source.substr(start + text.size()));
    edit.line = line;
    edit.before = std::string(text);
    // Moves the text out of rewritten, so it comes after the new source has been put together from
    // it.
    edit.after = std::move(rewritten).value();
    // The numbers replaced must be the ones the parser reads for the target, and nothing else.
    auto again = read_story_source(edit.source, file, root);
    if (!again.ok()) return again.problem();
    // Compares the tables in full: if the line's position belongs to something else, other bytes
    // change than in wanted, and the edit is refused.
    if (kit::story_bytes(again.value().story) != kit::story_bytes(wanted))
        return problem(file, line, move.target + ": the line does not give its position where it is changed");
    return edit;
}

}  // namespace morvantis::studio
