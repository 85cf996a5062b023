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

constexpr int width = 640, height = 200;

void plot(std::vector<std::uint8_t>& screen, int x, int y, std::uint8_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) screen[std::size_t(y) * width + std::size_t(x)] = colour;
}

// The game's font, doubled across as the game prints it, over black.
void label(std::vector<std::uint8_t>& screen, int x, int y, const std::string& text, std::uint8_t colour) {
    const auto& glyphs = font_glyphs();
    for (const char ch : text) {
        const int code = static_cast<unsigned char>(ch) - 32;
        for (int row = 0; row < 8; ++row)
            for (int bit = 0; bit < 8; ++bit) {
                const bool ink = code >= 0 && code < font_glyph_count &&
                                 (glyphs[std::size_t(code)][std::size_t(row)] >> (7 - bit) & 1) != 0;
                plot(screen, x + 2 * bit, y + row, ink ? colour : 0);
                plot(screen, x + 2 * bit + 1, y + row, ink ? colour : 0);
            }
        x += 16;
    }
}

// The actors' names of the chapter, from the data directory's name record.
std::map<int, std::string> actor_names(const std::string& data_directory, int chapter) {
    const auto names = read_name_record(data_directory, chapter);
    return names ? names->actors : std::map<int, std::string>{};
}

std::string what_it_does(const HotspotRecord& h, int number, const std::map<int, std::string>& names) {
    static const char* const controls[] = {"prev choice", "next choice", "prev actor",
                                           "next actor",  "continue",    "confirm"};
    if (number <= 6) return controls[number - 1];
    std::string actors;
    for (const std::uint8_t a : h.actor_numbers) {
        if (a == 0) continue;
        const auto found = names.find(a);
        actors += (actors.empty() ? "" : ", ") +
                  (found == names.end() ? "actor " + std::to_string(a) : found->second);
    }
    return actors.empty() ? "starts no actor" : "starts " + actors;
}

}  // namespace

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
    pointer_hide(g);
    std::vector<std::uint8_t> screen = host::screen_colour_numbers(preview.machine->ega);
    const std::map<int, std::string> names = actor_names(data_directory, chapter);
    for (int h = 1; h <= hotspot_count; ++h) {
        const HotspotRecord& r = g.tables.hotspots[std::size_t(h - 1)];
        const int x1 = r.x1.get_signed(), y1 = r.y1.get_signed(), x2 = r.x2.get_signed(),
                  y2 = r.y2.get_signed();
        if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) continue;
        const std::uint8_t colour = hotspot_map_colour(h);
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
    int legend_y = 2;
    for (int h = 1; h <= hotspot_count; ++h) {
        const HotspotRecord& r = g.tables.hotspots[std::size_t(h - 1)];
        const int x1 = r.x1.get_signed(), y1 = r.y1.get_signed(), x2 = r.x2.get_signed(),
                  y2 = r.y2.get_signed();
        if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) continue;
        const std::string number = std::to_string(h);
        label(screen, std::clamp(2 * x1 + 2, 0, width - 16 * int(number.size())),
              std::clamp(y1 + 2, 0, height - 8), number, hotspot_map_colour(h));
        label(screen, 2, legend_y, number + " " + what_it_does(r, h, names), hotspot_map_colour(h));
        legend_y += 9;
    }
    // Every pointer cell's point, in the colour of the hotspot it picks.
    for (std::uint16_t row = 1; row <= 23; ++row)
        for (std::uint16_t column = 1; column <= 38; ++column)
            if (const std::uint16_t h = hotspot_at_cell(g, row, column); h != 0) {
                const int x = 2 * (8 * column + 3), y = 8 * row + 5;
                for (int d = -1; d <= 2; ++d) plot(screen, x + d, y, hotspot_map_colour(h));
                plot(screen, x, y - 1, hotspot_map_colour(h));
                plot(screen, x, y + 1, hotspot_map_colour(h));
            }
    return screen;
}

}  // namespace morvantis::kit
