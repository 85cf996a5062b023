#include "game/driver/main_loop.h"

#include "game/driver/chapter_reload.h"
#include "game/driver/command_reader.h"
#include "game/driver/hotspots.h"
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

// After the chapter's entry: the flags, and the actor's page shown at once, its picture and text as
// after a reload, so that the author sees the page asked for without playing it first.
void enter_start_point(Game& g, const StartPoint& start) {
    for (const std::uint8_t f : start.flags)
        if (f != 0) g.story.flags[f] = 1;
    if (start.actor < 1 || start.actor > actor_count) return;
    ActorRecord& actor = g.story.actors[start.actor - 1];
    actor.started = 1;
    actor.page = start.page;
    g.story.current_actor = start.actor;
    g.story.actor_chosen = 1;
    show_current_page(g);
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
    if (!chapter_finished(g)) return false;
    g.story.chapter = chapter_after(g.story.chapter);
    g.work.loaded_chapter_changed = 0;
    reload_chapter(g);
    return true;
}

}  // namespace morvantis
