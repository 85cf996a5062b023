#pragma once
// The disk-error prompt: shown in the text area when a data file or a slot will not open, read or
// write; it waits for one key.
namespace morvantis {

struct Game;

void show_disk_error(Game& g);

}  // namespace morvantis
