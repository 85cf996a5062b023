#include "game/driver/main_loop.h"

#include "game/driver/command_reader.h"
#include "game/driver/hotspots.h"
#include "game/driver/quit.h"
#include "game/driver/sequences.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/story/scene_progression.h"

namespace morvantis {

namespace {

[[noreturn]] void play_game(Game& g) {
    g.work.loaded_chapter_changed = 0;
    g.story.current_actor = 0;
    g.story.chapter = 0;
    g.work.current_scene = 0;
    g.work.current_page = 0;
    run_start_sequence(g);
    for (;;) {
        // Chapter entry. A load that switched the chapter brought its own flags.
        if (g.work.loaded_chapter_changed == 0) clear_story_flags(g);
        g.story.actor_chosen = 0;
        g.work.loaded_chapter_changed = 0;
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

}  // namespace

void run_game(Game& g) {
    try {
        play_game(g);
    } catch (const machine::ProgramTerminated& end) {
        // The player closed the window: the same way out as a confirmed quit.
        if (end.end != machine::RunEnd::window_closed) throw;
        quit_to_dos(g);
    }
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
