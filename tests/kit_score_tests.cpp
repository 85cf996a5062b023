/*
 * Checks the score text against its event bytes in both directions, then plays a short tune
 * through to a WAV file. A score file is five header bytes followed by events, one byte each,
 * closed by 0xFF; source errors give line and column, file errors a byte offset. The rendering
 * test reads the speaker changes tick by tick and then samples the audio at times worked out from
 * the same ticks.
 */
#include <gtest/gtest.h>

#include "game/sound/music_player.h"
#include "host/speaker_renderer.h"
#include "kit/score_render.h"
#include "kit/score_source.h"
#include "support/test_rig.h"

namespace morvantis::kit {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// parse it returns no bytes, so the caller's comparison fails too.
Bytes events_of(const std::string& source) {
    auto score = parse_score_source(source, "s.txt");
    EXPECT_TRUE(score.ok()) << score.problem().describe();
    return score.ok() ? score.value().events : Bytes{};
}

TEST(ScoreSource, EventsBecomeTheirBytes) {
    // The upper bits select the kind of event: tempo 31 is 0xA0 + 31 = 0xBF, and the star adds
    // 0x10, turning c (0xC1) into 0xD1. Octave numbers are not their codes: octave 1 is stored as
    // code 8 and octave 4 as code 1. The bar and the end comment give no byte. A pause goes up to
    // 30 (0xFE), as one more would be the end byte.
    EXPECT_EQ(events_of("tempo 31 length 127 octave 0 octave 1 octave 4 octave-code 7\n"
                        "c c# db d eb e f gb g ab a bb b c' c#' d' | r r* c* pause pause 30 loop  # end\n"),
              (Bytes{0xBF, 0x7F, 0x80, 0x88, 0x81, 0x87, 0xC1, 0xC2, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7,
                     0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xC0, 0xD0, 0xD1, 0xE0, 0xFE, 0xFF}));
}

TEST(ScoreSource, EveryWellFormedScoreDecompilesToTheSameBytes) {
    // Every event byte a well-formed score can hold (octave codes 0-8 only), once.
    Bytes events;
    // Leaves out 0x89 to 0x9F, the octave codes above 8, and stops before 0xFF, which is added
    // once as the end byte.
    for (int b = 0; b < 0xFF; ++b)
        if ((b & 0xE0) != 0x80 || (b & 0x1F) <= 8) events.push_back(std::uint8_t(b));
    events.push_back(0xFF);
    events.insert(events.begin(), {0xC5, 0xFF});  // a loop in the middle is kept as well
    Bytes file = score_file(events);
    for (const bool own_header : {false, true}) {
        // Byte 2 lies in the header, so the second pass shows that a changed header survives the
        // trip through the source as well.
        if (own_header) file[2] = 0;
        auto score = read_score_file(file, "music1.bin");
        ASSERT_TRUE(score.ok()) << score.problem().describe();
        const std::string source = print_score_source(score.value());
        auto again = parse_score_source(source, "music1.txt");
        ASSERT_TRUE(again.ok()) << again.problem().describe() << "\n" << source;
        EXPECT_EQ(score_set_file(again.value()), file);
    }
}

TEST(ScoreSource, BadScoresSayWhereAndWhy) {
    std::string too_long;
    // These 4608 notes fill the limit, so loop is one event too many. Each note takes two
    // characters, which puts loop at column 4608 * 2 + 1 = 9217.
    for (int i = 0; i < 4608; ++i) too_long += "c ";
    too_long += "loop";
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"tempo 40 c loop", "s.txt:1:7: a tempo must be 0 to 31, not 40"},
        {"length\n", "s.txt:1:7: expected a note length here"},
        {"octave 5 c loop", "s.txt:1:8: an octave must be 0 to 4, not 5"},
        {"octave-code 9 c loop", "s.txt:1:13: an octave code must be 0 to 8, not 9"},
        {"c d\n  h loop", "s.txt:2:3: \"h\" is no event"},
        {"tempo 4 c", "s.txt:1:9: the score must end with loop, not c"},
        {"tempo 4 length 3 loop", "s.txt:1:18: the score has no note, rest or pause"},
        {"c loop header 1 2 3 4 5", "s.txt:1:8: header comes once, before the first event"},
        {too_long, "s.txt:1:9217: more than 4608 event bytes"},
    };
    for (const auto& c : cases) {
        auto score = parse_score_source(c.text, "s.txt");
        ASSERT_FALSE(score.ok()) << c.problem;
        EXPECT_EQ(score.problem().describe().substr(0, c.problem.size()), c.problem);
    }
}

