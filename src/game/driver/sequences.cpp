// The start and title, the opening of every chapter and the ending. The chapter number doubles as the
// digit of every data file's name, so these sequences set it for a moment to reach the title (0), the
// chapter titles (5) and the ending (1). A picture that does not decode is left out; the rest goes on.
#include "game/driver/sequences.h"

#include "game/display/dithered_drawing.h"
#include "game/display/messages.h"
#include "game/display/picture_decoder.h"
#include "game/files/memory.h"
#include "game/input/keyboard.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "game/sound/music_player.h"
#include "game/story/story_file.h"

namespace morvantis {

namespace {

constexpr std::uint8_t key_enter = 13;
constexpr std::uint8_t key_escape = 27;
constexpr std::uint8_t key_space = 32;

DecodedPicture decode_from_bank(Game& g, std::size_t offset) {
    return decode_picture(g.pictures.buffer, offset, g.screen.decode_buffer, g.dither.draw_path);
}

void print_title_line(Game& g, std::uint16_t row, std::uint16_t column, const char* text) {
    set_cursor(g, row, column);
    print_plain(g, text);
}

}  // namespace

void prepare_screen(Game& g) {
    allocate_screen_buffers(g);
    allocate_heap_buffer(g, picture_bank_size);
    allocate_heap_buffer(g, message_bank_size);
    load_dither_tables(g);
    set_graphics_mode(g);
}

void run_start_sequence(Game& g) {
    prepare_screen(g);

    set_colour(g, 15);
    print_title_line(g, 1, 1, "TALVORIX  and  QUARLEN");
    print_title_line(g, 2, 1, "presents");
    set_cursor(g, 11, 11);
    set_colour(g, 11);
    print_plain(g, "MORVANTIS");
    set_colour(g, 14);
    print_title_line(g, 20, 17, "after Velmaro");

    show_title_picture(g);
    for (;;) {
        const std::uint8_t key = wait_key(g);
        if (key == key_space || key == key_enter) break;
    }
    pointer_init(g);
    music_init(g);
    open_chapter(g);
}

void show_title_picture(Game& g) {
    g.story.chapter = chapter_of_second_dither_table;
    select_dither_table(g);
    g.story.chapter = 0;
    load_picture_bank(g, "garde0.bin");
    // The title file holds one picture and no offset table.
    if (!decode_from_bank(g, 0).ok) return;
    render_title_to_scene(g);
    copy_full_screen(g);
}

void open_chapter(Game& g) {
    const bool music_was_on = g.music.enabled != 0;
    music_off(g);
    show_chapter_frame(g);

    const std::uint16_t chapter = g.story.chapter;
    g.story.chapter = chapter_titles_digit;
    load_messages(g);
    print_message(g, std::uint16_t(chapter + 1));
    g.story.chapter = chapter;
    load_messages(g);

    load_picture_bank(g, "image0.bin");
    music_load(g);
    // Chapter 0 always starts with its tune, even after the player switched the music off.
    if (music_was_on || g.story.chapter == 0) music_on(g);
}

void reload_chapter(Game& g) {
    pointer_hide(g);
    open_chapter(g);
    load_story_file(g);
    pointer_show(g);
}

void show_chapter_frame(Game& g) {
    select_dither_table(g);
    load_picture_bank(g, "prese0.bin");
    // The frame is the first picture of the data area, the panel under the picture area the second.
    if (decode_from_bank(g, picture_bank_data_offset).ok) render_frame_to_scene(g);
    DecodedPicture panel;
    if (const std::optional<std::size_t> offset = bank_picture_offset(g.pictures.buffer, 2))
        panel = decode_from_bank(g, *offset);
    copy_picture_area(g);
    if (panel.ok) draw_picture_at(g, 0, picture_area_rows, panel.width, panel.height);
}

void run_ending(Game& g) {
    g.story.chapter = chapter_of_second_dither_table;
    select_dither_table(g);
    load_picture_bank(g, "final1.bin");
    const DecodedPicture final_picture = decode_from_bank(g, 0);
    copy_picture_area(g);  // the frame replaces image set 50 and anything else drawn over it
    pointer_hide(g);
    if (final_picture.ok) draw_picture_at(g, 8, 8, final_picture.width, final_picture.height);
    while (wait_key(g) != key_escape) {
    }
    music_shutdown(g);
    set_text_mode(g);
    g.machine.dos.terminate(0, machine::RunEnd::ending);
}

}  // namespace morvantis
