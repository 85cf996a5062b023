/*
 * Turns game pad buttons and stick positions into the keys the game reads. Plain buttons give
 * their key at once, on the press. Directions from the d-pad and the stick meet in
 * direction_changed, which mostly just starts a timer; the caller has to poll repeat, at the time
 * next_repeat_ms names, to get the cursor keys.
 */
#include "host/pad_input.h"

#include <array>
#include <cmath>
#include <numbers>

#include "host/cursor_steps.h"

namespace morvantis::host {

namespace {

constexpr KeyBytes character(std::uint8_t c) {
    return KeyBytes{{c, 0}, 1};
}

std::optional<KeyBytes> digit_for(PadButton b) {
    switch (b) {
        case PadButton::a:
            return character('0');
        case PadButton::b:
            return character('1');
        case PadButton::x:
            return character('2');
        case PadButton::y:
            return character('3');
        case PadButton::dpad_up:
            return character('4');
        case PadButton::dpad_right:
            return character('5');
        case PadButton::dpad_down:
            return character('6');
        case PadButton::dpad_left:
            return character('7');
        case PadButton::left_shoulder:
            return character('8');
        case PadButton::right_shoulder:
            return character('9');
        default:
            return std::nullopt;
    }
}

std::optional<KeyBytes> key_for(PadButton b) {
    switch (b) {
        case PadButton::a:
        case PadButton::start:
            return pc_keys::enter.bytes();
        case PadButton::b:
            return pc_keys::esc.bytes();
        case PadButton::y:
            return character('y');
        case PadButton::x:
            return pc_keys::f1.bytes();
        case PadButton::left_shoulder:
            return character('s');
        case PadButton::right_shoulder:
            return character('c');
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<KeyBytes> PadTranslator::button(PadButton which, bool down, std::uint64_t now_ms) {
    if (which == PadButton::back) {
        back_held_ = down;
        return std::nullopt;
    }
    // Only presses become digits. Releases go on to the switch, so a direction held since before
    // Back went down is still let go.
    if (back_held_ && down) return digit_for(which);
    switch (which) {
        case PadButton::dpad_up:
            // A release clears the axis only if it still points that way: with up held, then down
            // pressed, letting go of up leaves down in force.
            dpad_.vertical = down ? -1 : (dpad_.vertical == -1 ? 0 : dpad_.vertical);
            break;
        case PadButton::dpad_down:
            dpad_.vertical = down ? 1 : (dpad_.vertical == 1 ? 0 : dpad_.vertical);
            break;
        case PadButton::dpad_left:
            dpad_.horizontal = down ? -1 : (dpad_.horizontal == -1 ? 0 : dpad_.horizontal);
            break;
        case PadButton::dpad_right:
            dpad_.horizontal = down ? 1 : (dpad_.horizontal == 1 ? 0 : dpad_.horizontal);
            break;
        default:
            return down ? key_for(which) : std::nullopt;
    }
    return direction_changed(now_ms);
}

std::optional<KeyBytes> PadTranslator::stick(int x, int y, std::uint64_t now_ms) {
    const double length = std::hypot(double(x), double(y));
    const bool pointing = stick_ != Direction{};
    // A centred stick has to reach stick_press to count; one already pointing counts until it
    // falls below stick_release.
    if (length < (pointing ? stick_release : stick_press)) {
        stick_ = Direction{};
    } else {
        // Eight sectors of 45 degrees, centred on the eight directions.
        const double angle = std::atan2(double(y), double(x));
        // Sector 0 is right and the numbers go round by way of down, as y grows downwards.
        // Straight up is -90 degrees, which rounds to -2, and the mask makes that 6.
        const int sector = int(std::lround(angle / (std::numbers::pi / 4))) & 7;
        constexpr std::array<Direction, 8> sectors = {
            {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};
        stick_ = sectors[std::size_t(sector)];
    }
    return direction_changed(now_ms);
}

std::optional<KeyBytes> PadTranslator::direction_changed(std::uint64_t now_ms) {
    // The d-pad wins while it is pressed; the stick speaks otherwise.
    const Direction now = dpad_ != Direction{} ? dpad_ : stick_;
    // Stick reports within the same sector end here, so they do not put off the next repeat.
    if (now == held_) return std::nullopt;
    const Direction before = held_;
    // True while a press from rest has not yet given a key. Up at 0 ms and right at 10 ms thus
    // merge into one diagonal, the timer starting again at 10.
    const bool unsettled_press = first_ && fresh_;
    held_ = now;
    next_repeat_ms_ = now_ms + settle_ms;
    if (now == Direction{}) {
        // A press let go before it settled still gives its key once, the diagonal if it was one,
        // unless it came from letting go of one button of a diagonal.
        if (unsettled_press) return cursor_step(peak_.vertical, peak_.horizontal);
        return std::nullopt;
    }
    fresh_ = before == Direction{} || unsettled_press;
    const auto axes = [](Direction d) { return (d.vertical != 0) + (d.horizontal != 0); };
    // While unsettled, peak_ does not fall back from a diagonal to a single direction, as its two
    // buttons are seldom let go together.
    if (before == Direction{} || !unsettled_press || axes(now) >= axes(peak_)) peak_ = now;
    first_ = true;
    return std::nullopt;
}

std::optional<KeyBytes> PadTranslator::repeat(std::uint64_t now_ms) {
    if (held_ == Direction{} || now_ms < next_repeat_ms_) return std::nullopt;
    // After the first key comes the longer-term rhythm: repeat_delay_ms once, then
    // repeat_interval_ms. Counting from now_ms means a late poll gives one key, not a burst.
    next_repeat_ms_ = now_ms + (first_ ? repeat_delay_ms : repeat_interval_ms);
    first_ = false;
    return cursor_step(held_.vertical, held_.horizontal);
}

std::optional<std::uint64_t> PadTranslator::next_repeat_ms() const {
    if (held_ == Direction{}) return std::nullopt;
    return next_repeat_ms_;
}

// Starts afresh, so a press not yet settled is dropped without giving its key.
void PadTranslator::release_all() {
    *this = PadTranslator{};
}

}  // namespace morvantis::host
