#pragma once
// How hotspots, pages, flags and choices move the story's threads, and the drawing of pictures by number.
#include <cstdint>
#include <optional>

#include "game/record/story_records.h"
#include "game/screen/pointer.h"

namespace morvantis {

struct Game;

void draw_picture_by_number(Game& g, std::uint16_t n, std::int16_t x, std::int16_t y);
std::uint16_t find_hotspot_under_pointer(const Game& g);
// The hotspot (1-12) that the pointer at this cell would pick, or 0: the first whose rectangle holds
// the cell's point (8 * column + 3, 8 * row + 5).
std::uint16_t hotspot_at_cell(const Game& g, std::uint16_t row, std::uint16_t column);
std::uint16_t hotspot_at_cell(const HotspotTable& hotspots, std::uint16_t row, std::uint16_t column);
// Of the pointer's cells that pick hotspot `h`, the nearest to `from` in pointer steps (a diagonal is
// one step), the first by row, then column, of those as near; nothing when no cell picks it, or when
// `from` is no pointer cell (before the pointer is first placed).
std::optional<PointerCell> nearest_cell_picking(const HotspotTable& hotspots, std::uint16_t h,
                                                PointerCell from);
std::uint8_t select_previous_actor(Game& g, std::uint8_t a);
std::uint8_t select_next_actor(Game& g, std::uint8_t a);
int choose_scene_alternative(const Game& g);
void set_scene_flags(Game& g);
void apply_choice(Game& g, int j);
// A page played in its steps, the choice loop worked by the caller (the driver reads it from the
// player). Opening shows the current page and does all it does before the player chooses: `alternative`
// is the one shown (-1 when the scene lies outside the table), `choices` whether its choice loop
// follows, with choice 0 shown.
struct SceneOpening {
    int alternative = -1;
    bool choices = false;
};
SceneOpening open_current_scene(Game& g);
// One pick in the choice loop with choice `choice` shown: the choice shown after it, and whether it was
// confirmed (apply_choice then applies it).
struct ChoiceStep {
    int choice = 0;
    bool confirmed = false;
};
ChoiceStep act_in_choice_loop(Game& g, int choice, std::uint16_t h);
int show_previous_choice(Game& g, int j, std::uint8_t m);
int show_next_choice(Game& g, int j, std::uint8_t m);
void start_hotspot_actors(Game& g, std::uint16_t h);

// current_page := the current actor's page, current_scene := its scene index (the page is 0 while no
// actor is current).
void take_current_actor_page(Game& g);

}  // namespace morvantis
