// --speak: what the game prints read as text, the voice's queue and mixing, the demo walkthrough's
// spoken texts beside its message sources, and espeak-ng itself where it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "game/driver/main_loop.h"
#include "game/driver/new_game.h"
#include "host/headless/headless_host.h"
#include "host/key_script.h"
#include "host/speech.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "programs/morvantis/spoken_text.h"
#include "support/demo_data.h"
#include "support/headless_run.h"
#include "support/test_rig.h"

#if defined(MORVANTIS_HAVE_ESPEAK)
#include "host/espeak_speech.h"
#endif

namespace morvantis {
namespace {

std::string spoken(std::initializer_list<int> bytes) {
    std::vector<std::uint8_t> v;
    for (const int b : bytes) v.push_back(std::uint8_t(b));
    return spoken_text(v);
}

TEST(SpokenText, LeavesOutTheControlCodesAndTheirArguments) {
    // Colour 27 'G', move 31 'R' 'K', newline 13: a move and a newline part words, a colour does not.
    EXPECT_EQ(spoken({27, 'G', 'H', 'i', 31, 'R', 'K', 't', 'h', 'e', 13, 'g', 'u', 'l', 'l', 127}),
              "Hi the gull");
    EXPECT_EQ(spoken({'a', 27, 'x', 'b'}), "ab")
        << "a colour byte that names no colour is still its argument";
    EXPECT_EQ(spoken({' ', ' ', 'a', 13, 13, ' ', 'b', ' ', 127, 'c'}), "a b")
        << "spaces made one, none at the ends";
    // The game stops printing at a code whose arguments would lie past the bank's end.
    EXPECT_EQ(spoken({'o', 'k', 31, 'R'}), "ok");
    EXPECT_EQ(spoken({'o', 'k', 27}), "ok");
    EXPECT_EQ(spoken({127, 'x'}), "");
}

TEST(SpokenText, ReadsTheFontsAccentedCodesAsTheirLetters) {
    // The font's own codes: 128 Ä, 129 ç, 130 ü, 131 ß, 164 á, 168 ñ, 172 ¿, 228 α.
    EXPECT_EQ(spoken({'G', 'r', 130, 'n', ' ', 164, 168, 172, 128, 131, 129, 228}), "Grün áñ¿Äßçα");
    // Second copies of a letter read as the letter they draw: 147 is drawn as è, 229 as ß.
    EXPECT_EQ(spoken({'p', 147, 'r', 'e', ' ', 'M', 'a', 229, 'e'}), "père Maße");
    // The blank codes and the ASCII bytes the font draws blank part words as spaces do.
    EXPECT_EQ(spoken({'a', '_', 'b', '{', 'c'}), "a b c");
}

// Samples a fixed pattern for every text, one sample per character; its rate is set by the test.
class PatternSynthesizer final : public host::SpeechSynthesizer {
  public:
    explicit PatternSynthesizer(std::uint32_t rate) : rate_(rate) {}
    std::uint32_t sample_rate_hz() const override { return rate_; }
    std::vector<std::int16_t> synthesize(std::string_view text) override {
        std::vector<std::int16_t> samples;
        for (const char c : text) samples.push_back(std::int16_t(c * 100));
        return samples;
    }

