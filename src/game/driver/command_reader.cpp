// The command keys are matched on the key byte alone, with `previous_key` telling whether the byte is
// the second one of an extended key. Quit, save and load do not ask: so the second byte of an extended
// key that equals one of theirs acts the same (Del saves, F9 loads), and Alt+D (scan code 32) ends the
// reader like Space. Players know these; they stay.
#include "game/driver/command_reader.h"

#include <array>

#include "game/driver/quit.h"
#include "game/driver/sequences.h"
#include "game/input/keyboard.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "game/sound/music_player.h"
#include "game/story/saved_games.h"
#include "game/story/scene_progression.h"

namespace morvantis {

namespace {

constexpr std::uint8_t key_enter = 13;
constexpr std::uint8_t key_space = 32;

constexpr std::uint8_t upper_case(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? std::uint8_t(c - 'a' + 'A') : c;
}

enum class Condition : std::uint8_t { none, after_extended_prefix, loading_enabled };
enum class Command : std::uint8_t { move_pointer, quit_prompt, save, music_toggle, load };

struct CommandKey {
    std::uint8_t key = 0;
    Condition condition = Condition::none;
    Command command = Command::move_pointer;
    std::uint16_t direction = 0;  // for pointer moves: high byte vertical, low byte horizontal
};

constexpr std::array<CommandKey, 15> command_keys = {{
    {0x47, Condition::after_extended_prefix, Command::move_pointer, 0x0000},  // Home
    {0x49, Condition::after_extended_prefix, Command::move_pointer, 0x0002},  // PgUp
    {0x4F, Condition::after_extended_prefix, Command::move_pointer, 0x0200},  // End
    {0x51, Condition::after_extended_prefix, Command::move_pointer, 0x0202},  // PgDn
    {0x4B, Condition::after_extended_prefix, Command::move_pointer, 0x0100},  // Left
    {0x4D, Condition::after_extended_prefix, Command::move_pointer, 0x0102},  // Right
    {0x50, Condition::after_extended_prefix, Command::move_pointer, 0x0201},  // Down
    {0x48, Condition::after_extended_prefix, Command::move_pointer, 0x0001},  // Up
    {0x1B, Condition::none, Command::quit_prompt, 0},                         // Esc
    {key_save, Condition::none, Command::save, 0},
    {upper_case(key_save), Condition::none, Command::save, 0},
    {0x3B, Condition::after_extended_prefix, Command::music_toggle, 0},  // F1
    {0x3C, Condition::after_extended_prefix, Command::music_toggle, 0},  // F2
    {key_load, Condition::loading_enabled, Command::load, 0},
    {upper_case(key_load), Condition::loading_enabled, Command::load, 0},
}};

void quit_prompt(Game& g) {
    pointer_hide(g);
    set_colour(g, 14);
    set_cursor(g, 0, 12);
    print_plain(g, " Confirm with Y ");
    if (upper_case(wait_key(g)) == 'Y') quit_to_dos(g);
    pointer_show(g);
    // The copy below removes the prompt and every picture with it, so the next picture asked for is
    // drawn even if it has the number last drawn.
    g.work.last_picture = no_picture_shown;
    copy_picture_area(g);
}

void save_command(Game& g) {
    clear_text_area(g);
    print_message(g, message_slot_prompt);
    save_game(g);
    clear_text_area(g);
    print_message(g, message_after_slot);
    wait_key(g);
    if (g.work.current_page != 0) clear_text_area(g);
}

void music_toggle(Game& g) {
    if (g.music.enabled == 0)
        music_on(g);
    else
        music_off(g);
}

// Returns true when the loaded game is of another chapter, which is then opened.
bool load_command(Game& g) {
    clear_text_area(g);
    print_message(g, message_slot_prompt);
    const std::uint16_t chapter_before = g.story.chapter;
    load_game(g);
    clear_text_area(g);
    print_message(g, message_after_slot);
    wait_key(g);
    const bool chapter_changed = g.story.chapter != chapter_before;
    if (chapter_changed) {
        // Set before the reload, so that the new chapter's story file leaves the loaded actors alone.
        g.work.loaded_chapter_changed = 1;
        reload_chapter(g);
    }
    take_current_actor_page(g);
    if (g.work.current_page != 0) {
        draw_picture_by_number(g, g.story.current_actor, portrait_x, portrait_y);
        clear_text_area(g);
    }
    return chapter_changed;
}

bool condition_holds(const Game& g, Condition condition, std::uint16_t allow_load) {
    switch (condition) {
        case Condition::none:
            return true;
        case Condition::after_extended_prefix:
            return g.keyboard.previous_key == 0;
        case Condition::loading_enabled:
            return allow_load == 1;
    }
    return false;
}

}  // namespace

std::uint8_t read_commands(Game& g, std::uint16_t allow_load) {
    flush_keys(g);
    std::uint8_t key = 1;
    std::uint8_t chapter_changed = 0;
    while (key != key_enter && key != key_space) {
        key = wait_key(g);
        for (const CommandKey& entry : command_keys) {
            if (entry.key != key) continue;
            if (!condition_holds(g, entry.condition, allow_load)) break;
            switch (entry.command) {
                case Command::move_pointer:
                    pointer_move(g, entry.direction);
                    break;
                case Command::quit_prompt:
                    quit_prompt(g);
                    break;
                case Command::save:
                    save_command(g);
                    break;
                case Command::music_toggle:
                    music_toggle(g);
                    break;
                case Command::load:
                    if (load_command(g)) chapter_changed = 1;
                    break;
            }
            break;
        }
        g.keyboard.previous_key = key;
    }
    return chapter_changed;
}

}  // namespace morvantis
