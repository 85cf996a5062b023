// The real program in a real window on a private X server, played with real key events: what the
// window shows, scaled back to 640 x 200, is the headless run's screen pixel for pixel, and the session
// it records replays headless to the same state and screen. Skipped where Xvfb or xdotool is missing.
#if defined(MORVANTIS_HAVE_SDL) && defined(MORVANTIS_BINARY)
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/png_file.h"
#include "host/sdl/screen_layout.h"
#include "kit/data_file_writers.h"
#include "machine/ega.h"
#include "support/fixture_data.h"
#include "support/headless_run.h"
#include "support/xvfb.h"

namespace morvantis::testing {
namespace {

using machine::Ega;

// The tokens of a key script as X key symbols. The cursor keys take turns between the grey keys and
// the keypad with Num Lock off, so both reach the game.
std::vector<std::string> key_symbols(const std::string& script) {
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> names = {
        {"Space", {"space", "space"}},    {"Enter", {"Return", "KP_Enter"}}, {"Esc", {"Escape", "Escape"}},
        {"Up", {"Up", "KP_Up"}},          {"Down", {"Down", "KP_Down"}},     {"Left", {"Left", "KP_Left"}},
        {"Right", {"Right", "KP_Right"}}, {"Home", {"Home", "KP_Home"}},     {"End", {"End", "KP_End"}},
        {"PgUp", {"Prior", "KP_Prior"}},  {"PgDn", {"Next", "KP_Next"}},
    };
    std::vector<std::string> symbols;
    std::istringstream lines(script);
    bool keypad = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream tokens(line.substr(0, line.find('#')));
        for (std::string token; tokens >> token;) {
            std::string symbol = token;  // a single letter or digit is its own key symbol
            for (const auto& [name, x_names] : names)
                if (token == name) symbol = keypad ? x_names.second : x_names.first;
            keypad = !keypad;
            symbols.push_back(symbol);
        }
    }
    return symbols;
}

// Every screen pixel read back from a picture of the window: the display pixel under the middle of
// where the screen pixel is drawn, as an EGA colour number (-1 for a colour not in the palette).
std::vector<std::uint8_t> scaled_back(const host::RgbaImage& shot, host::WindowAspect aspect,
                                      bool integer_scaling = false) {
    const host::PixelRect r = host::picture_rect({shot.width, shot.height}, aspect, integer_scaling);
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < Ega::height_pixels; ++y) {
        for (int x = 0; x < Ega::width_pixels; ++x) {
            const int wx = r.x + int((x + 0.5) * r.width / Ega::width_pixels);
            const int wy = r.y + int((y + 0.5) * r.height / Ega::height_pixels);
            const std::uint32_t rgb =
                shot.pixels[std::size_t(wy) * std::size_t(shot.width) + std::size_t(wx)] >> 8;
            std::uint8_t colour = 0xFF;
            for (std::size_t c = 0; c < machine::ega_palette_rgb.size(); ++c)
                if (machine::ega_palette_rgb[c] == rgb) colour = std::uint8_t(c);
            pixels.push_back(colour);
        }
    }
    return pixels;
}

std::size_t differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

