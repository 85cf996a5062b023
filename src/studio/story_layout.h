#pragma once
// The places on a page that the author moves by hand: the chapter's hotspots and the pictures a scene
// shows, each with the story source's line that gives it; and that line's numbers rewritten in place.
//
// A move changes the position numbers of exactly one line and nothing else of the source: the other
// lines, the line's comment, its spacing and its other tokens stay byte for byte. A rewritten source is
// parsed again and must give the old tables with just the intended change, or the move is refused.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit_result.h"
#include "kit/story_source.h"

namespace morvantis::studio {

struct ScreenPoint {
    int x = 0;  // in the 320 x 200 pixels the story's positions are given in
    int y = 0;
};

// The byte where 1-based character column `column` of `line` begins, as the kit counts columns (UTF-8
// characters); the line's size past its end.
std::size_t byte_of_column(std::string_view line, int column);

// A line's "at X,Y" and "to X,Y" positions, in order, given new values: only the number tokens change
// (written in decimal), every other byte of the line stays. A problem when the line does not hold
// exactly as many positions as values.
kit::Result<std::string> rewrite_line_positions(std::string_view line,
                                                const std::vector<ScreenPoint>& values);

// What a move names: "hotspot 7", "scene 5 show" or "scene 5 otherwise" (the picture of that
// alternative), "image-set 50 picture 2" (the set's second picture line).
struct LayoutBox {
    std::string target;
    std::string kind;                 // "hotspot" or "picture"
    int number = 0;                   // the hotspot's or the picture's number
    ScreenPoint at;                   // the hotspot's first corner, the picture's place
    ScreenPoint to;                   // the hotspot's second corner (edges inside)
    int line = 0;                     // the source line that gives it; 0 when the source does not
    std::vector<std::string> actors;  // a hotspot's actors, by name where the source names them
    std::string name;                 // the hotspot's or the picture's name in the source, or ""
};

// The chapter's hotspots (those with a corner that is not 0) and the pictures alternative
// `alternative` of `scene` draws (one picture, or an image set's pictures in drawing order).
std::vector<LayoutBox> page_layout(const kit::StorySource& story, std::string_view source, int scene,
                                   int alternative);

// The source with `target` moved to `at` (and, for a hotspot, its second corner to `to`).
struct LayoutMove {
    std::string target;
    ScreenPoint at;
    ScreenPoint to;
};
struct LayoutEdit {
    std::string source;  // the whole new source
    int line = 0;
    std::string before;  // that line before and after
    std::string after;
};
kit::Result<LayoutEdit> move_in_story(std::string_view source, const std::string& file,
                                      const LayoutMove& move, const std::filesystem::path& root = {});

// A story source of the comic in the folder `root` (`file` inside it) as the build reads it, its names
// looked up in the messages and pictures beside it; one whose references are not all there yet (a
// picture still to draw) is read as far as it gives them by number. The first problem when neither
// reads. An empty root reads the source by itself.
kit::Result<kit::StorySource> read_story_source(std::string_view source, const std::string& file,
                                                const std::filesystem::path& root);

}  // namespace morvantis::studio
