#pragma once
// The whole state of one run of the game, owned by whoever runs it and passed to every procedure.
// Every field is one of the game's own records; the machine underneath is the PC the game runs on.
#include "game/record/display_state.h"
#include "game/record/input_state.h"
#include "game/record/music_state.h"
#include "game/record/story_records.h"
#include "machine/machine.h"

namespace morvantis {

struct Game {
    explicit Game(machine::Machine& m);

    machine::Machine& machine;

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

}  // namespace morvantis