bool all_black_outside(const host::RgbaImage& shot, const host::PixelRect& r) {
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            if (!inside && (shot.pixels[std::size_t(y) * std::size_t(shot.width) + std::size_t(x)] >> 8) != 0)
                return false;
        }
    return true;
}

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!programs_available({"Xvfb", "xdotool"})) GTEST_SKIP() << "Xvfb or xdotool missing";
        x_ = std::make_unique<Xvfb>(screen_.path().string());
        if (!x_->running()) GTEST_SKIP() << "Xvfb did not start";
        std::string error;
        ASSERT_TRUE(write_fixture_data(data_.path().string(), error)) << error;
    }

    // Starts the program in a window on the private display, and waits for the window. The audio
    // device is SDL's dummy one, which asks for sound at a device's pace; without one the tick comes
    // from a timer.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& options, bool audio = true) {
        std::vector<std::string> arguments = {MORVANTIS_BINARY, "--data", data_.path().string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        auto game = std::make_unique<ChildProcess>(
            arguments,
            std::vector<std::string>{"DISPLAY=" + x_->display(),
                                     audio ? "SDL_AUDIODRIVER=dummy" : "SDL_AUDIODRIVER=no-such-driver"},
            work_.path().string(), work_.file("output.txt"));
        const auto found = x_->run("timeout 10 xdotool search --sync --name '^Morvantis'");
        if (!found || found->empty()) return nullptr;
        window_ = found->substr(0, found->find('\n'));
        x_->run("xdotool windowfocus --sync " + window_);
        // The window opens before the game has read its files and drawn the title; keys typed before the
        // game first waits could be flushed as typed-ahead keys.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return game;
    }

    // Real key presses (XTEST). A confirming key makes the game draw and then flush typed-ahead keys,
    // so the keys after it wait until it has done so.
    void press(const std::vector<std::string>& symbols) {
        std::string group;
        for (const std::string& s : symbols) {
            group += " " + s;
            if (s != "Return" && s != "KP_Enter" && s != "space") continue;
            ASSERT_TRUE(x_->run("xdotool key --delay 15" + group)) << group;
            group.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        if (!group.empty()) {
            ASSERT_TRUE(x_->run("xdotool key --delay 15" + group)) << group;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    host::RgbaImage screenshot() {
        host::RgbaImage image = x_->window_image(window_);
        EXPECT_FALSE(image.pixels.empty()) << "the window could not be read";
        return image;
    }

    TempDir screen_;
    std::unique_ptr<Xvfb> x_;
    TempDir data_;
    TempDir work_;
    std::string window_;
};

// Chapter 0: the title, then actors 1 and 2 started and the first page played: frame, scene picture,
// portrait, text and the pointer on the screen.
std::string chapter0_page_script() {
    return Walk().keys("Space").pick(12, 36).pick(18, 4).script();
}

TEST_F(Window, ShowsTheHeadlessScreenAndRecordsASessionThatReplaysExactly) {
    const std::string script = chapter0_page_script();
    auto game = start({"--scale", "3", "--record", work_.file("session.keys"), "--state-json",
                       work_.file("window.json"), "--screen-raw", work_.file("window.raw")});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    press(key_symbols(script));

    // 960 x 720: each screen pixel 1.5 display pixels wide and 3.6 tall.
    const host::RgbaImage shot = screenshot();
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 720);
    const RunResult headless = run_headless(data_, script);
    ASSERT_EQ(headless.screen.size(), 128'000u);
    EXPECT_EQ(differing(scaled_back(shot, host::WindowAspect::four_three), headless.screen), 0u);

    // The window's own keys (fullscreen there and back, a screenshot file, mute) never reach the game.
    // Resized to the whole display, the picture keeps its shape, black bars above and below.
    press({"alt+Return", "alt+KP_Enter", "F12", "ctrl+m"});
    x_->run("xdotool windowmove --sync " + window_ + " 0 0 windowsize --sync " + window_ + " 1280 1024");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const host::RgbaImage full = screenshot();
    ASSERT_EQ(full.width, 1280);
    ASSERT_EQ(full.height, 1024);
    EXPECT_EQ(differing(scaled_back(full, host::WindowAspect::four_three), headless.screen), 0u);
    EXPECT_TRUE(
        all_black_outside(full, host::picture_rect({1280, 1024}, host::WindowAspect::four_three, false)));
    std::vector<std::string> shots;
    for (const auto& entry : std::filesystem::directory_iterator(work_.path()))
        if (entry.path().filename().string().starts_with("morvantis-"))
            shots.push_back(entry.path().string());
    ASSERT_EQ(shots.size(), 1u);
    host::RgbaImage f12;
    std::string error;
    ASSERT_TRUE(host::read_png_rgba(shots[0], f12, error)) << error;
    ASSERT_EQ(f12.width * f12.height, 128'000);
    std::vector<std::uint8_t> f12_colours;
    for (const std::uint32_t rgba : f12.pixels)
        for (std::size_t c = 0; c < 16; ++c)
            if (machine::ega_palette_rgb[c] == rgba >> 8) f12_colours.push_back(std::uint8_t(c));
    EXPECT_EQ(differing(f12_colours, headless.screen), 0u);

    press({"Escape", "y"});
    EXPECT_EQ(game->wait(10), 0) << read_text_file(work_.file("output.txt"));

    // The recording replayed headless reads the same bytes after the same ticks: the same end state,
    // music and tick count included, and the same screen.
    const std::string recorded = read_text_file(work_.file("session.keys"));
    const RunResult replay = run_headless(data_, recorded);
    EXPECT_EQ(replay.exit_status, 0) << replay.err;
    EXPECT_EQ(replay.json, read_text_file(work_.file("window.json"))) << recorded;
    const std::string window_raw = read_text_file(work_.file("window.raw"));
    EXPECT_EQ(differing(replay.screen, std::vector<std::uint8_t>(window_raw.begin(), window_raw.end())), 0u);
    const Json state = replay.state();
    EXPECT_NE(state.at("end").get<std::string>().find("quit"), std::string::npos);
    EXPECT_GT(integer(state.at("ticks")), 0);
}

TEST_F(Window, SquarePixelsWithWholeFactorsAndScriptedKeysFirst) {
    // The title comes from a script, whose wait the timer's ticks end; the rest from the keyboard.
    std::ofstream(work_.file("title.keys")) << "Space wait:3\n";
    auto game = start({"--scale", "3", "--aspect", "square", "--integer-scaling", "--keys",
                       work_.file("title.keys"), "--state-json", work_.file("square.json")},
                      /*audio=*/false);
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    const std::string rest = Walk().pick(12, 36).script();
    press(key_symbols(rest));
    // 960 x 600 holds one whole factor across and two down: 640 x 400, centred with black round it.
    const host::RgbaImage shot = screenshot();
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 600);
    const host::PixelRect r = host::picture_rect({960, 600}, host::WindowAspect::square, true);
    ASSERT_EQ(r, (host::PixelRect{160, 100, 640, 400}));
    EXPECT_TRUE(all_black_outside(shot, r));
    const RunResult headless = run_headless(data_, "Space wait:3 " + rest);
    EXPECT_EQ(differing(scaled_back(shot, host::WindowAspect::square, true), headless.screen), 0u);
    game->signal(SIGTERM);
    EXPECT_EQ(game->wait(10), 0);
    EXPECT_NE(read_text_file(work_.file("output.txt")).find("no sound"), std::string::npos);
    EXPECT_GE(integer(parse_state(read_text_file(work_.file("square.json"))).at("ticks")), 3);
}

TEST_F(Window, ClosingEndsTheProgramAsAConfirmedQuitDoes) {
    auto game = start({"--state-json", work_.file("closed.json"), "--record", work_.file("closed.keys")});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    press({"space"});
    // SDL turns the end signal into the same quit event as the window's close button.
    game->signal(SIGTERM);
    EXPECT_EQ(game->wait(10), 0) << read_text_file(work_.file("output.txt"));
    const std::string text = read_text_file(work_.file("closed.json"));
    const Json state = parse_state(text);
    EXPECT_NE(state.at("end").get<std::string>().find("quit"), std::string::npos) << text;
    EXPECT_EQ(integer(state.at("music").at("enabled")), 0);  // the music was shut down
    EXPECT_NE(read_text_file(work_.file("closed.keys")).find("# the window was closed here"),
              std::string::npos);
}

// Chapter 0's messages, each saying "Edited" where the fixture's say "Page".
std::vector<std::uint8_t> edited_messages() {
    std::vector<std::vector<std::uint8_t>> messages;
    for (int n = 1; n <= 52; ++n) {
        const std::string text = "\x01\x12\x0a Edited " + std::to_string(n);  // unused codes are plain bytes
        messages.push_back({text.begin(), text.end()});
    }
    return kit::message_file(messages);
}

// As the kit writes a file: whole, then renamed over the old one.
void replace_file(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    dir.write(name + ".partial", bytes);
    std::filesystem::rename(dir.file(name + ".partial"), dir.file(name));
}

std::vector<std::uint8_t> text_area_of(const std::vector<std::uint8_t>& screen) {
    std::vector<std::uint8_t> pixels;
    for (int y = 144; y < 192; ++y)
        for (int x = 160; x < 624; ++x) pixels.push_back(screen[std::size_t(y) * 640 + std::size_t(x)]);
    return pixels;
}

TEST_F(Window, ReloadShowsThePageWithTheFilesAsTheyNowAreAndKeepsThemWhenBroken) {
    // The page that the continue hotspot shows, headless, before and after the edit.
    const RunResult before = run_headless(data_, "pick:5", {"--start", "0:1:1"});
    TempDir edited;
    std::filesystem::copy(
        data_.path(), edited.path(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    replace_file(edited, "texte0.bin", edited_messages());
    const RunResult after = run_headless(edited, "pick:5", {"--start", "0:1:1"});
    ASSERT_EQ(before.screen.size(), 128'000u) << before.err;
    ASSERT_EQ(after.screen.size(), 128'000u) << after.err;
    ASSERT_NE(text_area_of(before.screen), text_area_of(after.screen));

    auto game = start({"--scale", "2", "--reload", "--start", "0:1:1"});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    const auto shown = [this] {
        return text_area_of(scaled_back(screenshot(), host::WindowAspect::four_three));
    };
    const std::vector<std::uint8_t> blank = shown();
    EXPECT_NE(blank, text_area_of(after.screen));

    // The watch sees the new file: the page shows, with the edited message, without a key.
    replace_file(data_, "texte0.bin", edited_messages());
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(differing(shown(), text_area_of(after.screen)), 0u);

    // A broken file is named in the title, and the files the game has stay.
    replace_file(data_, "image0.bin", {1, 2, 3});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto title = x_->run("xdotool getwindowname " + window_);
    ASSERT_TRUE(title);
    EXPECT_NE(title->find("not reloaded: image0.bin"), std::string::npos) << *title;
    EXPECT_EQ(differing(shown(), text_area_of(after.screen)), 0u);
    press({"Escape", "y"});
    EXPECT_EQ(game->wait(10), 0) << read_text_file(work_.file("output.txt"));
}

TEST_F(Window, F5ReloadsByHand) {
    auto game = start({"--scale", "2", "--start", "0:1:1"});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    replace_file(data_, "texte0.bin", edited_messages());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<std::uint8_t> unwatched =
        text_area_of(scaled_back(screenshot(), host::WindowAspect::four_three));
    press({"F5"});
    const RunResult after = run_headless(data_, "pick:5", {"--start", "0:1:1"});
    ASSERT_EQ(after.screen.size(), 128'000u) << after.err;
    const std::vector<std::uint8_t> reloaded =
        text_area_of(scaled_back(screenshot(), host::WindowAspect::four_three));
    EXPECT_NE(unwatched, reloaded);
    EXPECT_EQ(differing(reloaded, text_area_of(after.screen)), 0u);
    press({"Escape", "y"});
    EXPECT_EQ(game->wait(10), 0) << read_text_file(work_.file("output.txt"));
}

}  // namespace
}  // namespace morvantis::testing
#endif
