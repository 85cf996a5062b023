#pragma once
// The whole state of one run of the game, owned by whoever runs it and passed to every procedure.
// Every field is one of the game's own records; the machine underneath is the PC the game runs on.
#include <memory>

#include "display/display_state.h"
#include "input/input_state.h"
#include "platform/machine.h"
#include "sound/music_state.h"
#include "story/story_records.h"

namespace morvantis {

struct Game {
    explicit Game(platform::Machine& m);

    platform::Machine& machine;

    StoryState story;
    StoryTables tables;
    WorkingState work;

    ScreenState screen;
    PictureBank pictures;
    DitherState dither;
    TextState text;
    MessageBank messages;

    PointerState pointer;
    KeyboardState keyboard;

    MusicPlayer music;
};

// Games are large (the buffers are inside): make them on the heap.
std::unique_ptr<Game> make_game(platform::Machine& machine);

}  // namespace morvantis
