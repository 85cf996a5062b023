/*
 * Draws a chapter's hotspots over its own screen, as colour numbers, and words the legend that
 * goes with them. preview_hotspots opens the chapter in a preview machine, copies its screen, and
 * then paints outlines, labels and pointer dots in that order, so that later ones cover earlier
 * ones. Its loops and hotspot_legend pass over the same undrawn records, which is what keeps each
 * legend line beside its own hotspot.
 */
#include "kit/hotspot_map.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/screen/font.h"
#include "game/screen/pointer.h"
#include "game/story/scene_progression.h"
#include "host/screen_dump.h"
#include "kit/name_record.h"
#include "kit/output_files.h"
#include "kit/page_preview.h"
#include "machine/machine.h"

namespace morvantis::kit {

namespace {

// Hotspot x coordinates count steps two of these pixels wide, so drawing doubles x and leaves y as
// it is.
constexpr int width = 640, height = 200;

// Points off the screen are dropped, so callers may pass coordinates that reach past its edges.
void plot(std::vector<std::uint8_t>& screen, int x, int y, std::uint8_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) screen[std::size_t(y) * width + std::size_t(x)] = colour;
}

// The game's font, doubled across as the game prints it, over black. The font draws _ blank, so the
// names' _ is a line along the bottom row.
void label(std::vector<std::uint8_t>& screen, int x, int y, const std::string& text, std::uint8_t colour) {
    const auto& glyphs = font_glyphs();
    for (const char ch : text) {
        // The font begins at the space, 32: 'A' (65) is glyph 33. A character outside the font
        // comes out as a black cell.
        const int code = static_cast<unsigned char>(ch) - 32;
        for (int row = 0; row < 8; ++row)
            for (int bit = 0; bit < 8; ++bit) {
                const bool ink =
                    ch == '_' ? row == 7 && bit < 7
                              : code >= 0 && code < font_glyph_count &&
                                    (glyphs[std::size_t(code)][std::size_t(row)] >> (7 - bit) & 1) != 0;
                // The paper is painted as well as the ink, so a label stays readable over the
                // picture.
                plot(screen, x + 2 * bit, y + row, ink ? colour : 0);
                plot(screen, x + 2 * bit + 1, y + row, ink ? colour : 0);
            }
        x += 16;
    }
}

// A record whose four coordinates are all 0 is an unused hotspot: it gets no outline, label or
// legend line.
bool is_drawn(const HotspotRecord& r) {
    return r.x1.get_signed() != 0 || r.y1.get_signed() != 0 || r.x2.get_signed() != 0 ||
           r.y2.get_signed() != 0;
}

std::string what_it_does(const HotspotRecord& h, int number, const std::map<int, std::string>& actor_names) {
    static const char* const controls[] = {"prev choice", "next choice", "prev actor",
                                           "next actor",  "continue",    "confirm"};
    // Hotspots 1 to 6 are the panel's controls whatever their records hold; number must be at
    // least 1.
    if (number <= 6) return controls[number - 1];
    std::string actors;
    for (const std::uint8_t a : h.actor_numbers) {
        // 0 is an empty place in the record's actor list.
        if (a == 0) continue;
        const auto found = actor_names.find(a);
        actors += (actors.empty() ? "" : ", ") +
                  (found == actor_names.end() ? "actor " + std::to_string(a) : found->second);
    }
    return actors.empty() ? "starts no actor" : "starts " + actors;
}

}  // namespace

std::vector<std::string> hotspot_legend(const HotspotTable& hotspots, const StoryNames& names) {
    // A control named by its role says what it does already.
    static const char* const roles[] = {"previous_choice", "next_choice", "previous_actor",
                                        "next_actor",      "continue",    "confirm"};
    std::vector<std::string> lines;
    for (int h = 1; h <= hotspot_count; ++h) {
        const HotspotRecord& r = hotspots[std::size_t(h - 1)];
        if (!is_drawn(r)) continue;
        const std::string what = what_it_does(r, h, names.actors);
        const auto name = names.hotspots.find(h);
        std::string line = std::to_string(h) + " ";
        // With hotspot 5 as the example: unnamed or named "continue" it gives "5 continue"; named
        // "talk" it gives "5 talk: continue".
        if (name == names.hotspots.end())
            line += what;
        else if (h <= 6 && name->second == roles[h - 1])
            line += name->second;
        else
            line += name->second + ": " + what;
        lines.push_back(line);
    }
    return lines;
}

