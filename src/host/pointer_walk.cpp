/*
 * Gives a walk's keystrokes one at a time, working each out from the cell passed in; the walk
 * lives as long as target_ is set.
 */
#include "host/pointer_walk.h"

#include "host/cursor_steps.h"

namespace morvantis::host {

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

constexpr KeyBytes enter_key{{0x0D, 0}, 1};

}  // namespace

void PointerWalk::aim(PointerCell target) {
    // Aiming again at the same cell keeps stepped_from_, so the check for a step not taken still
    // works.
    if (target_ == target) return;
    target_ = target;
    stepped_from_.reset();
}

void PointerWalk::click(PointerCell target) {
    aim(target);
    click_ = true;
}

void PointerWalk::cancel() {
    target_.reset();
    click_ = false;
    stepped_from_.reset();
}

std::optional<KeyBytes> PointerWalk::next(std::optional<PointerCell> now, std::uint64_t now_ms) {
    if (!target_) return std::nullopt;
    // Read before cancel clears it.
    const bool clicked = click_;
    if (!now || *now == *target_) {
        cancel();
        if (clicked) return enter_key;
        return std::nullopt;
    }
    if (stepped_from_ == now) {
        cancel();
        return std::nullopt;
    }
    stepped_from_ = now;
    last_step_ms_ = now_ms;
    return cursor_step(sign(target_->row - now->row), sign(target_->column - now->column));
}

}  // namespace morvantis::host
