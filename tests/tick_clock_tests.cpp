// The window's tick: held back while the game works, and driven by the audio stream at each tick's
// exact time.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/speaker_renderer.h"
#include "host/tick_clock.h"
#include "machine/machine.h"

namespace morvantis::host {
namespace {

TEST(TickGate, HoldsTicksWhileTheGameWorksAndRunsThemWhenItWaits) {
    machine::SystemTimer timer;
    TickGate gate(timer);
    // From the start the game works (it has not waited yet).
    gate.tick_due();
    gate.tick_due();
    EXPECT_EQ(timer.ticks_elapsed(), 0u);
    EXPECT_EQ(gate.game_waits(), 2u);  // the held ticks run before the wait goes on
    gate.tick_due();
    EXPECT_EQ(timer.ticks_elapsed(), 3u);  // while it waits, a tick runs at once
    EXPECT_EQ(gate.game_works(), 3u);
    gate.tick_due();
    EXPECT_EQ(gate.ticks(), 3u);
    EXPECT_EQ(gate.game_waits(), 4u);
}

TEST(TickGate, WorkLongerThanTheHoldRunsTheTicksAnyway) {
    machine::SystemTimer timer;
    TickGate gate(timer);
    for (std::uint32_t i = 0; i < TickGate::max_held_ticks; ++i) gate.tick_due();
    EXPECT_EQ(timer.ticks_elapsed(), 0u);
    gate.tick_due();
    EXPECT_EQ(timer.ticks_elapsed(), TickGate::max_held_ticks + 1);
}

// A tune played by a tick handler through the speaker ports.
struct Player {
    machine::Machine* machine = nullptr;
    static void tick(void* self) {
        machine::Machine& m = *static_cast<Player*>(self)->machine;
        const std::uint64_t t = m.timer.ticks_elapsed();
        if (t % 6 == 1) {
            const std::uint16_t divisor = t % 12 == 1 ? 2712 : 149;
            m.out(machine::port_speaker_control, 3);
            m.out(machine::port_pit_command, 0xB6);
            m.out(machine::port_pit_channel2, std::uint8_t(divisor & 0xFF));
            m.out(machine::port_pit_channel2, std::uint8_t(divisor >> 8));
        } else if (t % 6 == 4) {
            m.out(machine::port_speaker_control, 0);
        }
    }
};

// Filled buffer by buffer as an audio device asks, with each tick run when the stream reaches it, the
// sound is sample for sample what the renderer makes of the whole tune known in advance: every change
// lands on its tick's exact time, with no jitter and no drift.
TEST(AudioClock, TicksAtTheStreamsTickTimesSoEveryChangeLandsExactly) {
    machine::Machine machine(".", 600u * 1024u);
    Player player{&machine};
    machine.timer.set_user_tick_vector(machine::TickVector{&Player::tick, &player});
    std::vector<machine::SpeakerChange> changes;
    AudioClock clock(audio_sample_rate_hz, 0.25, [&machine] { machine.timer.tick(); });
    machine.speaker.set_listener([&](const machine::SpeakerChange& c) {
        changes.push_back(c);
        clock.push(c);
    });

    std::vector<std::int16_t> stream;
    std::vector<std::int16_t> buffer(512);
    while (machine.timer.ticks_elapsed() < 300) {
        clock.fill(buffer);
        stream.insert(stream.end(), buffer.begin(), buffer.end());
    }
    EXPECT_EQ(clock.ticks_passed(), machine.timer.ticks_elapsed());

    SpeakerRenderer reference;
    for (const machine::SpeakerChange& c : changes) reference.push(c);
    std::vector<std::int16_t> expected;
    reference.render_until(machine.timer.now_cycles(), expected);
    ASSERT_GE(stream.size(), expected.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) differing += stream[i] != expected[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(changes.size(), 75u);
}

TEST(AudioClock, MutingSilencesTheStreamButKeepsTheTicks) {
    machine::SystemTimer timer;
    AudioClock clock(audio_sample_rate_hz, 0.25, [&timer] { timer.tick(); });
    clock.push(machine::SpeakerChange{0, true, 1193});
    clock.set_muted(true);
    std::vector<std::int16_t> buffer(48'000);
    clock.fill(buffer);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 48'000);
    EXPECT_EQ(timer.ticks_elapsed(), 18u);  // one second of ticks
    clock.set_muted(false);
    clock.fill(buffer);
    EXPECT_GT(*std::max_element(buffer.begin(), buffer.end()), 8000);
}

}  // namespace
}  // namespace morvantis::host
