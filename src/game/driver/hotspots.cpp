#include "game/driver/hotspots.h"

#include "game/driver/command_reader.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/story/scene_progression.h"
#include "game/story/story_display.h"

namespace morvantis {

namespace {

// Right after a confirmed choice the page it led to is shown without being played; the next use of the
// continue hotspot plays it. A thread the choice finished shows nothing: the chapter is about to end.
PageShown show_page_after_choice(Game& g) {
    const std::uint16_t page = g.work.current_page;
    if (page == 0 || page == page_end_marker || g.work.current_scene >= scene_count) return {};
    const SceneRecord& scene = g.tables.scenes[g.work.current_scene];
    const int k = choose_scene_alternative(g);
    const MessagePicture& shown = scene.alternatives[std::size_t(k)];
    const Position& place = scene.positions[std::size_t(k)];
    draw_picture_by_number(g, shown.picture, place.x.get_signed(), place.y.get_signed());
    story_clear_text_area(g);
    story_print_message(g, shown.message);
    witness(g, Shown::page, g.work.current_scene, std::uint16_t(k));
    return {g.work.current_scene, k};
}

}  // namespace

bool begin_hotspot(Game& g, std::uint16_t h, PageShown& shown) {
    shown = {};
    // Hotspots 3, 4 and 5 wait for an actor hotspot in every chapter, so they never reach the actors of
    // the chapter before; the actor searches also need an actor to start from.
    const bool actor_chosen = g.story.actor_chosen != 0;
    if (h == hotspot_previous_actor) {
        if (actor_chosen && g.story.current_actor != 0)
            g.story.current_actor = select_previous_actor(g, g.story.current_actor);
    } else if (h == hotspot_next_actor) {
        if (actor_chosen && g.story.current_actor != 0)
            g.story.current_actor = select_next_actor(g, g.story.current_actor);
    } else if (h == hotspot_continue) {
        if (actor_chosen && g.work.current_page != 0) {
            const int scene = g.work.current_scene;
            const SceneOpening opening = open_current_scene(g);
            if (opening.alternative >= 0) shown = {scene, opening.alternative};
            return opening.choices;
        }
    } else if (h >= first_actor_hotspot && h <= last_actor_hotspot) {
        start_hotspot_actors(g, h);
        g.story.actor_chosen = 1;
    }
    return false;
}

PageShown finish_choice_loop(Game& g, int choice) {
    apply_choice(g, choice);
    return show_page_after_choice(g);
}

int read_choice(Game& g) {
    ChoiceStep step;
    while (!step.confirmed) {
        read_commands(g, 0);
        step = act_in_choice_loop(g, step.choice, find_hotspot_under_pointer(g));
    }
    return step.choice;
}

void act_on_hotspot(Game& g, std::uint16_t h) {
    PageShown shown;
    if (!begin_hotspot(g, h, shown)) return;
    finish_choice_loop(g, read_choice(g));
}

bool chapter_finished(const Game& g) {
    for (const ActorRecord& actor : g.story.actors)
        if (actor.page == page_end_marker) return true;
    return false;
}

}  // namespace morvantis
