/*
 * Walks a pointer toward a target cell one cursor key at a time, each key chosen from the signs of
 * the rows and columns still to go.
 */
#include "host/pointer_walk.h"

#include "host/cursor_steps.h"

namespace morvantis::host {

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

const PcKey& pointer_step(PointerCell from, PointerCell to) {
    return cursor_step_key(sign(to.row - from.row), sign(to.column - from.column));
}

std::vector<PcKey> pointer_steps(PointerCell from, PointerCell to) {
    std::vector<PcKey> steps;
    // Two rows down and five columns right gives two diagonals, then three straight steps: five
    // keys.
    while (!(from == to)) {
        steps.push_back(pointer_step(from, to));
        from.row += sign(to.row - from.row);
        from.column += sign(to.column - from.column);
    }
    return steps;
}

void PointerWalk::aim(PointerCell target) {
    // The same target again keeps stepped_from_, so next() can still notice a step that was not
    // taken.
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
    const bool clicked = click_;
    if (!now || *now == *target_) {
        cancel();
        if (clicked) return pc_keys::enter.bytes();
        return std::nullopt;
    }
    // The pointer has not moved since the last step, so the walk ends and its click is dropped.
    if (stepped_from_ == now) {
        cancel();
        return std::nullopt;
    }
    stepped_from_ = now;
    last_step_ms_ = now_ms;
    return pointer_step(*now, *target_).bytes();
}

}  // namespace morvantis::host
