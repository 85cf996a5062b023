#pragma once
// Figures of the PC that the game relies on, in one place.
#include <cstdint>

namespace morvantis::machine {

// The 8253 timer's input clock. The true crystal gives 1,193,181.8 Hz; the game's note table and its
// tick rate are both stated against 1,193,182, so the model uses that whole number everywhere.
inline constexpr std::uint32_t pit_clock_hz = 1'193'182;

// The timer channel 0 divisor the BIOS leaves in place (0 counts as 65,536): the user tick (INT 1Ch)
// arrives every 65,536 clock cycles, about 18.2065 times a second.
inline constexpr std::uint32_t tick_period_cycles = 65'536;
inline constexpr double tick_rate_hz = double(pit_clock_hz) / double(tick_period_cycles);

}  // namespace morvantis::machine