  private:
    std::uint32_t rate_;
};

// Mixes into silence until the voice has nothing more to say; what it added.
std::vector<std::int16_t> drain(host::SpeechVoice& voice) {
    std::vector<std::int16_t> all;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (voice.busy() && std::chrono::steady_clock::now() < give_up) {
        std::vector<std::int16_t> block(4, 0);
        voice.mix(block);
        all.insert(all.end(), block.begin(), block.end());
        std::this_thread::yield();
    }
    EXPECT_FALSE(voice.busy());
    // What is mixed while the next text is still being synthesized is silent, and how much of it
    // there is depends on the threads; the pattern's own samples are never 0.
    std::erase(all, std::int16_t(0));
    return all;
}

TEST(SpeechVoice, PlaysTextsInOrderAtTheOutputsRateAddedToWhatIsThere) {
    {
        host::SpeechVoice voice(std::make_unique<PatternSynthesizer>(1000), 1000, 1.0);
        voice.say("AB", false);
        voice.say("C", false);
        EXPECT_EQ(drain(voice), (std::vector<std::int16_t>{6500, 6600, 6700}));
    }
    {
        // Twice the rate out: every synthesized sample, and between each and the next their mean.
        host::SpeechVoice voice(std::make_unique<PatternSynthesizer>(500), 1000, 0.5);
        voice.say("AC", false);
        EXPECT_EQ(drain(voice), (std::vector<std::int16_t>{3250, 3300, 3350, 1675}));
    }
    {
        // Added to the tune and held to 16 bits.
        host::SpeechVoice voice(std::make_unique<PatternSynthesizer>(1000), 1000, 10.0);
        voice.say("z", false);  // 12200 x 10
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::int16_t> block{-100, -100};
        while (block[0] == -100 && std::chrono::steady_clock::now() < give_up) voice.mix(block);
        EXPECT_EQ(block, (std::vector<std::int16_t>{32767, -100}));
    }
}

TEST(SpeechVoice, ANewPageCutsShortWhatIsStillToBeSpoken) {
    host::SpeechVoice voice(std::make_unique<PatternSynthesizer>(1000), 1000, 1.0);
    voice.say("AAAAAAAA", false);
    voice.say("BBBB", false);
    voice.say("C", true);
    EXPECT_EQ(drain(voice), (std::vector<std::int16_t>{6700}));

    voice.say("DDDDDDDD", false);
    // Part of the first text played, then a new page: the rest of it never sounds.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::int16_t> block(2, 0);
    while (block[0] == 0 && std::chrono::steady_clock::now() < give_up) voice.mix(block);
    EXPECT_EQ(block, (std::vector<std::int16_t>{6800, 6800}));
    voice.say("E", true);
    EXPECT_EQ(drain(voice), (std::vector<std::int16_t>{6900}));
}

TEST(SpeechVoice, MutedItPlaysOnAndAddsNothing) {
    host::SpeechVoice voice(std::make_unique<PatternSynthesizer>(1000), 1000, 1.0);
    voice.set_muted(true);
    voice.say("ABCD", false);
    // Played through to its end without a sound: drain() also finds the voice done.
    EXPECT_EQ(drain(voice), (std::vector<std::int16_t>{}));
    voice.set_muted(false);
    voice.say("C", false);
    EXPECT_EQ(drain(voice), (std::vector<std::int16_t>{6700}));
}

#if defined(MORVANTIS_HAVE_ESPEAK)
TEST(EspeakSpeech, SynthesizesAShortTextAsSound) {
    std::string error;
    std::unique_ptr<host::SpeechSynthesizer> synthesizer = host::open_espeak_synthesizer(error);
    ASSERT_NE(synthesizer, nullptr) << error;
    std::string second_error;
    EXPECT_EQ(host::open_espeak_synthesizer(second_error), nullptr) << "espeak-ng holds one state";
    const std::vector<std::int16_t> samples = synthesizer->synthesize("The gull flies off with the chart.");
    // A sentence takes more than half a second to say, and speech is far from silent.
    EXPECT_GT(samples.size(), synthesizer->sample_rate_hz() / 2);
    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 2000);
}
#endif

}  // namespace

namespace testing {
namespace {

#if defined(MORVANTIS_BINARY) && defined(MORVANTIS_TOOL_BINARY)

// Spaces made one and none at the ends, as the spoken texts have them.
std::string squeezed(const std::string& text) {
    std::istringstream words(text);
    std::string word, out;
    while (words >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

// Message n of a message source of demo/, read the way a person reads it: the markup left out, a
// line break or {nl} a space.
std::string message_in_source(const std::string& source, int n) {
    std::istringstream lines(source);
    std::string line, text;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.rfind("#", 0) == 0) continue;
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            inside = std::stoi(line.substr(1, line.size() - 2)) == n;
            continue;
        }
        if (!inside) continue;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '{') {
                text += line[i];
                continue;
            }
            const std::size_t close = line.find('}', i);
            if (line.compare(i, close - i, "{nl") == 0) text += ' ';
            i = close;
        }
        text += ' ';
    }
    return squeezed(text);
}

