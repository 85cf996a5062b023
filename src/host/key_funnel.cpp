/*
 * Merges scripted keys, typed keys, pad input and the mouse's walk into one stream of bytes. The
 * input handlers only change state or queue keystrokes in typed_; next() does the giving, trying
 * its sources in a fixed order and starting over after each change. When no source has a byte, it
 * returns a wait, and the front end has to call again once that is over.
 */
#include "host/key_funnel.h"

namespace morvantis::host {

namespace {

KeyStep give(std::uint8_t byte) {
    return KeyStep{KeyStep::Kind::byte, byte, false, std::nullopt};
}

KeyStep wait_for(bool until_tick, std::optional<std::uint64_t> until_ms) {
    return KeyStep{KeyStep::Kind::wait, 0, until_tick, until_ms};
}

}  // namespace

KeyStep KeyFunnel::next(KeyClock& clock) {
    for (;;) {
        if (const KeyToken* token = script_.next()) {
            if (token->kind == KeyToken::Kind::byte) {
                script_.advance();
                return give(token->byte);
            }
            const std::uint64_t ticks = clock.ticks();
            // The end is fixed at the first look and kept across calls: wait:3 first seen at tick
            // 100 ends at 103, however often next() is asked between. Until then typed keys stay
            // queued.
            if (!wait_until_) wait_until_ = ticks + token->ticks;
            if (ticks < *wait_until_) return wait_for(true, std::nullopt);
            wait_until_.reset();
            script_.advance();
            continue;
        }
        if (second_byte_) {
            const std::uint8_t scan = *second_byte_;
            second_byte_.reset();
            return give(scan);
        }
        if (!typed_.empty()) {
            const KeyBytes key = typed_.front();
            typed_.pop_front();
            // An extended key leaves the queue whole, so its scan code must be kept here for the
            // following call.
            if (key.count == 2) second_byte_ = key.bytes[1];
            return give(key.bytes[0]);
        }
        const std::uint64_t now = clock.now_ms();
        if (const std::optional<KeyBytes> repeat = pad_.repeat(now)) {
            type(*repeat);
            continue;
        }
        if (walk_.walking() && view_.cell) {
            if (now < walk_.next_step_ms()) return wait_for(false, walk_.next_step_ms());
            // A step is the walk's own: it is given even into a full buffer, one at a time.
            if (const std::optional<KeyBytes> step = walk_.next(view_.cell(), now)) typed_.push_back(*step);
            continue;
        }
        return wait_for(false, pad_.next_repeat_ms());
    }
}

// The scan code still owed goes too; the script, and a walk under way, are left alone.
void KeyFunnel::flush() {
    typed_.clear();
    second_byte_.reset();
}

void KeyFunnel::type(const KeyBytes& key) {
    if (typed_.size() < typeahead_keystrokes) typed_.push_back(key);
}

FrontEndKey KeyFunnel::key_down(const KeyPress& press) {
    walk_.cancel();
    if (!press.modifiers.ctrl && !press.modifiers.alt)
        for (const KeyRemap& remap : remaps_)
            if (remap.from == press.position) {
                // The translator never sees a remapped key, so without this the key's own text
                // could be typed after the replacement.
                translator_.drop_text();
                type(remap.to);
                return FrontEndKey::none;
            }
    const KeyDownResult result = translator_.key_down(press);
    if (result.key.count > 0) type(result.key);
    return result.front_end;
}

void KeyFunnel::text_input(std::string_view utf8) {
    for (const KeyBytes& key : translator_.text_input(utf8)) type(key);
}

void KeyFunnel::type_pad_key(const std::optional<KeyBytes>& key) {
    if (!key) return;
    walk_.cancel();
    type(*key);
}

void KeyFunnel::pad_button(PadButton button, bool down, std::uint64_t now_ms) {
    type_pad_key(pad_.button(button, down, now_ms));
}

void KeyFunnel::pad_stick_axis(bool y_axis, int value, std::uint64_t now_ms) {
    (y_axis ? stick_y_ : stick_x_) = value;
    // An axis event brings one value, but the direction depends on both, so the other axis is
    // remembered.
    type_pad_key(pad_.stick(stick_x_, stick_y_, now_ms));
}

void KeyFunnel::pad_removed() {
    pad_.release_all();
    // Otherwise the next single-axis event would be paired with an old value.
    stick_x_ = stick_y_ = 0;
}

void KeyFunnel::mouse(int x, int y, bool clicked) {
    if (!view_.cell_at) return;
    const PointerCell cell = view_.cell_at(x, y);
    if (clicked)
        walk_.click(cell);
    else
        walk_.aim(cell);
}

}  // namespace morvantis::host
