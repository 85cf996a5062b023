#pragma once
// The whole state of one run of the game, owned by whoever runs it and passed to every procedure.
// Every field is one of the game's own records; the machine underneath is the PC the game runs on.
#include "game/record/display_state.h"
#include "game/record/input_state.h"
#include "game/record/music_state.h"
#include "game/record/story_records.h"
#include "machine/machine.h"

namespace morvantis {

struct Game;

// Told what the game shows, for a report of what a run covered; the game plays the same without one.
enum class Shown : std::uint8_t {
    message,  // number: the message of the chapter's file
    picture,  // number: the picture (1-49) or image set (50-54)
    page,     // number: the scene; detail: the alternative 0 or 1, shown at a key wait
    choice,   // number: the scene; detail: the choice 1-3 offered
};
class ShowWitness {
  public:
    virtual ~ShowWitness() = default;
    virtual void shown(const Game& g, Shown what, std::uint16_t number, std::uint16_t detail) = 0;
    // A prompt of the game's own (not of the message file) printed as it stands, such as the disk
    // error; a witness that only counts the chapter's records has nothing to do with it.
    virtual void shown_prompt(const Game& /*g*/, const char* /*text*/) {}
    // The text area blanked: what was printed there is gone, and what follows is a new page of text.
    virtual void text_cleared(const Game& /*g*/) {}
};

// What the story's steps (a page, a choice, a portrait) put on the screen goes through one of these when
// the game has one, in place of the screen. A caller that follows the story with nobody looking, such as
// a search of every state, gives one that draws nothing; the story's results are the same.
class StoryDisplay {
  public:
    virtual ~StoryDisplay() = default;
    virtual void copy_picture_area(Game& g) = 0;
    virtual void draw_bank_picture(Game& g, std::int16_t n, std::int16_t x, std::int16_t y) = 0;
    virtual void pointer_hide(Game& g) = 0;
    virtual void pointer_show(Game& g) = 0;
    virtual void clear_text_area(Game& g) = 0;
    virtual void print_message(Game& g, std::uint16_t n) = 0;
};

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

    ShowWitness* witness = nullptr;
    StoryDisplay* story_display = nullptr;  // none: the story's steps draw on the screen
};

inline void witness(const Game& g, Shown what, std::uint16_t number, std::uint16_t detail = 0) {
    if (g.witness != nullptr) g.witness->shown(g, what, number, detail);
}
inline void witness_prompt(const Game& g, const char* text) {
    if (g.witness != nullptr) g.witness->shown_prompt(g, text);
}
inline void witness_text_cleared(const Game& g) {
    if (g.witness != nullptr) g.witness->text_cleared(g);
}

}  // namespace morvantis