// What the game printed, as the message sources and the prompts say: the texts expected, with a mark
// on each that follows a blanking of the text area.
class PrintedTexts final : public ShowWitness {
  public:
    void shown(const Game& g, Shown what, std::uint16_t number, std::uint16_t) override {
        if (what != Shown::message) return;
        const int chapter = g.story.chapter;
        const std::string file =
            chapter == 5 ? "/titles.txt" : "/chapter" + std::to_string(chapter) + "/messages.txt";
        add(message_in_source(read_text_file(demo_game_dir + file), number));
    }
    void shown_prompt(const Game&, const char* text) override { add(squeezed(text)); }
    void text_cleared(const Game&) override { cleared_ = true; }
    std::vector<host::SpokenText> texts;
    int messages = 0;

  private:
    void add(std::string text) {
        if (text.empty()) return;
        texts.push_back({std::move(text), std::exchange(cleared_, false)});
    }
    bool cleared_ = true;
};

TEST(SpokenText, TheWalkthroughSpeaksEveryTextItPrintsAsItsSourceReads) {
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;
    auto parsed = host::parse_key_script(read_text_file(demo_game_dir + "/walkthrough.keys"));
    ASSERT_TRUE(std::holds_alternative<host::KeyScript>(parsed));

    machine::Machine machine(data.dir.path().string(), 600u * 1024u);
    host::HeadlessHost keys(machine.timer, std::get<host::KeyScript>(std::move(parsed)));
    machine.host = &keys;
    const std::unique_ptr<Game> game = make_game(machine);
    PrintedTexts printed;
    std::vector<host::SpokenText> said;
    SpeechWitness speech([&said](host::SpokenText text) { said.push_back(std::move(text)); });
    WitnessList both;
    both.add(printed);
    both.add(speech);
    game->witness = &both;
    machine::RunEnd end = machine::RunEnd::keys_exhausted;
    try {
        run_game(*game);
    } catch (const machine::ProgramTerminated& terminated) {
        end = terminated.end;
    }
    EXPECT_EQ(end, machine::RunEnd::ending);

    ASSERT_GT(printed.texts.size(), 50u) << "the walkthrough prints its pages";
    ASSERT_EQ(said.size(), printed.texts.size());
    int pages = 0;
    for (std::size_t i = 0; i < said.size(); ++i) {
        SCOPED_TRACE("text " + std::to_string(i) + ": " + printed.texts[i].text);
        EXPECT_EQ(said[i].text, printed.texts[i].text);
        EXPECT_EQ(said[i].new_page, printed.texts[i].new_page);
        pages += said[i].new_page ? 1 : 0;
    }
    EXPECT_GT(pages, 20) << "pages start afresh";
    EXPECT_LT(std::size_t(pages), said.size()) << "a page's choice follows its text";
}

TEST(SpokenText, HeadlessSpeakChangesNoOutput) {
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;
    const std::string keys = read_text_file(demo_game_dir + "/walkthrough.keys");
    const std::string plain_wav = data.scratch.file("plain.wav");
    const std::string speaking_wav = data.scratch.file("speaking.wav");
    const RunResult plain = run_headless(data.dir, keys, {"--audio-wav", plain_wav});
    const RunResult speaking = run_headless(data.dir, keys, {"--speak", "--audio-wav", speaking_wav});
    EXPECT_EQ(plain.exit_status, 0) << plain.err;
    EXPECT_EQ(speaking.exit_status, 0) << speaking.err;
    EXPECT_EQ(speaking.out, plain.out);
    EXPECT_EQ(speaking.err, plain.err);
    EXPECT_EQ(speaking.json, plain.json);
    EXPECT_EQ(speaking.screen, plain.screen);
    EXPECT_EQ(speaking.speaker_log, plain.speaker_log);
    const std::string plain_sound = read_text_file(plain_wav);
    EXPECT_EQ(read_text_file(speaking_wav), plain_sound) << "the recorded sound holds no speech";
}

#endif

}  // namespace
}  // namespace testing
}  // namespace morvantis
