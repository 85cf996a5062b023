#pragma once
// The fixed sequences around the story: start and title, chapter opening, ending.
namespace morvantis {

struct Game;

void run_start_sequence(Game& g);
// The start sequence's first part: the buffers, the dithering tables and the graphics mode.
void prepare_screen(Game& g);
void show_title_picture(Game& g);
void open_chapter(Game& g);
// A chapter opened during play: the chapter opening, then its story file, behind the pointer.
void reload_chapter(Game& g);
void show_chapter_frame(Game& g);
[[noreturn]] void run_ending(Game& g);

}  // namespace morvantis