TEST(ScoreFile, MalformedFilesNameTheByteOffset) {
    const struct {
        Bytes events;
        std::string problem;
    } cases[] = {
        {{0xC1, 0x89, 0xFF}, "m.bin: byte 6: octave code 9 is outside the octave table"},
        {{0xC1, 0xC2}, "m.bin: byte 6: the score does not end with the end byte"},
        {{0x10, 0xA2, 0xFF}, "m.bin: byte 5: the score has no note, rest or pause"},
        {Bytes(4609, 0xC1), "m.bin: byte 4613: more than 4608 event bytes"},
    };
    // Offsets include the five header bytes: the bad octave code is event 1, at byte 5 + 1 = 6,
    // and the first event over the limit is at 5 + 4608 = 4613.
    for (const auto& c : cases) {
        auto score = read_score_file(score_file(c.events), "m.bin");
        ASSERT_FALSE(score.ok()) << c.problem;
        EXPECT_EQ(score.problem().describe().substr(0, c.problem.size()), c.problem);
    }
}

TEST(ScoreRender, PlaysThroughTheEnginesPlayerOntoTheSpeaker) {
    testing::TempDir dir;
    const std::string wav = dir.file("tune.wav");
    // Each note or rest lasts two ticks: c (index 36 + 0 at octave 3), a rest, then d, looping.
    auto score = parse_score_source("length 4 tempo 10 octave 3 c r d loop", "s.txt");
    ASSERT_TRUE(score.ok());
    auto run = render_score(score.value(), 1.0, wav);
    ASSERT_TRUE(run.ok()) << run.problem().describe();
    EXPECT_EQ(run.value().ticks, 19u);  // 18.2 ticks a second: tick 19 is the first at or past 1 s

    // What the speaker sounds after each tick that changed it (0: silent): c at tick 1, silent at 3,
    // d at 5, c again at 7 after the loop.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> tones;
    // Turns cycle times into tick numbers by whole division. When several changes fall in one tick
    // only the last is kept, since that is what goes on sounding.
    for (const machine::SpeakerChange& change : run.value().changes) {
        const std::uint64_t tick = change.at_cycles / machine::tick_period_cycles;
        if (!tones.empty() && tones.back().first == tick) tones.pop_back();
        tones.emplace_back(tick, change.sounding ? change.divisor : 0);
    }
    ASSERT_GE(tones.size(), 4u);
    using Tone = std::pair<std::uint64_t, std::uint32_t>;
    EXPECT_EQ(tones[0], Tone(1, note_divisors[36]));
    EXPECT_EQ(tones[1], Tone(3, 0));
    // Octave 3 starts at index 3 * 12 = 36, and d is two semitones higher.
    EXPECT_EQ(tones[2], Tone(5, note_divisors[38]));
    EXPECT_EQ(tones[3], Tone(7, note_divisors[36]));

    const Bytes file = dir.read("tune.wav");
    // A header of 44 bytes, then one second of mono sound at two bytes a sample.
    ASSERT_EQ(file.size(), 44u + 2u * host::audio_sample_rate_hz);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // Finds the sample nearest below the given time and joins its two bytes, low byte first, into
    // a signed value.
    const auto sample = [&](double seconds) {
        const std::size_t i = 44 + 2 * std::size_t(seconds * host::audio_sample_rate_hz);
        return std::int16_t(file[i] | file[i + 1] << 8);
    };
    // Silent before the first tick and during the rest; sounding in between.
    EXPECT_EQ(sample(0.02), 0);
    // The rest runs from tick 3 to tick 5, about 0.165 to 0.275 s at 18.2 ticks a second.
    EXPECT_EQ(sample(0.20), 0);
    bool sounds = false;
    // The first note lasts from about 0.055 to 0.165 s. One sample other than zero is enough, so
    // the test does not depend on the shape of the wave.
    for (double t = 0.06; t < 0.16; t += 0.0007) sounds = sounds || sample(t) != 0;
    EXPECT_TRUE(sounds);
}

}  // namespace
}  // namespace morvantis::kit
