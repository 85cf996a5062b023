#pragma once
// The chapter story files strN.dat: the four tables back to back, 8,164 bytes.
namespace morvantis {

struct Game;

void load_story_file(Game& g);

}  // namespace morvantis
