#pragma once
// Story sources and story files (strN.dat): a chapter's actor, image-set, hotspot and scene tables.
//
//   flag lamp_lit 3                      name flag 3 ("flag lamp_lit" alone takes the lowest free number)
//   actor 1 keeper first-scene 0         [started B] [page P|end] [spare B]
//   image-set 50                         then lines: picture P at X,Y (up to five, in drawing order),
//                                        count N (default: the pictures listed), spare B
//   hotspot 7 door at 280,92 to 304,123 actors keeper gull     [spare B] (the name is for the findings)
//   scene 5 harbour                      then lines (the name is for references: first-scene harbour,
//                                        a page move keeper:harbour is the page that shows it):
//     requires lamp_lit                  flags alternative 0 needs (up to five)
//     show message 18 picture 9 at 50,50      alternative 0 (any of the three parts)
//     otherwise message 17                    alternative 1, shown while a required flag is missing
//     sets met_gull                      flags set when alternative 0 plays
//     show picture 9 text                     the text written below, indented further (inline_texts.h)
//     choice message 40 requires f pass keeper:4 gull:end fail keeper:9 sets g
//                                        up to three choice lines, in order; without a message the
//                                        first choice is applied at once
//     spare a b c d e                    the record's five spare bytes
//     dead-end                           the threads stuck here are stuck on purpose (the explorer
//                                        notes such a dead end instead of calling it a problem); the
//                                        story file does not change
// Flags and actors are names or numbers; lists are positional, "-" is an empty entry (0, or 0:0 in
// page moves); a page move's page is a number or "end" (the end marker 99). "#" begins a comment.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "game/record/story_records.h"
#include "kit/data_file_writers.h"
#include "kit/inline_texts.h"
#include "kit/kit_result.h"
#include "kit/story_context.h"

namespace morvantis::kit {

struct ChapterStory {
    ActorTable actors{};
    ImageSetTable image_sets{};
    HotspotTable hotspots{};
    SceneTable scenes{};
};

// The source's names, for messages about the tables and for writing a source back: by number. The
// messages and pictures are those of the chapter's messages.txt and pictures/ beside the story.
struct StoryNames {
    std::map<int, std::string> flags;
    std::map<int, std::string> actors;
    std::map<int, std::string> scenes;
    std::map<int, std::string> hotspots;
    std::map<int, std::string> messages;
    std::map<int, std::string> pictures;
    std::string flag(int n) const;   // "flag 3 (lamp_lit)" or "flag 3"
    std::string actor(int n) const;  // "actor 1 (keeper)" or "actor 1"
    std::string scene(int n) const;  // "scene 1 (lamp_room)" or "scene 1"
    std::string message(int n) const;
    std::string picture(int n) const;
    std::string hotspot(int n) const;
    // The name `kind_names` (one of the maps above) gives `n`, or "".
    static std::string name_of(const std::map<int, std::string>& kind_names, int n);
};

struct StorySource {
    ChapterStory story;
    StoryNames names;
    std::map<std::string, int> lines;  // "scene 5", "actor 1", "hotspot 7" -> the line that gives it
    std::set<int> dead_ends;           // the scenes marked dead-end
    // "scene 5 show", "scene 5 otherwise", "scene 5 choice 1" (its first choice) -> the line and column
    // of its clause
    std::map<std::string, std::pair<int, int>> places;
    // Page moves by number that lead to an empty scene or past the scene table, at the move.
    std::vector<Problem> move_findings;
    // Page moves by number that lead into another actor's thread: notes, as threads may share scenes.
    std::vector<Problem> move_notes;
    InlineTexts inline_texts;  // the texts written at the scenes (inline_texts.h)
};

// With a context, every message and picture the source names or numbers must be there and not empty.
// `all`, when given, gets every problem (every character and markup its texts cannot hold is one), the
// result's first.
Result<StorySource> parse_story_source(std::string_view source, const std::string& file,
                                       const StoryContext& context = {}, std::vector<Problem>* all = nullptr);
Bytes story_bytes(const ChapterStory& story);
// Exactly 8,164 bytes: the engine reads the four tables in that order.
Result<ChapterStory> read_story_file(std::span<const std::uint8_t> bytes, const std::string& file);
// The source that parses back to exactly `story`; numbers stand for what `names` does not name. A
// message or picture is written by name only when the source will be read beside a messages.txt or
// pictures/ that gives it that name (the caller keeps only those).
std::string print_story_source(const ChapterStory& story, const StoryNames& names = {});

// A source or a story file, told apart by its name (".dat") or its bytes; a source is read with the
// messages and pictures beside it (story_context_beside).
Result<StorySource> load_story(std::span<const std::uint8_t> bytes, const std::string& file);

}  // namespace morvantis::kit
