#pragma once
// Reading the current chapter's data files again while the game runs, for an author who has just
// rebuilt them: the story state stays, and the page shows again with what the files now hold. Beyond
// the original program, which reads a chapter's files only as the chapter opens.
#include <optional>
#include <string>
#include <string_view>

namespace morvantis {

struct Game;

// Whether the current chapter reads a file of this name (the palette, the chapter titles, its opening
// bank, pictures, messages, tune and story tables), in any case, as the game finds its files.
bool is_chapter_data_file(const Game& g, std::string_view name);

// Reads every file of the current chapter and checks it as the game will read it; if one is missing
// or broken, changes nothing and gives the problem ("str3.dat: 8000 bytes, not 8164"). Otherwise opens
// the chapter again as a load into it would, keeping the actors and flags, and shows the current
// actor's page: the portrait, then the page's picture and message as after a choice.
std::optional<std::string> reload_current_chapter(Game& g);

// The current actor's page as a reload shows it: the portrait, then the page's picture and message as
// after a choice; nothing before an actor is chosen.
void show_current_page(Game& g);

}  // namespace morvantis
