#include "game/sound/music_player.h"

#include <algorithm>
#include <cstring>

#include "game/files/data_files.h"
#include "game/files/memory.h"
#include "game/record/game.h"
#include "machine/machine.h"
#include "machine/speaker.h"

// The tick handler assumes the BIOS's user tick, machine::tick_rate_hz (about 18.2065 Hz): one tick
// is 40 countdown steps, so a countdown of 40 is one tick.

namespace morvantis {

// Whole-hertz frequencies of the equal-tempered notes B8 down to C1, written unchanged to timer
// channel 2 as divisors. The rounding is the table's own, not a formula's.
const std::array<std::uint16_t, 96> note_divisors = {
    7902, 7458, 7040, 6644, 6271, 5919, 5587, 5274, 4978, 4699, 4435, 4186,  // B8 - C8
    3951, 3729, 3520, 3322, 3136, 2960, 2794, 2637, 2489, 2349, 2217, 2093,  // B7 - C7
    1976, 1865, 1760, 1661, 1568, 1480, 1397, 1318, 1245, 1175, 1109, 1046,  // B6 - C6
    987,  932,  880,  830,  783,  739,  698,  659,  622,  587,  554,  523,   // B5 - C5
    493,  466,  440,  415,  391,  369,  349,  329,  311,  293,  277,  261,   // B4 - C4
    246,  233,  220,  207,  195,  184,  174,  164,  155,  146,  138,  130,   // B3 - C3
    123,  116,  110,  103,  97,   92,   87,   82,   77,   73,   69,   65,    // B2 - C2
    61,   58,   55,   51,   48,   46,   43,   41,   38,   36,   34,   32,    // B1 - C1
};

namespace {

constexpr std::uint16_t steps_per_tick = 40;
constexpr std::uint16_t header_bytes = 5;

// A score with no note or pause would keep the handler reading events for ever. One tick handles at
// most enough events to go once round the whole buffer and through its end marker: every score that
// has a note or pause anywhere in it reaches it within that many, so the cap never changes how a
// playable score sounds, and a score without one costs a tick a bounded amount of work.
constexpr int max_events_per_tick = int(music_score_size) + 1;

constexpr std::uint8_t octave_code_mask = 0x1F;
constexpr std::uint8_t note_number_mask = 0x0F;

// The octave table's codes reach at most entry 48 + 14 of the note table; codes 9-31 give offset 0.
static_assert(*std::max_element(octave_offsets.begin(), octave_offsets.end()) + note_number_mask - 1 <
              note_divisors.size());

std::uint16_t octave_offset_for(std::uint8_t code) {
    return code < octave_offsets.size() ? octave_offsets[code] : std::uint16_t(0);
}

void stop_playing(MusicPlayer& player, machine::Machine& machine) {
    // enabled goes first: a tick that could see the rest half-done would find the player off.
    player.enabled = 0;
    speaker_silence(machine);
    player.countdown = 1;
    player.position = 0;
}

}  // namespace

void speaker_tone(machine::Machine& machine, std::uint16_t divisor) {
    const std::uint8_t gate = machine.in(machine::port_speaker_control);
    machine.out(machine::port_speaker_control,
                std::uint8_t(gate | machine::port61_timer2_gate | machine::port61_speaker_data));
    machine.out(machine::port_pit_command, 0xB6);  // channel 2, low then high byte, square wave, binary
    machine.out(machine::port_pit_channel2, std::uint8_t(divisor & 0xFF));
    machine.out(machine::port_pit_channel2, std::uint8_t(divisor >> 8));
}

void speaker_silence(machine::Machine& machine) {
    const std::uint8_t gate = machine.in(machine::port_speaker_control);
    machine.out(machine::port_speaker_control,
                std::uint8_t(gate & ~(machine::port61_timer2_gate | machine::port61_speaker_data)));
}

// Runs with the timer's interrupt lock held, so it never takes it.
void music_tick(void* context) {
    MusicPlayer& player = *static_cast<MusicPlayer*>(context);
    if (player.enabled != 1) return;
    machine::Machine& machine = *player.machine;
    // Never trust the length beyond the buffer: a bare player's caller fills it.
    const std::uint16_t end = std::min<std::uint16_t>(player.score_length, std::uint16_t(music_score_size));

    for (int events = 0; events < max_events_per_tick; ++events) {
        // A fresh budget of 40 countdown steps for every event. A countdown of 0 wraps, as a 16-bit
        // decrement does.
        if (player.countdown == 0 || player.countdown > steps_per_tick) {
            player.countdown = std::uint16_t(player.countdown - steps_per_tick);
            return;
        }
        player.countdown = 0;

        speaker_silence(machine);
        // The end of the bytes that arrived is an end marker: the player never reads past them, so
        // neither a score without 0xFF nor the tail of an earlier, longer score is ever played.
        const std::uint8_t event = player.position < end ? player.score[player.position] : std::uint8_t(0xFF);
        ++player.position;

        if (event == 0xFF) {
            player.position = 0;
            player.countdown = 1;
        } else if (event < 0x80) {
            player.note_length = event;
            player.countdown = 1;
        } else if (event < 0xA0) {
            player.octave_offset = octave_offset_for(event & octave_code_mask);
            player.countdown = 1;
        } else if (event < 0xC0) {
            player.tempo = std::uint8_t(event & 0x1F);
            player.countdown = 1;
        } else if (event < 0xE0) {
            // Bit 4 is not part of the note number: 0xC5 and 0xD5 are the same note.
            const std::uint8_t n = event & note_number_mask;
            if (n != 0) speaker_tone(machine, note_divisors[player.octave_offset + n - 1u]);
            player.countdown = std::uint16_t(player.note_length * player.tempo + steps_per_tick);
            return;
        } else {
            player.countdown = 1;  // a pause: the next byte is read at the first step of the next tick
            return;
        }
    }
}

void music_install(MusicPlayer& player, machine::Machine& machine) {
    // The player is made ready before the handler can see it; position stays where it is.
    player.enabled = 0;
    player.countdown = 1;
    player.machine = &machine;
    const machine::SystemTimer::InterruptsDisabled lock = machine.timer.disable_interrupts();
    player.previous_tick_handler = machine.timer.get_user_tick_vector();
    machine.timer.set_user_tick_vector(machine::TickVector{&music_tick, &player});
    player.installed = true;
}

void music_init(Game& g) {
    allocate_heap_buffer(g, std::uint32_t(music_score_size));
    music_install(g.music, g.machine);
}

void music_shutdown(Game& g) {
    if (!g.music.installed) return;
    music_off(g);
    const machine::SystemTimer::InterruptsDisabled lock = g.machine.timer.disable_interrupts();
    g.machine.timer.set_user_tick_vector(g.music.previous_tick_handler);
    g.music.installed = false;
}

void music_on(Game& g) {
    const machine::SystemTimer::InterruptsDisabled lock = g.machine.timer.disable_interrupts();
    g.music.enabled = 1;
}

void music_off(Game& g) {
    const machine::SystemTimer::InterruptsDisabled lock = g.machine.timer.disable_interrupts();
    stop_playing(g.music, g.machine);
}

void music_load(Game& g) {
    const FileName name = chapter_file_name(g, "music0.bin");
    // The open may wait at the disk-error prompt, while ticks go on: it runs with interrupts enabled,
    // and so do the reads; only the copy into the score is guarded.
    const int handle = open_data_file(g, name.c_str());
    std::array<std::uint8_t, header_bytes> header{};
    std::array<std::uint8_t, music_score_size> body{};
    const int header_read = g.machine.dos.read(handle, header.data(), header_bytes);
    const int body_read = g.machine.dos.read(handle, body.data(), std::uint16_t(music_score_size));
    g.machine.dos.close(handle);

    const machine::SystemTimer::InterruptsDisabled lock = g.machine.timer.disable_interrupts();
    // The header lands at the start of the score and the events over it; what did not arrive keeps
    // the bytes it held.
    if (header_read > 0) std::memcpy(g.music.score.data(), header.data(), std::size_t(header_read));
    if (body_read > 0) std::memcpy(g.music.score.data(), body.data(), std::size_t(body_read));
    g.music.score_length = body_read > 0 ? std::uint16_t(body_read) : std::uint16_t(0);
}

}  // namespace morvantis
