// The key funnel the window and the page deliver through, on clocks the test sets: the order of the
// script, an extended key's second byte and the typed-ahead keys, the BIOS buffer's bound, the flush,
// a scripted wait counted in ticks, and the pad's and the mouse's pace counted in milliseconds.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "host/key_funnel.h"
#include "host/key_script.h"

namespace morvantis::host {
namespace {

struct SetClock final : KeyClock {
    std::uint64_t ticks() override {
        ++tick_looks;
        return tick_count;
    }
    std::uint64_t now_ms() override { return ms; }
    std::uint64_t tick_count = 0;
    std::uint64_t ms = 0;
    int tick_looks = 0;
};

KeyFunnel funnel_for(const char* script) {
    return KeyFunnel(std::get<KeyScript>(parse_key_script(script)));
}

KeyPress pressed(KeyPosition position) {
    return KeyPress{position, 0, {}, false};
}

// What the funnel gives until it would wait: bytes as numbers, then the wait as "tick" or "ms:N".
std::string drain(KeyFunnel& keys, KeyClock& clock) {
    std::string out;
    for (;;) {
        const KeyStep step = keys.next(clock);
        if (!out.empty()) out += " ";
        if (step.kind == KeyStep::Kind::byte) {
            out += std::to_string(step.byte);
            continue;
        }
        out += step.until_tick ? "tick" : step.until_ms ? "ms:" + std::to_string(*step.until_ms) : "event";
        return out;
    }
}

TEST(KeyFunnel, GivesTheScriptThenTheSecondByteThenWhatWasTypedAhead) {
    SetClock clock;
    KeyFunnel keys = funnel_for("x wait:2 y");
    keys.key_down(pressed(KeyPosition::up));
    keys.key_down(pressed(KeyPosition::enter));
    EXPECT_EQ(drain(keys, clock), "120 tick");  // the typed keys wait behind the scripted wait
    EXPECT_GT(clock.tick_looks, 0) << "a front end is asked for the ticks before it sleeps on one";
    clock.tick_count = 1;
    EXPECT_EQ(drain(keys, clock), "tick");
    clock.tick_count = 2;
    EXPECT_EQ(drain(keys, clock), "121 0 72 13 event");
}

TEST(KeyFunnel, HoldsFifteenKeystrokesAndAFlushDropsThemAndAPendingScanCode) {
    SetClock clock;
    KeyFunnel keys = funnel_for("");
    for (int i = 0; i < 20; ++i) keys.key_down(pressed(KeyPosition::enter));
    std::string fifteen;
    for (std::size_t i = 0; i < typeahead_keystrokes; ++i) fifteen += "13 ";
    EXPECT_EQ(drain(keys, clock), fifteen + "event");

    keys.key_down(pressed(KeyPosition::left));
    keys.key_down(pressed(KeyPosition::enter));
    EXPECT_EQ(keys.next(clock).byte, 0);
    EXPECT_TRUE(keys.inside_key());
    keys.flush();
    EXPECT_FALSE(keys.inside_key());
    EXPECT_EQ(drain(keys, clock), "event");
}

TEST(KeyFunnel, APadDirectionSettlesThenRepeatsOnTheClock) {
    SetClock clock;
    KeyFunnel keys = funnel_for("");
    keys.pad_button(PadButton::dpad_right, true, 0);
    const auto settled = PadTranslator::settle_ms;
    EXPECT_EQ(drain(keys, clock), "ms:" + std::to_string(settled));
    clock.ms = settled;
    const auto first_repeat = settled + PadTranslator::repeat_delay_ms;
    EXPECT_EQ(drain(keys, clock), "0 77 ms:" + std::to_string(first_repeat));
    clock.ms = first_repeat;
    EXPECT_EQ(drain(keys, clock),
              "0 77 ms:" + std::to_string(first_repeat + PadTranslator::repeat_interval_ms));
    keys.pad_button(PadButton::dpad_right, false, clock.ms + 1);
    clock.ms += 1000;
    EXPECT_EQ(drain(keys, clock), "event");
}

TEST(KeyFunnel, TheMouseWalksAStepAtItsPaceAndAKeyEndsTheWalk) {
    SetClock clock;
    clock.ms = 1000;
    KeyFunnel keys = funnel_for("");
    PointerCell pointer{5, 5};
    keys.set_pointer_view(PointerView{[&] { return std::optional<PointerCell>(pointer); },
                                      [](int x, int y) {
                                          return PointerCell{y, x};
                                      },
                                      nullptr, nullptr});
    keys.mouse(7, 6, /*clicked=*/true);             // one row down, two columns right, then Enter
    EXPECT_EQ(drain(keys, clock), "0 81 ms:1030");  // PgDn, then not before the pace allows
    pointer = {6, 6};
    clock.ms = 1030;
    EXPECT_EQ(drain(keys, clock), "0 77 ms:1060");
    pointer = {6, 7};
    clock.ms = 1060;
    EXPECT_EQ(drain(keys, clock), "13 event");

    keys.mouse(1, 1, /*clicked=*/true);
    EXPECT_EQ(drain(keys, clock), "0 71 ms:1090");
    keys.key_down(pressed(KeyPosition::escape));
    clock.ms = 2000;
    EXPECT_EQ(drain(keys, clock), "27 event");
}

}  // namespace
}  // namespace morvantis::host

namespace morvantis::host {
namespace {

TEST(KeyFunnel, ARemappedKeyTypesItsPcKeyAndNotItsOwnTextUnlessHeldWithCtrlOrAlt) {
    SetClock clock;
    KeyFunnel keys = funnel_for("");
    keys.set_remaps({{KeyPosition::q, pc_keys::esc.bytes()}, {KeyPosition::f3, pc_keys::f1.bytes()}});
    keys.key_down(KeyPress{KeyPosition::q, U'q', {}, false});
    keys.text_input("q");
    keys.key_down(pressed(KeyPosition::f3));
    keys.key_down(KeyPress{KeyPosition::w, U'w', {}, false});
    keys.text_input("w");
    EXPECT_EQ(drain(keys, clock), "27 0 59 119 event");
    // Alt+Q stays Alt+Q (0, its scan code), as the game's own keys with Alt do.
    keys.key_down(KeyPress{KeyPosition::q, U'q', {.alt = true}, false});
    EXPECT_EQ(drain(keys, clock), "0 16 event");
}

}  // namespace
}  // namespace morvantis::host
