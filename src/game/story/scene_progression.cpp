// The story data is trusted to keep its limits nowhere: an actor number outside 1-20, a scene index
// beyond the scene table, an image-set count above 5 or a picture number above 54 is skipped where it
// would reach outside a table.
#include "game/story/scene_progression.h"

#include <algorithm>
#include <cstdlib>

#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/story/story_display.h"

namespace morvantis {

namespace {

bool is_actor(std::uint16_t a) {
    return a >= 1 && a <= actor_count;
}

const SceneRecord* current_scene_record(const Game& g) {
    if (g.work.current_scene >= scene_count) return nullptr;
    return &g.tables.scenes[g.work.current_scene];
}

bool all_flags_set(const Game& g, const std::array<std::uint8_t, 5>& required) {
    for (const std::uint8_t f : required)
        if (f != 0 && g.story.flags[f] == 0) return false;
    return true;
}

void set_flags(Game& g, const std::array<std::uint8_t, 5>& flags) {
    for (const std::uint8_t f : flags)
        if (f != 0) g.story.flags[f] = 1;
}

// Previous and next actor: `step` is -1 or +1, the search stops at the first or the last record.
std::uint8_t select_actor(Game& g, std::uint8_t a, int step) {
    if (!is_actor(a)) return a;  // no actor is current: nothing to step from
    int i = a - 1;
    const int bound = step < 0 ? 0 : actor_count - 1;
    while (i != bound) {
        i += step;
        if (g.story.actors[std::size_t(i)].page != 0) break;
    }
    const ActorRecord& found = g.story.actors[std::size_t(i)];
    if (found.page == 0) return a;
    // The portrait alone, not through draw_picture_by_number: the picture area stays as it is.
    story_draw_bank_picture(g, std::int16_t(i + 1), portrait_x, portrait_y);
    g.work.current_page = found.page;
    g.work.current_scene = std::uint16_t(found.first_scene + found.page - 1);
    return std::uint8_t(i + 1);
}

void show_choice(Game& g, std::uint8_t scene_message, std::uint8_t choice_message) {
    story_clear_text_area(g);
    story_print_message(g, scene_message);
    story_print_message(g, choice_message);
}

}  // namespace

void take_current_actor_page(Game& g) {
    if (!is_actor(g.story.current_actor)) {
        g.work.current_page = 0;
        return;
    }
    const ActorRecord& actor = g.story.actors[g.story.current_actor - 1];
    g.work.current_page = actor.page;
    g.work.current_scene = std::uint16_t(actor.first_scene + actor.page - 1);
}

void draw_picture_by_number(Game& g, std::uint16_t n, std::int16_t x, std::int16_t y) {
    if (n == 0 || n > last_picture_number) return;
    witness(g, Shown::picture, n);
    if (n == g.work.last_picture) return;  // taken to be on the screen already

    const bool image_set = n >= first_image_set;
    const ImageSetRecord* set = image_set ? &g.tables.image_sets[n - first_image_set] : nullptr;

    // What the screen must already show for the new picture to go on top of it: a single picture
    // always starts from the clean frame; an image set continues the single picture on the screen
    // when that is the set's first picture at the set's first place.
    std::uint16_t reference = n;
    std::uint16_t reference_x = std::uint16_t(x);
    std::uint16_t reference_y = std::uint16_t(y);
    if (set != nullptr) {
        reference_x = set->picture_x[0].get();
        reference_y = set->picture_y[0].get();
        if (g.work.last_picture < first_image_set) reference = set->pictures[0];
    }
    if (g.work.last_picture != reference || g.work.last_picture_x != reference_x ||
        g.work.last_picture_y != reference_y)
        story_copy_picture_area(g);

    g.work.last_picture = std::uint8_t(n);
    if (set == nullptr) {
        story_draw_bank_picture(g, std::int16_t(n), x, y);
        g.work.last_picture_x = std::uint16_t(x);
        g.work.last_picture_y = std::uint16_t(y);
        return;
    }
    story_pointer_hide(g);
    const int count = std::min<int>(set->count, int(set->picture_x.size()));
    for (int i = 0; i < count; ++i) {
        const std::uint8_t picture = set->pictures[std::size_t(i)];
        if (picture > last_picture_number) continue;
        story_draw_bank_picture(g, picture, set->picture_x[std::size_t(i)].get_signed(),
                                set->picture_y[std::size_t(i)].get_signed());
    }
    story_pointer_show(g);
}

std::uint16_t find_hotspot_under_pointer(const Game& g) {
    return hotspot_at_cell(g, g.pointer.row, g.pointer.column);
}

std::uint16_t hotspot_at_cell(const Game& g, std::uint16_t row, std::uint16_t column) {
    return hotspot_at_cell(g.tables.hotspots, row, column);
}

std::uint16_t hotspot_at_cell(const HotspotTable& hotspots, std::uint16_t row, std::uint16_t column) {
    const int x = 8 * column + 3;
    const int y = 8 * row + 5;
    for (int h = 0; h < hotspot_count; ++h) {
        const HotspotRecord& r = hotspots[std::size_t(h)];
        if (r.x1.get_signed() <= x && x <= r.x2.get_signed() && r.y1.get_signed() <= y &&
            y <= r.y2.get_signed())
            return std::uint16_t(h + 1);
    }
    return 0;
}

std::optional<PointerCell> nearest_cell_picking(const HotspotTable& hotspots, std::uint16_t h,
                                                PointerCell from) {
    const auto on_pointer_grid = [](PointerCell c) {
        return c.row >= pointer_first_row && c.row <= pointer_last_row && c.column >= pointer_first_column &&
               c.column <= pointer_last_column;
    };
    if (!on_pointer_grid(from)) return std::nullopt;
    const auto steps = [&from](PointerCell c) {
        return std::max(std::abs(int(c.row) - int(from.row)), std::abs(int(c.column) - int(from.column)));
    };
    std::optional<PointerCell> nearest;
    for (std::uint16_t row = pointer_first_row; row <= pointer_last_row; ++row)
        for (std::uint16_t column = pointer_first_column; column <= pointer_last_column; ++column) {
            const PointerCell c{row, column};
            if (hotspot_at_cell(hotspots, row, column) == h && (!nearest || steps(c) < steps(*nearest)))
                nearest = c;
        }
    return nearest;
}

std::uint8_t select_previous_actor(Game& g, std::uint8_t a) {
    return select_actor(g, a, -1);
}

std::uint8_t select_next_actor(Game& g, std::uint8_t a) {
    return select_actor(g, a, +1);
}

int choose_scene_alternative(const Game& g) {
    const SceneRecord* scene = current_scene_record(g);
    if (scene == nullptr) return 0;
    return all_flags_set(g, scene->required_flags) ? 0 : 1;
}

void set_scene_flags(Game& g) {
    if (const SceneRecord* scene = current_scene_record(g)) set_flags(g, scene->set_flags);
}

void apply_choice(Game& g, int j) {
    const SceneRecord* scene = current_scene_record(g);
    if (scene == nullptr || j < 0 || j > 2) return;
    const std::size_t choice = std::size_t(j);
    const bool pass = all_flags_set(g, scene->choice_required_flags[choice]);
    for (const PagePair& pair : pass ? scene->choice_pass_pages[choice] : scene->choice_fail_pages[choice])
        if (is_actor(pair.actor)) g.story.actors[pair.actor - 1].page = pair.page;
    // After the pages, so that a choice's own flags never decide between its pass and fail pages.
    set_flags(g, scene->choice_set_flags[choice]);
    take_current_actor_page(g);
}

SceneOpening open_current_scene(Game& g) {
    const SceneRecord* scene = current_scene_record(g);
    if (scene == nullptr) return {};

    const int k = choose_scene_alternative(g);
    const MessagePicture shown = scene->alternatives[std::size_t(k)];
    const Position& place = scene->positions[std::size_t(k)];
    draw_picture_by_number(g, shown.picture, place.x.get_signed(), place.y.get_signed());
    story_clear_text_area(g);
    story_print_message(g, shown.message);
    witness(g, Shown::page, g.work.current_scene, std::uint16_t(k));
    if (k == 1) return {k, false};  // the page waits for its flags

    set_scene_flags(g);
    if (scene->choice_messages[0] == 0) {
        apply_choice(g, 0);
        return {k, false};
    }
    story_print_message(g, scene->choice_messages[0]);  // in the same text flow as the scene's message
    witness(g, Shown::choice, g.work.current_scene, 1);
    return {k, true};
}

ChoiceStep act_in_choice_loop(Game& g, int choice, std::uint16_t h) {
    const SceneRecord* scene = current_scene_record(g);
    if (scene == nullptr) return {choice, false};
    // The loop only runs on a page that showed its first alternative.
    const std::uint8_t m = scene->alternatives[0].message;
    if (h == hotspot_previous_choice) return {show_previous_choice(g, choice, m), false};
    if (h == hotspot_next_choice) return {show_next_choice(g, choice, m), false};
    if (h == hotspot_confirm_choice) {
        story_clear_text_area(g);
        return {choice, true};
    }
    return {choice, false};
}

int show_previous_choice(Game& g, int j, std::uint8_t m) {
    const SceneRecord* scene = current_scene_record(g);
    if (scene == nullptr || j <= 0 || j > 2) return j;
    const std::uint8_t message = scene->choice_messages[std::size_t(j - 1)];
    if (message == 0) return j;
    show_choice(g, m, message);
    witness(g, Shown::choice, g.work.current_scene, std::uint16_t(j));
    return j - 1;
}

int show_next_choice(Game& g, int j, std::uint8_t m) {
    const SceneRecord* scene = current_scene_record(g);
    if (scene == nullptr || j < 0 || j >= 2) return j;
    const std::uint8_t message = scene->choice_messages[std::size_t(j + 1)];
    if (message == 0) return j;
    show_choice(g, m, message);
    witness(g, Shown::choice, g.work.current_scene, std::uint16_t(j + 2));
    return j + 1;
}

void start_hotspot_actors(Game& g, std::uint16_t h) {
    if (h < 1 || h > hotspot_count) return;
    const HotspotRecord& hotspot = g.tables.hotspots[h - 1];
    for (std::size_t i = 0; i < hotspot.actor_numbers.size(); ++i) {
        const std::uint8_t a = hotspot.actor_numbers[i];
        if (!is_actor(a)) continue;
        ActorRecord& actor = g.story.actors[a - 1];
        if (actor.started != 0) continue;
        actor.started = 1;
        actor.page = 1;
        if (i == 0) {
            g.story.current_actor = a;
            g.work.current_page = 1;
            g.work.current_scene = actor.first_scene;
            // Also restores the picture area, so the frame shows again beside the new portrait.
            draw_picture_by_number(g, a, portrait_x, portrait_y);
        } else {
            // Only the first listed actor becomes current; the page shown stays the current actor's.
            g.work.current_page =
                is_actor(g.story.current_actor) ? g.story.actors[g.story.current_actor - 1].page : 0;
        }
    }
}

}  // namespace morvantis