// Hotspot 7 takes colours[6], which is 15. Twelve colours go round, so a thirteenth would share
// the first's; 0, the labels' black, is not among them.
std::uint8_t hotspot_map_colour(int hotspot) {
    static constexpr std::uint8_t colours[] = {9, 10, 11, 12, 13, 14, 15, 3, 5, 6, 2, 4};
    return colours[std::size_t(hotspot - 1) % 12];
}

Result<std::vector<std::uint8_t>> preview_hotspots(const std::string& data_directory, int chapter) {
    if (!is_played_chapter(std::uint16_t(chapter)))
        return file_problem(data_directory, "chapter " + std::to_string(chapter) + " is no chapter");
    PreviewMachine preview(data_directory);
    Game& g = *preview.game;
    if (auto problem = open_chapter_for_preview(g, data_directory, chapter)) return *problem;
    // Hidden before the screen is copied, or the pointer would be part of the picture.
    pointer_hide(g);
    std::vector<std::uint8_t> screen = host::screen_colour_numbers(preview.machine->ega);
    // A missing name record is no failure: the legend then falls back on roles and actor numbers.
    const StoryNames names = read_name_record(data_directory, chapter).value_or(StoryNames{});
    for (int h = 1; h <= hotspot_count; ++h) {
        const HotspotRecord& r = g.tables.hotspots[std::size_t(h - 1)];
        if (!is_drawn(r)) continue;
        const int x1 = r.x1.get_signed(), y1 = r.y1.get_signed(), x2 = r.x2.get_signed(),
                  y2 = r.y2.get_signed();
        const std::uint8_t colour = hotspot_map_colour(h);
        // Both corners belong to the rectangle, and each step covers two pixels: x1 = 10 and x2 =
        // 12 give pixels 20 to 25.
        for (int x = 2 * x1; x <= 2 * x2 + 1; ++x) {
            plot(screen, x, y1, colour);
            plot(screen, x, y2, colour);
        }
        for (int y = y1; y <= y2; ++y) {
            plot(screen, 2 * x1, y, colour);
            plot(screen, 2 * x2 + 1, y, colour);
        }
    }
    // The numbers inside the top left corner of each rectangle, and a legend of what each does down the
    // frame's left edge; the dots go over them.
    const std::vector<std::string> legend = hotspot_legend(g.tables.hotspots, names);
    int legend_y = 2;
    // Counts drawn hotspots only, as the legend has no line for the others; h - 1 would be the
    // wrong index after a gap.
    std::size_t line = 0;
    for (int h = 1; h <= hotspot_count; ++h) {
        const HotspotRecord& r = g.tables.hotspots[std::size_t(h - 1)];
        if (!is_drawn(r)) continue;
        const std::string number = std::to_string(h);
        // Clamped so that the whole number stays on the screen: two digits take 32 pixels, so they
        // start at 608 at most, and no lower than row 192.
        label(screen, std::clamp(2 * r.x1.get_signed() + 2, 0, width - 16 * int(number.size())),
              std::clamp(r.y1.get_signed() + 2, 0, height - 8), number, hotspot_map_colour(h));
        label(screen, 2, legend_y, legend[line++], hotspot_map_colour(h));
        legend_y += 9;
    }
    // Every pointer cell's point, in the colour of the hotspot it picks.
    for (std::uint16_t row = 1; row <= 23; ++row)
        for (std::uint16_t column = 1; column <= 38; ++column)
            if (const std::uint16_t h = hotspot_at_cell(g, row, column); h != 0) {
                // The cell's point, doubled across: column 1, row 1 gives (22, 13), and column 38,
                // row 23 gives (614, 189), so each dot fits on the screen. The bar is four pixels
                // wide to match the doubled x.
                const int x = 2 * (8 * column + 3), y = 8 * row + 5;
                for (int d = -1; d <= 2; ++d) plot(screen, x + d, y, hotspot_map_colour(h));
                plot(screen, x, y - 1, hotspot_map_colour(h));
                plot(screen, x, y + 1, hotspot_map_colour(h));
            }
    return screen;
}

}  // namespace morvantis::kit
