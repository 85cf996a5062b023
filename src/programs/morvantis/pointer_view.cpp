#include "programs/morvantis/pointer_view.h"

#include <algorithm>

#include "game/record/game.h"
#include "game/story/scene_progression.h"

namespace morvantis {

namespace {

// The pointer's cells: 16 pixels across and 8 rows down, rows 1-23 and columns 1-38, so that it never
// covers the screen's outermost cell on any side.
constexpr int cell_width_pixels = 16;
constexpr int cell_height_pixels = 8;
constexpr int first_row = 1, last_row = 23, first_column = 1, last_column = 38;

}  // namespace

host::PointerView pointer_view(const Game& game) {
    host::PointerView view;
    view.cell = [&game]() -> std::optional<host::PointerCell> {
        if (game.pointer.visible == 0) return std::nullopt;
        return host::PointerCell{game.pointer.row, game.pointer.column};
    };
    view.cell_at = [](int x, int y) {
        return host::PointerCell{std::clamp(y / cell_height_pixels, first_row, last_row),
                                 std::clamp(x / cell_width_pixels, first_column, last_column)};
    };
    view.hotspot_box = [&game]() -> std::optional<host::ScreenBox> {
        if (game.pointer.visible == 0) return std::nullopt;
        const std::uint16_t h = find_hotspot_under_pointer(game);
        if (h == 0) return std::nullopt;
        const HotspotRecord& r = game.tables.hotspots[std::size_t(h - 1)];
        // One unit of the hotspots' 320-unit grid is two screen pixels across and one row down.
        return host::ScreenBox{2 * r.x1.get_signed(), r.y1.get_signed(), 2 * r.x2.get_signed() + 1,
                               r.y2.get_signed()};
    };
    view.music_on = [&game] { return game.music.enabled == 1; };
    return view;
}

}  // namespace morvantis
