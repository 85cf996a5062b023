#include "game/driver/main_loop.h"

#include "game/driver/command_reader.h"
#include "game/driver/quit.h"
#include "game/driver/sequences.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/screen/pointer.h"
#include "game/screen/text.h"
#include "game/sound/music_player.h"
#include "game/story/scene_progression.h"

namespace morvantis {

namespace {

// Right after a confirmed choice the page it led to is shown without being played; the next use of the
// continue hotspot plays it. A thread the choice finished shows nothing: the chapter is about to end.
void show_page_after_choice(Game& g) {
    const std::uint16_t page = g.work.current_page;
    if (page == 0 || page == page_end_marker || g.work.current_scene >= scene_count) return;
    const SceneRecord& scene = g.tables.scenes[g.work.current_scene];
    const std::size_t k = std::size_t(choose_scene_alternative(g));
    draw_picture_by_number(g, scene.alternatives[k].picture, scene.positions[k].x.get_signed(),
                           scene.positions[k].y.get_signed());
    clear_text_area(g);
    print_message(g, scene.alternatives[k].message);
    witness(g, Shown::page, g.work.current_scene, std::uint16_t(k));
}

void act_on_hotspot(Game& g, std::uint16_t h) {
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
        if (actor_chosen && g.work.current_page != 0 && play_current_scene(g, read_commands))
            show_page_after_choice(g);
    } else if (h >= first_actor_hotspot && h <= last_actor_hotspot) {
        start_hotspot_actors(g, h);
        g.story.actor_chosen = 1;
    }
}

// The start sequence without the title: the chapter opens as after the previous one, its tune on.
void open_start_chapter(Game& g, const StartPoint& start) {
    prepare_screen(g);
    pointer_init(g);
    music_init(g);
    g.story.chapter = start.chapter;
    if (start.chapter == 0) {
        open_chapter(g);
    } else {
        reload_chapter(g);
        if (g.music.enabled == 0) music_on(g);
    }
}

// After the chapter's entry: the flags, and the actor's page shown as a load into the chapter shows it.
void enter_start_point(Game& g, const StartPoint& start) {
    for (const std::uint8_t f : start.flags)
        if (f != 0) g.story.flags[f] = 1;
    if (start.actor < 1 || start.actor > actor_count) return;
    ActorRecord& actor = g.story.actors[start.actor - 1];
    actor.started = 1;
    actor.page = start.page;
    g.story.current_actor = start.actor;
    g.story.actor_chosen = 1;
    take_current_actor_page(g);
    if (g.work.current_page != 0) {
        draw_picture_by_number(g, g.story.current_actor, portrait_x, portrait_y);
        clear_text_area(g);
    }
}

[[noreturn]] void play_game(Game& g, const StartPoint* start) {
    g.work.loaded_chapter_changed = 0;
    g.story.current_actor = 0;
    g.story.chapter = 0;
    g.work.current_scene = 0;
    g.work.current_page = 0;
    if (start != nullptr)
        open_start_chapter(g, *start);
    else
        run_start_sequence(g);
    for (;;) {
        // Chapter entry. A load that switched the chapter brought its own flags.
        if (g.work.loaded_chapter_changed == 0) clear_story_flags(g);
        g.story.actor_chosen = 0;
        g.work.loaded_chapter_changed = 0;
        if (start != nullptr) enter_start_point(g, *start);
        start = nullptr;
        for (;;) {
            g.work.loaded_chapter_changed = read_commands(g, 1);
            if (g.work.loaded_chapter_changed == 1) break;  // the key that ended the wait is not acted on
            if (g.story.chapter == last_chapter) {
                draw_picture_by_number(g, final_image_set, 0, 0);  // a set carries its own places
                run_ending(g);
            }
            act_on_hotspot(g, find_hotspot_under_pointer(g));
            if (check_chapter_complete(g)) break;
        }
    }
}

[[noreturn]] void run_game_at(Game& g, const StartPoint* start) {
    try {
        play_game(g, start);
    } catch (const machine::ProgramTerminated& end) {
        // The player closed the window: the same way out as a confirmed quit.
        if (end.end != machine::RunEnd::window_closed) throw;
        quit_to_dos(g);
    }
}

}  // namespace

void run_game(Game& g) {
    run_game_at(g, nullptr);
}

void run_game_from(Game& g, const StartPoint& start) {
    run_game_at(g, &start);
}

void clear_story_flags(Game& g) {
    g.story.flags.fill(0);
}

bool check_chapter_complete(Game& g) {
    bool finished = false;
    for (const ActorRecord& actor : g.story.actors)
        if (actor.page == page_end_marker) finished = true;
    if (!finished) return false;
    g.story.chapter = chapter_after(g.story.chapter);
    g.work.loaded_chapter_changed = 0;
    reload_chapter(g);
    return true;
}

}  // namespace morvantis
