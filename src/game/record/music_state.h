#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/timer.h"

namespace morvantis {

namespace machine {
class Machine;
}

inline constexpr std::size_t music_score_size = 4'608;

struct MusicPlayer {
    std::uint16_t enabled = 0;
    std::uint16_t position = 0;
    std::uint16_t countdown = 0;  // fortieths of a tick
    std::uint8_t note_length = 0;
    std::uint8_t tempo = 0;
    std::uint16_t octave_offset = 0;
    machine::TickVector previous_tick_handler{};
    bool installed = false;
    std::uint16_t score_length = 0;  // event bytes delivered by the last load
    std::array<std::uint8_t, music_score_size> score{};
    machine::Machine* machine = nullptr;  // how the tick handler reaches the speaker ports
};

}  // namespace morvantis
