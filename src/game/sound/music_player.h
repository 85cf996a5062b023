#pragma once
// The music player: one looping score per chapter on the PC speaker, played from the user timer tick
// (machine::tick_rate_hz, about 18.2 Hz). The tick handler touches only the MusicPlayer, its tables
// and the speaker ports; the main program changes the player with interrupts disabled.
#include <array>
#include <cstdint>

#include "game/record/music_state.h"

namespace morvantis {

struct Game;

inline constexpr std::array<std::uint16_t, 9> octave_offsets = {0, 48, 36, 0, 24, 0, 0, 0, 12};
extern const std::array<std::uint16_t, 96> note_divisors;

void music_init(Game& g);
void music_shutdown(Game& g);
void music_on(Game& g);
void music_off(Game& g);
void music_load(Game& g);

// The tick handler; its context is the MusicPlayer.
void music_tick(void* player);

// The same player without a game around it (the authoring kit renders scores with it): installs the
// tick handler on `machine` for `player`, whose score and score_length the caller has filled; the
// player starts off, and plays once its `enabled` is 1.
void music_install(MusicPlayer& player, machine::Machine& machine);

void speaker_tone(machine::Machine& machine, std::uint16_t divisor);
void speaker_silence(machine::Machine& machine);

}  // namespace morvantis
