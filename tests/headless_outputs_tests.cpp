/*
 * Tests the output and input pieces of a headless run one by one, without playing the game. Small
 * builders make key scripts from tokens and a screen with four marked pixels, so that the expected
 * ticks, bytes and colours can be worked out by hand. The recorders are driven in the order they
 * need: open or prepare, then record, then close or finish, and their files are read back only
 * after that last call has succeeded. Calls that can fail report through a shared error string,
 * which the assertions print.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/frame_recorder.h"
#include "host/headless/headless_host.h"
#include "host/headless/speaker_log.h"
#include "host/key_script.h"
#include "host/png_file.h"
#include "host/screen_dump.h"
#include "host/wav_recorder.h"
#include "machine/ega.h"
#include "machine/timer.h"
#include "support/test_rig.h"

namespace morvantis::host {
namespace {

// Builds a script without going through the text parser. The key total counts every token, waits
// included: four tokens with two waits among them give 4, though only two bytes are ever
// delivered.
KeyScript script_of(const std::vector<KeyToken>& tokens) {
    KeyScript script;
    // ScriptToken is filled by position, so this list must follow the order of its members.
    for (const KeyToken& t : tokens)
        script.tokens.push_back(ScriptToken{t.kind, t.byte, false, t.pick, t.ticks});
    script.keys = tokens.size();
    return script;
}
KeyToken key(std::uint8_t b) {
    return KeyToken{KeyToken::Kind::byte, b, 0};
}
KeyToken wait(std::uint32_t n) {
    return KeyToken{KeyToken::Kind::wait, 0, n};
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}
// Does no bounds check: the caller must know that four bytes exist from the given offset. The top
// byte is made unsigned before its shift, because a value of 0x80 or more moved up 24 bits does
// not fit a signed int.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24));
}

TEST(HeadlessHost, WaitsRunWhenTheNextByteIsAskedFor) {
    machine::SystemTimer timer;
    HeadlessHost host(timer, script_of({key('a'), wait(3), key('b'), wait(2)}));
    std::vector<std::uint64_t> ticks_at_wait_start;
    host.set_wait_observer([&] { ticks_at_wait_start.push_back(timer.ticks_elapsed()); });

    machine::KeyWait w = host.wait_key_byte();
    EXPECT_EQ(w.kind, machine::KeyWait::Kind::byte);
    EXPECT_EQ(w.byte, 'a');
    EXPECT_EQ(timer.ticks_elapsed(), 0u);  // keys take no time

    host.flush_keys();  // nothing of a script is typed ahead, so nothing is lost
    w = host.wait_key_byte();
    EXPECT_EQ(w.kind, machine::KeyWait::Kind::byte);
    EXPECT_EQ(w.byte, 'b');
    EXPECT_EQ(timer.ticks_elapsed(), 3u);

    // The trailing wait runs when the missing byte is asked for; then the script is done for good.
    EXPECT_EQ(host.wait_key_byte().kind, machine::KeyWait::Kind::exhausted);
    EXPECT_EQ(timer.ticks_elapsed(), 5u);
    EXPECT_EQ(host.wait_key_byte().kind, machine::KeyWait::Kind::exhausted);
    EXPECT_EQ(timer.ticks_elapsed(), 5u);

    // The observer sees each wait begin, before that wait's ticks.
    EXPECT_EQ(ticks_at_wait_start, (std::vector<std::uint64_t>{0, 0, 3, 5}));
    EXPECT_EQ(host.bytes_delivered(), 2u);
}

// Standard input's lines are one script: `yes 'Up*100000 Down*100000' | morvantis --keys -` gives its
// 10,000,000 keys and then ends on the line that passes the bound, instead of running without end.
TEST(HeadlessHost, LinesReadAsTheGameAsksGiveOneScriptsBoundOfKeys) {
    machine::SystemTimer timer;
    HeadlessHost host(timer, KeyScript{});
    int lines = 0;
    // This source never runs dry, so only the bound on keys can end the loop below.
    host.set_line_source([&lines]() -> std::optional<std::string> {
        ++lines;
        return std::string("Up*100000 Down*100000");
    });
    while (host.wait_key_byte().kind == machine::KeyWait::Kind::byte) {
    }
    EXPECT_EQ(host.bytes_delivered(), most_script_keys);
    EXPECT_EQ(lines, 26);
    ASSERT_TRUE(host.script_error());
    EXPECT_EQ(host.script_error()->line, 26);
    EXPECT_EQ(host.script_error()->column, 1);
}

// A divisor of 0 stands for silence and is written as a dash. The largest tick and divisor take 20
// and 10 digits, which with the space and the newline make a line of 32 bytes.
TEST(SpeakerLog, OneLinePerTick) {
    testing::TempDir dir;
    SpeakerLog log;
    std::string error;
    ASSERT_TRUE(log.open(dir.file("speaker.log"), error)) << error;
    log.record_tick(1, 0);
    log.record_tick(2, 1976);
    log.record_tick(3, 65536);
    log.record_tick(18446744073709551615u, 4294967295u);  // the widest line
    log.record_tick(18446744073709551615u, 0);
    ASSERT_TRUE(log.close(error)) << error;
    EXPECT_EQ(text_of(dir.read("speaker.log")),
              "1 -\n2 1976\n3 65536\n18446744073709551615 4294967295\n18446744073709551615 -\n");
}

TEST(WavRecorder, WritesTheRenderedSpeakerAsPcm) {
    testing::TempDir dir;
    WavRecorder wav;
    std::string error;
    ASSERT_TRUE(wav.open(dir.file("out.wav"), error)) << error;
    // About 1 kHz for two ticks, then silence for two; rendered in steps as the ticks pass.
    const machine::SpeakerChange changes[] = {{0, true, 1193}, {2 * machine::tick_period_cycles, false, 0}};
    wav.push(changes[0]);
    wav.advance_to(machine::tick_period_cycles);
    wav.advance_to(2 * machine::tick_period_cycles);
    wav.push(changes[1]);
    // Closing takes the end time, and it must render the last two ticks itself, since nothing
    // advanced the recorder past tick 2.
    ASSERT_TRUE(wav.close(4 * machine::tick_period_cycles, error)) << error;

    const std::vector<std::uint8_t> file = dir.read("out.wav");
    // The 64-bit literal keeps the product from overflowing 32 bits. The division rounds down, so
    // a sample that is not complete at the end is not counted.
    const std::uint64_t samples =
        4ull * machine::tick_period_cycles * audio_sample_rate_hz / machine::pit_clock_hz;
    ASSERT_EQ(file.size(), 44 + 2 * samples);
    EXPECT_EQ(text_of({file.begin(), file.begin() + 4}), "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36, plus the sample bytes.
    EXPECT_EQ(le32(file, 4), 36 + 2 * samples);
    EXPECT_EQ(text_of({file.begin() + 8, file.begin() + 16}), "WAVEfmt ");
    EXPECT_EQ(le32(file, 16), 16u);
    // Two 16-bit fields are read as one word here: the format is in the low half and the channel
    // count in the high half.
    EXPECT_EQ(le32(file, 20) & 0xFFFF, 1u);  // PCM
    EXPECT_EQ(le32(file, 20) >> 16, 1u);     // mono
    EXPECT_EQ(le32(file, 24), audio_sample_rate_hz);
    EXPECT_EQ(le32(file, 28), 2 * audio_sample_rate_hz);
    EXPECT_EQ(le32(file, 32), 16u << 16 | 2u);  // block align 2, 16 bits
    EXPECT_EQ(text_of({file.begin() + 36, file.begin() + 40}), "data");
    EXPECT_EQ(le32(file, 40), 2 * samples);

    // The samples are the renderer's, little-endian, whatever steps they were rendered in.
    SpeakerRenderer reference;
    // The reference gets both changes at once and renders in a single call, while the recorder
    // worked in several steps, so a sample lost or doubled at a step boundary would show.
    for (const machine::SpeakerChange& c : changes) reference.push(c);
    std::vector<std::int16_t> expected;
    reference.render_until(4 * machine::tick_period_cycles, expected);
    ASSERT_EQ(expected.size(), samples);
    int loud = 0;
    for (std::uint64_t i = 0; i < samples; ++i) {
        // The cast brings back the sign: bytes FF FF make 65535, which becomes -1.
        const auto sample = std::int16_t(file[44 + 2 * i] | (file[45 + 2 * i] << 8));
        ASSERT_EQ(sample, expected[i]) << i;
        loud += i < samples / 2 && sample != 0;
    }
    // Without this, a renderer that gave only zeros would agree with itself and pass. At least
    // half of the samples in the first two ticks must be non-zero.
    EXPECT_GT(loud, int(samples / 4));  // it did sound while the speaker was on
}

// Pixels whose colours are made of different planes, so a swapped or shifted plane shows.
machine::Ega screen_with_marks() {
    machine::Ega ega;
    ega.set_mode(machine::VideoMode::ega_640x200x16);
    // The map mask chooses the planes that a write reaches, and the index must be set before the
    // data port is written. Writes to other planes leave earlier marks alone, so the first two
    // pixels can share byte 0.
    auto put = [&](std::uint8_t mask, std::size_t offset, std::uint8_t value) {
        ega.out(machine::port_sequencer_index, machine::sequencer_map_mask);
        ega.out(machine::port_sequencer_data, mask);
        ega.write(offset, value);
    };
    put(0x01, 0, 0x80);              // pixel (0,0): colour 1
    put(0x08, 0, 0x40);              // pixel (1,0): colour 8
    // A row is 80 bytes and the highest bit is the leftmost pixel: byte 79 with bit 0 is x = 79 *
    // 8 + 7 = 639. Mask 0x0E sets planes 1 to 3, which is 2 + 4 + 8 = 14.
    put(0x0E, 80 * 199 + 79, 0x01);  // pixel (639,199): colour 14
    put(0x05, 80 * 100 + 40, 0x10);  // pixel (323,100): colour 5
    return ega;
}

TEST(ScreenDump, RawAndPngHoldTheColourOfEveryPixel) {
    testing::TempDir dir;
    const machine::Ega ega = screen_with_marks();
    std::string error;
    ASSERT_TRUE(write_screen_raw(ega, dir.file("screen.raw"), error)) << error;
    ASSERT_TRUE(write_screen_png(ega, dir.file("screen.png"), error)) << error;

    const std::vector<std::uint8_t> raw = dir.read("screen.raw");
    // One byte for each pixel: 640 * 200.
    ASSERT_EQ(raw.size(), 128'000u);
    RgbaImage png;
    ASSERT_TRUE(read_png_rgba(dir.file("screen.png"), png, error)) << error;
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 200);

    // The unmarked neighbours are listed too, so that a mark one pixel off fails by position.
    const struct {
        int x, y;
        std::uint8_t colour;
    } expected[] = {{0, 0, 1},     {1, 0, 8},     {2, 0, 0},    {639, 199, 14},
                    {638, 199, 0}, {323, 100, 5}, {322, 100, 0}};
    for (const auto& e : expected) {
        const std::size_t i = std::size_t(e.y) * 640 + std::size_t(e.x);
        EXPECT_EQ(raw[i], e.colour) << e.x << "," << e.y;
        // PNG pixels are packed as RGBA with alpha in the low byte, and each must be opaque.
        EXPECT_EQ(png.pixels[i], (machine::ega_palette_rgb[e.colour] << 8) | 0xFF) << e.x << "," << e.y;
    }
    int coloured = 0;
    for (const std::uint8_t c : raw) coloured += c != 0;
    // Exactly the four marks, so no colour has spilled onto a pixel the table does not list.
    EXPECT_EQ(coloured, 4);
}

// The same screen is captured twice and must still give two files, numbered from 0001: equal
// frames are not merged.
TEST(FrameRecorder, NumbersItsFramesInADirectoryItMakes) {
    testing::TempDir dir;
    FrameRecorder frames(dir.file("frames/run"), 9999);
    std::string error;
    ASSERT_TRUE(frames.prepare(error)) << error;
    const machine::Ega ega = screen_with_marks();
    frames.capture(ega);
    frames.capture(ega);
    ASSERT_TRUE(frames.finish(error)) << error;
    RgbaImage png;
    EXPECT_TRUE(read_png_rgba(dir.file("frames/run/0001.png"), png, error)) << error;
    EXPECT_TRUE(read_png_rgba(dir.file("frames/run/0002.png"), png, error)) << error;
    EXPECT_FALSE(read_png_rgba(dir.file("frames/run/0003.png"), png, error));
}

}  // namespace
}  // namespace morvantis::host
