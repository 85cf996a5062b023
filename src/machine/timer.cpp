/*
 * Runs the user tick under the interrupt lock.
 */
#include "machine/timer.h"

namespace morvantis::machine {

TickVector SystemTimer::get_user_tick_vector() const {
    return vector_;
}

void SystemTimer::set_user_tick_vector(TickVector v) {
    vector_ = v;
}

void SystemTimer::tick() {
    InterruptsDisabled lock(interrupts_);
    // Counted before the handler runs, so now_cycles() already gives this tick's time inside it.
    ++ticks_;
    if (vector_.handler != nullptr) vector_.handler(vector_.context);
    if (observer_) observer_(ticks_);
}

}  // namespace morvantis::machine
