#pragma once
// The system timer as the game sees it: the user timer tick (INT 1Ch) at pit_clock_hz / 65,536, about
// 18.2 Hz, reached through the DOS get/set interrupt vector services (35h, 25h).
//
// A tick never overlaps itself, nor any stretch of the main program that runs with interrupts
// disabled: both hold the one interrupt lock. Who drives the ticks is the host's business (virtual
// time in the headless runner, the audio clock or a timer thread in the window).
#include <cstdint>
#include <functional>
#include <mutex>

#include "machine/pc_constants.h"

namespace morvantis::machine {

// An interrupt vector: the handler and the data it reaches the program's state through.
struct TickVector {
    void (*handler)(void* context) = nullptr;
    void* context = nullptr;
    bool operator==(const TickVector&) const = default;
};

class SystemTimer final {
  public:
    using InterruptsDisabled = std::unique_lock<std::mutex>;

    TickVector get_user_tick_vector() const;  // DOS 35h, interrupt 1Ch
    void set_user_tick_vector(TickVector v);  // DOS 25h, interrupt 1Ch

    // What CLI ... STI brackets: no tick runs while the returned lock is held. Not re-entrant.
    [[nodiscard]] InterruptsDisabled disable_interrupts() { return InterruptsDisabled(interrupts_); }

    // One user tick: the installed handler runs to its end, then the observer sees the tick's number.
    void tick();

    std::uint64_t ticks_elapsed() const { return ticks_; }
    // Time on the timer's own clock, in pit_clock_hz cycles: tick n happens at n x 65,536.
    std::uint64_t now_cycles() const { return ticks_ * tick_period_cycles; }

    // Called after every tick's handler has returned, with the tick's number (from 1).
    void set_tick_observer(std::function<void(std::uint64_t tick)> observer) {
        observer_ = std::move(observer);
    }

  private:
    std::mutex interrupts_;
    TickVector vector_{};
    std::uint64_t ticks_ = 0;
    std::function<void(std::uint64_t)> observer_;
};

}  // namespace morvantis::machine
