/*
 * Answers the window's questions about the game's pointer and hotspots, and turns a hotspot number
 * into the key bytes that walk the pointer there. The view is a set of callbacks; those that need
 * the game hold a reference to it, so each answer is read from its state at the moment of asking.
 */
#include "programs/morvantis/pointer_view.h"

#include <algorithm>

#include "game/record/game.h"
#include "game/screen/pointer.h"
#include "game/story/scene_progression.h"
#include "host/pointer_walk.h"

namespace morvantis {

namespace {

// The pointer's cells are 16 pixels across and 8 rows down.
constexpr int cell_width_pixels = 16;
constexpr int cell_height_pixels = 8;

}  // namespace

host::PointerView pointer_view(const Game& game) {
    host::PointerView view;
    view.cell = [&game]() -> std::optional<host::PointerCell> {
        if (game.pointer.visible == 0) return std::nullopt;
        return host::PointerCell{game.pointer.row, game.pointer.column};
    };
    view.cell_at = [](int x, int y) {
        // The cell takes its row first, so y comes before x. Pixel (200, 50) gives row 50 / 8 = 6
        // and column 200 / 16 = 12; the clamp then pulls a position outside the pointer's range to
        // the nearest edge cell.
        return host::PointerCell{
            std::clamp(y / cell_height_pixels, int(pointer_first_row), int(pointer_last_row)),
            std::clamp(x / cell_width_pixels, int(pointer_first_column), int(pointer_last_column))};
    };
    view.hotspot_box = [&game]() -> std::optional<host::ScreenBox> {
        if (game.pointer.visible == 0) return std::nullopt;
        const std::uint16_t h = find_hotspot_under_pointer(game);
        if (h == 0) return std::nullopt;
        // Hotspots found here are numbered from 1, so the test for 0 must come before the
        // subtraction. The + 1 below takes in the second pixel of the last unit: x2 = 10 ends at
        // pixel 21.
        const HotspotRecord& r = game.tables.hotspots[std::size_t(h - 1)];
        // One unit of the hotspots' 320-unit grid is two screen pixels across and one row down.
        return host::ScreenBox{2 * r.x1.get_signed(), r.y1.get_signed(), 2 * r.x2.get_signed() + 1,
                               r.y2.get_signed()};
    };
    view.music_on = [&game] { return game.music.enabled == 1; };
    return view;
}

// The walk starts at the pointer's present cell, so the bytes hold only while the pointer stays
// there. Nothing is returned before follow() has given a game, or when no cell picks the hotspot.
std::optional<std::vector<std::uint8_t>> GamePointerGuide::walk_to_hotspot(int hotspot) const {
    if (game_ == nullptr) return std::nullopt;
    const PointerCell from{game_->pointer.row, game_->pointer.column};
    const auto to = nearest_cell_picking(game_->tables.hotspots, std::uint16_t(hotspot), from);
    if (!to) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (const host::PcKey& step : host::pointer_steps({from.row, from.column}, {to->row, to->column})) {
        const host::KeyBytes b = step.bytes();
        // Only the first `count` entries belong to the key, so the rest of the array is left
        // behind.
        bytes.insert(bytes.end(), b.bytes.begin(), b.bytes.begin() + b.count);
    }
    return bytes;
}

}  // namespace morvantis
