// The real program in a real window on a private X server, played with real key events: what the
// window shows, scaled back to 640 x 200, is the headless run's screen pixel for pixel, and the session
// it records replays headless to the same state and screen. Skipped where Xvfb or xdotool is missing.
#if defined(MORVANTIS_HAVE_SDL) && defined(MORVANTIS_BINARY)
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "game/driver/main_loop.h"
#include "game/driver/new_game.h"
#include "game/driver/state_json.h"
#include "game/record/game.h"
#include "host/overlay.h"
#include "host/png_file.h"
#include "host/saved_slots.h"
#include "host/screen_dump.h"
#include "host/screen_layout.h"
#include "kit/data_file_writers.h"
#include "machine/ega.h"
#include "machine/machine.h"
#include "programs/morvantis/pointer_view.h"
#include "programs/morvantis/slot_view.h"
#include "support/demo_data.h"
#include "support/fixture_data.h"
#include "support/headless_run.h"
#include "support/source_copy.h"
#include "support/xvfb.h"

namespace morvantis::testing {
namespace {

using machine::Ega;

// How long a window test waits for what it expects: as long as a machine under any load may need.
// A test that passes waits only until it sees it; only a failing one waits this long.
constexpr double patience_seconds = 60;

// The tokens of a key script, comments left out.
std::vector<std::string> key_tokens(const std::string& script) {
    std::vector<std::string> tokens;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string token; words >> token;) tokens.push_back(token);
    }
    return tokens;
}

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
    bool keypad = false;
    for (const std::string& token : key_tokens(script)) {
        std::string symbol = token;  // a single letter or digit is its own key symbol
        for (const auto& [name, x_names] : names)
            if (token == name) symbol = keypad ? x_names.second : x_names.first;
        keypad = !keypad;
        symbols.push_back(symbol);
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

bool shows_anything(const host::RgbaImage& shot) {
    for (const std::uint32_t pixel : shot.pixels)
        if ((pixel >> 8) != 0) return true;
    return false;
}

// Screenshots of a window, taken until `shows` holds for one or `seconds` have passed; the last one.
// The window presents a picture only once the game waits for a key after drawing it, so what a test
// expects to see is there once the game has done everything before it.
host::RgbaImage shot_when(const Xvfb& x, const std::string& window,
                          const std::function<bool(const host::RgbaImage&)>& shows,
                          double seconds = patience_seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    host::RgbaImage shot = x.window_image(window);
    while (!shows(shot) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shot = x.window_image(window);
    }
    return shot;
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
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& options, bool audio = true,
                                        const std::vector<std::string>& environment = {}) {
        std::vector<std::string> arguments = {MORVANTIS_BINARY, "--data",
                                              data_dir_.empty() ? data_.path().string() : data_dir_};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<std::string> variables = environment;
        variables.push_back("DISPLAY=" + x_->display());
        // The player's folders are the test's own: the settings and the screenshots go there.
        variables.push_back("HOME=" + home_.path().string());
        variables.push_back("XDG_CONFIG_HOME=" + home_.file("config"));
        variables.push_back("XDG_DATA_HOME=" + home_.file("data"));
        variables.push_back(audio ? "SDL_AUDIODRIVER=dummy" : "SDL_AUDIODRIVER=no-such-driver");
        auto game = std::make_unique<ChildProcess>(arguments, variables, work_.path().string(),
                                                   work_.file("output.txt"));
        const auto found = x_->run("timeout " + std::to_string(int(patience_seconds)) +
                                   " xdotool search --sync --onlyvisible --name '^Morvantis'");
        if (!found || found->empty()) return nullptr;
        window_ = found->substr(0, found->find('\n'));
        x_->run("xdotool windowfocus --sync " + window_);
        // The window opens before the game has read its files and drawn the title; keys typed before the
        // game first waits could be flushed as typed-ahead keys. The first picture it shows is drawn
        // when it waits.
        shot_when(*x_, window_, shows_anything);
        return game;
    }

    // Real key presses (XTEST) of keys the game takes without dropping those typed after them (the
    // window's own keys, cursor keys, a prompt's answer). The caller waits for what they show.
    void press(const std::vector<std::string>& symbols) {
        std::string group;
        for (const std::string& s : symbols) group += " " + s;
        ASSERT_TRUE(x_->run("xdotool key --delay 15" + group)) << group;
    }

    // A key script's keys as real key presses, the game's screen compared by `same`. A confirming key
    // (Enter, Space) makes the game draw and then drop what was typed ahead, so the keys after one
    // wait until the window shows what the game shows there headless (after `before`, the scripted
    // keys the run began with): the game has taken it then, and dropped what it drops. The caller
    // waits for what the last keys show.
    void play(const std::string& script, const std::string& before = "",
              const std::function<bool(const std::vector<std::uint8_t>& shown,
                                       const std::vector<std::uint8_t>& screen)>& same = same_screen) {
        const std::vector<std::string> tokens = key_tokens(script), symbols = key_symbols(script);
        std::string typed = before, group;
        std::vector<std::uint8_t> last = run_headless(data_, typed).screen;
        ASSERT_TRUE(shows_screen(last, same)) << "the window never showed the screen of \"" << typed << "\"";
        for (std::size_t k = 0; k < tokens.size(); ++k) {
            typed += " " + tokens[k];
            group += " " + symbols[k];
            if (tokens[k] != "Enter" && tokens[k] != "Space") continue;
            const std::vector<std::uint8_t> next = run_headless(data_, typed).screen;
            ASSERT_NE(next, last) << "\"" << typed << "\" ends in a key that shows nothing new";
            ASSERT_TRUE(x_->run("xdotool key --delay 15" + group)) << group;
            group.clear();
            ASSERT_TRUE(shows_screen(next, same))
                << "the window never showed the screen of \"" << typed << "\"";
            last = next;
        }
        if (!group.empty()) {
            ASSERT_TRUE(x_->run("xdotool key --delay 15" + group)) << group;
        }
    }

    static bool same_screen(const std::vector<std::uint8_t>& shown, const std::vector<std::uint8_t>& screen) {
        return differing(shown, screen) == 0;
    }

    // Whether the window comes to show `screen` in the shape shown (shown_aspect_) as `same` compares
    // them.
    bool shows_screen(const std::vector<std::uint8_t>& screen,
                      const std::function<bool(const std::vector<std::uint8_t>& shown,
                                               const std::vector<std::uint8_t>& screen)>& same) {
        const auto matches = [&](const host::RgbaImage& shot) {
            return !shot.pixels.empty() &&
                   same(scaled_back(shot, shown_aspect_, shown_integer_scaling_), screen);
        };
        return matches(shot_when(*x_, window_, matches));
    }

    // The window once it shows `screen` (640 x 200 colour numbers) at `aspect`, or once the test's
    // patience runs out.
    host::RgbaImage shows(const std::vector<std::uint8_t>& screen,
                          host::WindowAspect aspect = host::WindowAspect::four_three,
                          bool integer_scaling = false) {
        return shot_when(*x_, window_, [&](const host::RgbaImage& shot) {
            return !shot.pixels.empty() && differing(scaled_back(shot, aspect, integer_scaling), screen) == 0;
        });
    }

    // Moves the mouse to the middle of pointer cell (row, column) of a 960 x 720 window at 4:3, and
    // clicks there when asked; then waits until the window shows `then`, where the walk ends.
    void mouse_to(int row, int column, bool click, const std::vector<std::uint8_t>& then) {
        const int x = int((16 * column + 8) * 1.5), y = int((8 * row + 4) * 3.6);
        ASSERT_TRUE(x_->run("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " +
                            std::to_string(y) + (click ? " click 1" : "")));
        EXPECT_EQ(differing(scaled_back(shows(then), host::WindowAspect::four_three), then), 0u)
            << "the walk to " << row << ":" << column << " did not end there";
    }

    // Whether the window's title comes to hold `text`.
    bool title_says(const std::string& text) {
        return title_passes([&](const std::string& title) { return title.find(text) != std::string::npos; });
    }
    bool title_is(const std::string& text) {
        return title_passes([&](const std::string& title) { return title == text; });
    }
    bool title_passes(const std::function<bool(const std::string&)>& wanted) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience_seconds);
        for (;;) {
            const auto title = x_->run("xdotool getwindowname " + window_);
            if (title && wanted(title->substr(0, title->find_last_not_of('\n') + 1))) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    host::RgbaImage screenshot() {
        host::RgbaImage image = x_->window_image(window_);
        EXPECT_FALSE(image.pixels.empty()) << "the window could not be read";
        return image;
    }

    // The one screenshot F12 wrote into `folder`, scaled back to the 640 x 200 screen as EGA colour
    // numbers; empty (so it differs from any screen) when there is not exactly one or it is not the
    // shape shown: 640 x 480 at 4:3, 640 x 400 with square pixels.
    std::vector<std::uint8_t> f12_screenshot_colours(
        const std::string& folder, host::WindowAspect aspect = host::WindowAspect::four_three) {
        std::vector<std::string> shots;
        if (std::filesystem::is_directory(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().filename().string().starts_with("morvantis-"))
                    shots.push_back(entry.path().string());
        if (shots.size() != 1) {
            ADD_FAILURE() << shots.size() << " screenshots in " << folder << ", not one";
            return {};
        }
        host::RgbaImage f12;
        std::string error;
        const int height = aspect == host::WindowAspect::square ? 400 : 480;
        if (!host::read_png_rgba(shots[0], f12, error, {.max_width = 640, .max_height = 480}) ||
            f12.width != 640 || f12.height != height) {
            ADD_FAILURE() << "F12's screenshot is not 640 x " << height << ": " << f12.width << " x "
                          << f12.height << " " << error;
            return {};
        }
        return scaled_back(f12, aspect);
    }

    // Where screenshots go when the desktop names no pictures folder.
    std::string data_screenshots() const { return home_.file("data") + "/morvantis/screenshots"; }

    TempDir screen_;
    TempDir home_;
    std::unique_ptr<Xvfb> x_;
    TempDir data_;
    std::string data_dir_;  // another comic to play than data_'s
    TempDir work_;
    std::string window_;
    // The shape the window shows the screen in, for play().
    host::WindowAspect shown_aspect_ = host::WindowAspect::four_three;
    bool shown_integer_scaling_ = false;
};

// The state JSON but for the tick count and the tune's place, which depend on how long a player took.
std::string untimed(const std::string& state) {
    std::istringstream lines(state);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"ticks\"") == std::string::npos && line.find("\"music\"") == std::string::npos)
            kept += line + '\n';
    return kept;
}

// Chapter 0: the title, then actors 1 and 2 started and the first page played: frame, scene picture,
// portrait, text and the pointer on the screen.
std::string chapter0_page_script() {
    return Walk().keys("Space").pick(12, 36).pick(18, 4).script();
}

// The window is moved, resized and made fullscreen below with the display's mouse resting over it,
// which walks no pointer: the recording holds the script's keys alone.
TEST_F(Window, ShowsTheHeadlessScreenAndRecordsASessionThatReplaysExactly) {
    const std::string script = chapter0_page_script();
    auto game = start({"--scale", "3", "--record", work_.file("session.keys"), "--state-json",
                       work_.file("window.json"), "--screen-raw", work_.file("window.raw")});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    const RunResult headless = run_headless(data_, script);
    ASSERT_EQ(headless.screen.size(), 128'000u);
    play(script);

    // 960 x 720: each screen pixel 1.5 display pixels wide and 3.6 tall.
    const host::RgbaImage shot = shows(headless.screen);
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 720);
    EXPECT_EQ(differing(scaled_back(shot, host::WindowAspect::four_three), headless.screen), 0u);

    // The window's own keys (fullscreen there and back, a screenshot file, mute) never reach the game.
    // Resized to the whole display, the picture keeps its shape, black bars above and below.
    press({"alt+Return", "alt+KP_Enter", "F12", "ctrl+m"});
    // The keys are handled in turn; the title says when the last has been.
    EXPECT_TRUE(title_says("muted"));
    x_->run("xdotool windowmove --sync " + window_ + " 0 0 windowsize --sync " + window_ + " 1280 1024");
    const host::RgbaImage full = shot_when(*x_, window_, [&](const host::RgbaImage& resized) {
        return resized.width == 1280 && resized.height == 1024 &&
               differing(scaled_back(resized, host::WindowAspect::four_three), headless.screen) == 0 &&
               all_black_outside(resized,
                                 host::picture_rect({1280, 1024}, host::WindowAspect::four_three, false));
    });
    ASSERT_EQ(full.width, 1280);
    ASSERT_EQ(full.height, 1024);
    EXPECT_EQ(differing(scaled_back(full, host::WindowAspect::four_three), headless.screen), 0u);
    EXPECT_TRUE(
        all_black_outside(full, host::picture_rect({1280, 1024}, host::WindowAspect::four_three, false)));
    EXPECT_EQ(differing(f12_screenshot_colours(data_screenshots()), headless.screen), 0u);

    press({"Escape", "y"});
    EXPECT_EQ(game->wait(patience_seconds), 0) << read_text_file(work_.file("output.txt"));

    // The recording replayed headless reads the same bytes after the same ticks: the same end state,
    // music and tick count included, and the same screen.
    const std::string recorded = read_text_file(work_.file("session.keys"));
    const RunResult replay = run_headless(data_, recorded);
    EXPECT_EQ(replay.exit_status, 0) << replay.err;
    EXPECT_EQ(replay.json, read_text_file(work_.file("window.json"))) << recorded;
    const std::string window_raw = read_text_file(work_.file("window.raw"));
    EXPECT_EQ(differing(replay.screen, std::vector<std::uint8_t>(window_raw.begin(), window_raw.end())), 0u);
    EXPECT_EQ(untimed(replay.json), untimed(run_headless(data_, script + " Esc y\n").json)) << recorded;
    const Json state = replay.state();
    EXPECT_NE(state.at("end").get<std::string>().find("quit"), std::string::npos);
    EXPECT_GT(integer(state.at("ticks")), 0);
}

TEST_F(Window, SquarePixelsWithWholeFactorsAndScriptedKeysFirst) {
    // The title comes from a script, whose wait the timer's ticks end; the rest from the keyboard.
    std::ofstream(work_.file("title.keys")) << "Space wait:3\n";
    std::filesystem::create_directories(home_.file("config"));
    std::ofstream(home_.file("config/user-dirs.dirs")) << "# written by xdg-user-dirs-update\n"
                                                       << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    auto game = start({"--scale", "3", "--aspect", "square", "--integer-scaling", "--keys",
                       work_.file("title.keys"), "--state-json", work_.file("square.json")},
                      /*audio=*/false);
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    const std::string rest = Walk().pick(12, 36).script();
    const RunResult headless = run_headless(data_, "Space wait:3 " + rest);
    shown_aspect_ = host::WindowAspect::square;
    shown_integer_scaling_ = true;
    play(rest, "Space wait:3");
    // 960 x 600 holds one whole factor across and two down: 640 x 400, centred with black round it.
    const host::RgbaImage shot = shows(headless.screen, host::WindowAspect::square, true);
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 600);
    const host::PixelRect r = host::picture_rect({960, 600}, host::WindowAspect::square, true);
    ASSERT_EQ(r, (host::PixelRect{160, 100, 640, 400}));
    EXPECT_TRUE(all_black_outside(shot, r));
    EXPECT_EQ(differing(scaled_back(shot, host::WindowAspect::square, true), headless.screen), 0u);
    // F12 keeps the picture at the shape shown, in the pictures folder the desktop names, and says so
    // over the game, which it leaves as it was.
    press({"F12"});
    const host::RgbaImage noticed = shot_when(*x_, window_, [&](const host::RgbaImage& now) {
        return differing(scaled_back(now, host::WindowAspect::square, true), headless.screen) > 0;
    });
    EXPECT_GT(differing(scaled_back(noticed, host::WindowAspect::square, true), headless.screen), 0u);
    EXPECT_EQ(differing(f12_screenshot_colours(home_.file("Bilder/Morvantis"), host::WindowAspect::square),
                        headless.screen),
              0u);
    EXPECT_EQ(differing(scaled_back(shows(headless.screen, host::WindowAspect::square, true),
                                    host::WindowAspect::square, true),
                        headless.screen),
              0u);
    game->signal(SIGTERM);
    EXPECT_EQ(game->wait(patience_seconds), 0);
    EXPECT_NE(read_text_file(work_.file("output.txt")).find("no sound"), std::string::npos);
    EXPECT_GE(integer(parse_state(read_text_file(work_.file("square.json"))).at("ticks")), 3);
}

// Xvfb runs no window manager, so nothing but the window itself covers the display when it goes
// fullscreen: the picture fills the 1280 x 1024 screen, centred, and leaving puts it back.
TEST_F(Window, FullscreenCoversTheDisplayWithoutAWindowManagerAndLeavingRestoresTheWindow) {
    auto game = start({"--fullscreen"});  // the mouse rests where the window comes and goes
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    const RunResult headless = run_headless(data_, "Space");
    press({"space"});
    const host::PixelRect whole = host::picture_rect({1280, 1024}, host::WindowAspect::four_three, false);
    const auto fills_the_display = [&](const host::RgbaImage& shot) {
        return shot.width == 1280 && shot.height == 1024 &&
               differing(scaled_back(shot, host::WindowAspect::four_three), headless.screen) == 0 &&
               all_black_outside(shot, whole);
    };
    const auto screen_when = [&](const std::function<bool(const host::RgbaImage&)>& holds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience_seconds);
        host::RgbaImage shot = x_->screen_image();
        while (!holds(shot) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            shot = x_->screen_image();
        }
        return shot;
    };
    EXPECT_TRUE(fills_the_display(screen_when(fills_the_display)));

    // Back in a window: 960 x 720 again, the picture in it, the rest of the display the server's.
    press({"alt+Return"});
    const host::RgbaImage windowed = shot_when(*x_, window_, [&](const host::RgbaImage& shot) {
        return shot.width == 960 && shot.height == 720 &&
               differing(scaled_back(shot, host::WindowAspect::four_three), headless.screen) == 0;
    });
    EXPECT_EQ(windowed.width, 960);
    EXPECT_EQ(windowed.height, 720);
    EXPECT_EQ(differing(scaled_back(windowed, host::WindowAspect::four_three), headless.screen), 0u);
    EXPECT_FALSE(fills_the_display(x_->screen_image()));

    press({"alt+Return"});
    EXPECT_TRUE(fills_the_display(screen_when(fills_the_display)));
    press({"Escape", "y"});
    EXPECT_EQ(game->wait(patience_seconds), 0) << read_text_file(work_.file("output.txt"));
}

// What the player changes in the window is kept for the next run, which starts with it; a line of the
// file the window cannot read is named and left out; a headless run never reads the file.
TEST_F(Window, AChoiceMadeInOneRunIsInForceInTheNext) {
    const std::string settings = home_.file("config/morvantis/settings");
    std::filesystem::create_directories(home_.file("config/morvantis"));
    std::ofstream(settings) << "colour = blue\naspect = square\n";
    auto first = start({});
    ASSERT_TRUE(first) << read_text_file(work_.file("output.txt"));
    EXPECT_EQ(screenshot().height, 600);
    press({"ctrl+m"});
    EXPECT_TRUE(title_says("muted"));
    first->signal(SIGTERM);
    EXPECT_EQ(first->wait(patience_seconds), 0);
    EXPECT_NE(read_text_file(work_.file("output.txt")).find(settings + ": line 1 ignored: colour = blue"),
              std::string::npos)
        << read_text_file(work_.file("output.txt"));
    EXPECT_NE(read_text_file(settings).find("mute = on"), std::string::npos) << read_text_file(settings);

    // The command line overrides the kept shape for this run only.
    auto second = start({"--aspect", "4:3"});
    ASSERT_TRUE(second) << read_text_file(work_.file("output.txt"));
    EXPECT_TRUE(title_says("muted"));
    EXPECT_EQ(screenshot().height, 720);
    // A choice made now is kept beside the kept shape, which the override does not replace.
    press({"h"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience_seconds);
    while (read_text_file(settings).find("hints = on") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(read_text_file(settings).find("hints = on"), std::string::npos) << read_text_file(settings);
    second->signal(SIGTERM);
    EXPECT_EQ(second->wait(patience_seconds), 0);
    EXPECT_NE(read_text_file(settings).find("aspect = square"), std::string::npos)
        << read_text_file(settings);

    std::ofstream(settings) << "colour = blue\n";
    const RunResult headless = run_program(
        {MORVANTIS_BINARY, "--headless", "--data", data_.path().string(), "--keys", "-"}, "Esc y\n",
        "env HOME=" + home_.path().string() + " XDG_CONFIG_HOME=" + home_.file("config"));
    EXPECT_EQ(headless.err.find("ignored"), std::string::npos) << headless.err;
    EXPECT_EQ(read_text_file(settings), "colour = blue\n");
}

// F10 lays the window's help over the game, and the key that closes it (Esc here, which would
// otherwise ask to quit) is the window's alone; F1 reaches the game, and the window says what became
// of the tune. The game ends as a run without any of it does.
TEST_F(Window, TheHelpComesAndGoesWithoutAKeyReachingTheGameAndTheMusicSaysWhenItSwitches) {
    auto game = start({"--state-json", work_.file("help.json")});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    const RunResult title = run_headless(data_, "Space");
    press({"space"});
    shows(title.screen);
    const auto over_the_game = [&](const host::RgbaImage& shot) {
        return !shot.pixels.empty() &&
               differing(scaled_back(shot, host::WindowAspect::four_three), title.screen) > 10'000;
    };
    press({"F10"});
    EXPECT_TRUE(over_the_game(shot_when(*x_, window_, over_the_game)));
    press({"Escape"});
    EXPECT_EQ(differing(scaled_back(shows(title.screen), host::WindowAspect::four_three), title.screen), 0u);

    const RunResult music_off = run_headless(data_, "Space F1");
    press({"F1"});
    const auto noticed = [&](const host::RgbaImage& shot) {
        const std::size_t off =
            differing(scaled_back(shot, host::WindowAspect::four_three), music_off.screen);
        return off > 0 && off < 10'000;
    };
    EXPECT_TRUE(noticed(shot_when(*x_, window_, noticed)));
    EXPECT_EQ(
        differing(scaled_back(shows(music_off.screen), host::WindowAspect::four_three), music_off.screen),
        0u);
    press({"Escape", "y"});
    EXPECT_EQ(game->wait(patience_seconds), 0) << read_text_file(work_.file("output.txt"));
    const RunResult without = run_headless(data_, "Space F1 Esc y");
    const std::string state = read_text_file(work_.file("help.json"));
    EXPECT_EQ(parse_state(state).at("end").get<std::string>(), "quit");
    EXPECT_EQ(untimed(state), untimed(without.json));
}

TEST_F(Window, AMouseClickWalksThePointerAndPicksAsTheCursorKeysAndEnterDo) {
    auto game = start({"--record", work_.file("mouse.keys"), "--state-json", work_.file("mouse.json"),
                       "--screen-raw", work_.file("mouse.raw")});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    // Where each walk ends, as the cursor keys would have walked there.
    const RunResult aimed = run_headless(data_, Walk().keys("Space").to(6, 20).script());
    const RunResult picked = run_headless(data_, Walk().keys("Space").pick(12, 36).script());
    const RunResult keyboard = run_headless(data_, chapter0_page_script());
    play("Space");
    // Moving alone walks the pointer without picking; the click then walks on from there and picks.
    mouse_to(6, 20, false, aimed.screen);
    mouse_to(12, 36, true, picked.screen);
    mouse_to(18, 4, true, keyboard.screen);
    const host::RgbaImage shot = screenshot();
    press({"Escape", "y"});
    EXPECT_EQ(game->wait(patience_seconds), 0) << read_text_file(work_.file("output.txt"));

    EXPECT_EQ(differing(scaled_back(shot, host::WindowAspect::four_three), keyboard.screen), 0u);
    const RunResult quit = run_headless(data_, chapter0_page_script() + "Esc y\n");
    const std::string state = read_text_file(work_.file("mouse.json"));
    EXPECT_EQ(parse_state(state).at("end").get<std::string>(), "quit");
    EXPECT_EQ(untimed(state), untimed(quit.json));
    const std::string raw = read_text_file(work_.file("mouse.raw"));
    EXPECT_EQ(differing(std::vector<std::uint8_t>(raw.begin(), raw.end()), quit.screen), 0u);

    // What the mouse typed was recorded as keys, diagonals among them, and replays exactly.
    const std::string recorded = read_text_file(work_.file("mouse.keys"));
    EXPECT_NE(recorded.find("PgDn"), std::string::npos) << recorded;
    const RunResult replay = run_headless(data_, recorded);
    EXPECT_EQ(replay.json, state) << recorded;
}

// The window goes everywhere under a mouse the player never moves: moved with the mouse staying in
// it, moved off the mouse and back so the mouse enters it at another point, shrunk off it and grown
// back over it, switched to fullscreen and back (SDL puts the mouse back where it was in the window).
// The pointer on the page must not walk: the game ends as the keys alone end it, and the session
// replays exactly.
TEST_F(Window, AWindowMovedResizedAndSwitchedUnderARestingMouseWalksNoPointer) {
    ASSERT_TRUE(x_->run("xdotool mousemove 640 512"));
    auto game = start({"--record", work_.file("resting.keys"), "--state-json", work_.file("resting.json")});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    const RunResult page = run_headless(data_, "Space");
    play("Space");
    const auto shows_page_at = [&](int width, int height) {
        const host::RgbaImage shot = shot_when(*x_, window_, [&](const host::RgbaImage& now) {
            return now.width == width && now.height == height &&
                   differing(scaled_back(now, host::WindowAspect::four_three), page.screen) == 0;
        });
        EXPECT_EQ(shot.width, width);
        EXPECT_EQ(shot.height, height);
        if (shot.width != width || shot.height != height) return page.screen.size();
        return differing(scaled_back(shot, host::WindowAspect::four_three), page.screen);
    };
    // Fullscreen and back, the mouse in the window all the while.
    press({"alt+Return"});
    EXPECT_EQ(shows_page_at(1280, 1024), 0u) << "fullscreen";
    press({"alt+Return"});
    EXPECT_EQ(shows_page_at(960, 720), 0u) << "back from fullscreen";
    // The display is 1280 x 1024 with the mouse in its middle. The picture is looked at where the window
    // is back over the mouse, at sizes it is drawn at pixel for pixel; the other layouts last as long as
    // xdotool waits for them.
    struct Layout {
        std::string command;  // %W is the window
        int width = 0;        // 0: not looked at
        int height = 0;
    };
    const std::vector<Layout> layouts = {
        {"windowmove --sync %W 0 0", 960, 720},  // the mouse stays in it, at another point of it
        {"windowsize --sync %W 320 200"},        // shrunk off the mouse
        {"windowmove --sync %W 700 600"},        // moved, still off it
        {"windowmove --sync %W 100 100 windowsize --sync %W 960 720", 960, 720},  // grown over it
        {"windowsize --sync %W 320 200"},                                         // off it again
        {"windowmove --sync %W 0 0 windowsize --sync %W 1280 1024", 1280, 1024},  // over it elsewhere
    };
    for (const Layout& layout : layouts) {
        const std::string command = std::regex_replace(layout.command, std::regex("%W"), window_);
        ASSERT_TRUE(x_->run("xdotool " + command)) << command;
        if (layout.width != 0) {
            EXPECT_EQ(shows_page_at(layout.width, layout.height), 0u) << command;
        }
    }

    const std::string rest = Walk().pick(12, 36).pick(18, 4).script();
    play(rest, "Space");
    press({"Escape", "y"});
    EXPECT_EQ(game->wait(patience_seconds), 0) << read_text_file(work_.file("output.txt"));

    const RunResult keys_alone = run_headless(data_, "Space " + rest + " Esc y\n");
    const std::string state = read_text_file(work_.file("resting.json"));
    EXPECT_EQ(parse_state(state).at("end").get<std::string>(), "quit");
    EXPECT_EQ(untimed(state), untimed(keys_alone.json));
    const std::string recorded = read_text_file(work_.file("resting.keys"));
    const RunResult replay = run_headless(data_, recorded);
    EXPECT_EQ(replay.json, state) << recorded;
}

TEST_F(Window, HintsOutlineTheHotspotOnTheWindowOnlyAndHSwitchesThem) {
    auto game =
        start({"--hints", "--state-json", work_.file("hints.json"), "--screen-raw", work_.file("hints.raw")});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    const std::string script = Walk().keys("Space").to(12, 36).script();
    const RunResult headless = run_headless(data_, script);
    // The outline is drawn in yellow and black: every other pixel is the screen's.
    play(script, "", [](const std::vector<std::uint8_t>& shown, const std::vector<std::uint8_t>& screen) {
        if (shown.size() != screen.size()) return false;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != screen[i] && shown[i] != 14 && shown[i] != 0) return false;
        return true;
    });
    const auto outlined_screen = [&](const host::RgbaImage& shot) {
        if (shot.pixels.empty()) return false;
        const std::vector<std::uint8_t> back = scaled_back(shot, host::WindowAspect::four_three);
        std::size_t outline = 0;
        for (std::size_t i = 0; i < back.size(); ++i) {
            if (back[i] == headless.screen[i]) continue;
            if (back[i] != 14 && back[i] != 0) return false;
            ++outline;
        }
        return outline > 40;
    };
    const std::vector<std::uint8_t> outlined =
        scaled_back(shot_when(*x_, window_, outlined_screen), host::WindowAspect::four_three);
    // The outline is drawn in a colour of its own, round the hotspot and nowhere else.
    std::size_t off_picture = 0, inside_cell = 0;
    for (int y = 0; y < Ega::height_pixels; ++y)
        for (int x = 0; x < Ega::width_pixels; ++x) {
            const std::size_t i = std::size_t(y) * Ega::width_pixels + std::size_t(x);
            if (outlined[i] == headless.screen[i]) continue;
            ++off_picture;
            inside_cell += x >= 16 * 36 && x < 16 * 37 && y >= 8 * 12 && y < 8 * 13;
        }
    EXPECT_GT(off_picture, 40u);
    EXPECT_EQ(inside_cell, 0u);
    press({"F12", "h"});
    EXPECT_EQ(differing(scaled_back(shows(headless.screen), host::WindowAspect::four_three), headless.screen),
              0u);
    press({"h", "Escape", "y"});
    EXPECT_EQ(game->wait(patience_seconds), 0);

    // The planes, F12's picture and the screen written at the end never had the outline.
    const std::string raw = read_text_file(work_.file("hints.raw"));
    const RunResult quit = run_headless(data_, script + "Esc y");
    EXPECT_EQ(differing(std::vector<std::uint8_t>(raw.begin(), raw.end()), quit.screen), 0u);
    EXPECT_EQ(differing(f12_screenshot_colours(data_screenshots()), headless.screen), 0u);
}

// A press of the pad, and the key script token it stands for.
struct PadPress {
    std::vector<SDL_GameControllerButton> buttons;  // held together, the first pressed first
    const char* token;
    int stick_x = 0;  // or a lean of the left stick, when no buttons
};

// The pad's timing (a direction settling, repeating while held, a diagonal's two buttons a moment
// apart) is the key funnel's, tested on a clock of the test's own (key_funnel_tests.cpp,
// pointer_walk_tests.cpp). Here every press is a tap the window's pad reads as one: the buttons go
// down, and up again, between two of its reads, so no hold the machine's load stretches can repeat.
TEST_F(Window, APadSequenceGivesTheStateAndScreenOfTheKeysItStandsFor) {
    // The game runs here, in a window of this process, while SDL's virtual pad is worked from a thread.
    setenv("DISPLAY", x_->display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    machine::Machine machine(data_.path().string(), 600 * 1024);
    std::string error;
    std::unique_ptr<host::WindowHost> window = host::WindowHost::open({}, {}, error);
    ASSERT_TRUE(window) << error;
    window->attach(machine);
    const std::unique_ptr<Game> game = make_game(machine);
    window->set_pointer_view(pointer_view(*game));
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    const SDL_JoystickID pad_id = SDL_JoystickInstanceID(pad);
    const auto found = x_->run("timeout " + std::to_string(int(patience_seconds)) +
                               " xdotool search --sync --onlyvisible --name '^Morvantis'");
    ASSERT_TRUE(found && !found->empty());
    window_ = found->substr(0, found->find('\n'));
    x_->run("xdotool windowfocus --sync " + window_);

    using B = SDL_GameControllerButton;
    std::vector<PadPress> presses = {{{SDL_CONTROLLER_BUTTON_A}, "Enter"}};
    for (int i = 0; i < 11; ++i)
        presses.push_back({{SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, "PgDn"});
    for (int i = 0; i < 22; ++i) presses.push_back({{SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, "Right"});
    presses.push_back({{}, "Right", 30000});
    presses.push_back({{}, "Right", 30000});
    presses.push_back({{SDL_CONTROLLER_BUTTON_START}, "Enter"});
    presses.push_back({{SDL_CONTROLLER_BUTTON_X}, "F1"});
    presses.push_back({{SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, "s"});
    presses.push_back({{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_Y}, "3"});
    presses.push_back({{SDL_CONTROLLER_BUTTON_A}, "Enter"});
    presses.push_back({{SDL_CONTROLLER_BUTTON_DPAD_LEFT}, "Left"});
    presses.push_back({{SDL_CONTROLLER_BUTTON_B}, "Esc"});
    presses.push_back({{SDL_CONTROLLER_BUTTON_Y}, "y"});
    // What the keys show headless after each press, but the last, which ends the game: the window
    // shows that once the game has taken the press. Each run starts from the data as the window's
    // does, without the slot a run before it saved.
    std::string script;
    std::vector<std::vector<std::uint8_t>> after;
    TempDir ahead;
    std::filesystem::copy(data_.path(), ahead.path(), std::filesystem::copy_options::recursive);
    for (const PadPress& p : presses) {
        script += std::string(p.token) + "\n";
        if (&p == &presses.back()) break;
        after.push_back(run_headless(ahead, script).screen);
        std::filesystem::remove(ahead.file("qavo3"));
    }

    std::thread player([&] {
        const auto give_up = [&](const std::string& why) {
            ADD_FAILURE() << why;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        };
        // The window has opened the pad once it has taken the pad's arrival.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience_seconds);
        while (SDL_GameControllerFromInstanceID(pad_id) == nullptr &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (SDL_GameControllerFromInstanceID(pad_id) == nullptr)
            return give_up("the window never opened the pad");
        for (std::size_t k = 0; k < presses.size(); ++k) {
            const PadPress& p = presses[k];
            // With the pads locked, the window cannot read them between these changes; each change is
            // read here, so the buttons of a press reach it in the order pressed, and let go at once.
            SDL_LockJoysticks();
            for (const B b : p.buttons) {
                SDL_JoystickSetVirtualButton(pad, b, 1);
                SDL_GameControllerUpdate();
            }
            if (p.buttons.empty()) {
                SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, Sint16(p.stick_x));
                SDL_GameControllerUpdate();
            }
            for (const B b : p.buttons) SDL_JoystickSetVirtualButton(pad, b, 0);
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
            SDL_GameControllerUpdate();
            SDL_UnlockJoysticks();
            // A confirmation makes the game draw and then drop keys typed ahead: the next press waits
            // until the window shows what the keys show.
            if (k < after.size() && !shows_screen(after[k], same_screen))
                return give_up("the window never showed the screen after press " + std::to_string(k + 1) +
                               " (" + p.token + ")");
        }
    });
    machine::RunEnd end = machine::RunEnd::keys_exhausted;
    try {
        run_game(*game);
    } catch (const machine::ProgramTerminated& terminated) {
        end = terminated.end;
    }
    player.join();
    window->shut_down();
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    const std::string state = state_json(*game, end);
    const std::vector<std::uint8_t> screen = host::screen_colour_numbers(machine.ega);
    window.reset();
    const std::string saved = read_text_file(data_.file("qavo3"));
    std::filesystem::remove(data_.file("qavo3"));

    const RunResult keyboard = run_headless(data_, script);
    EXPECT_EQ(parse_state(state).at("end").get<std::string>(), "quit") << state;
    EXPECT_EQ(untimed(state), untimed(keyboard.json)) << script;
    EXPECT_EQ(differing(screen, keyboard.screen), 0u);
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(saved, read_text_file(data_.file("qavo3")));
}

TEST_F(Window, WithoutASoundDeviceTheGameSaysSoInOneLineAndNothingElseDoes) {
    // ALSA asked for a device that no machine has, as on one without a sound card. (The ALSA library
    // keeps what it read of its configuration to the end, in modules it has unloaded by then, where a
    // sanitised build's leak checker cannot tell it from a leak.)
    auto game =
        start({}, true,
              {"SDL_AUDIODRIVER=alsa", "AUDIODEV=morvantis-no-such-device", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    game->signal(SIGTERM);
    EXPECT_EQ(game->wait(patience_seconds), 0);
    const std::string output = read_text_file(work_.file("output.txt"));
    EXPECT_TRUE(output.starts_with("morvantis: no sound (")) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

// The tick runs at the timer's rate at most (the audio device asks for sound no faster than it
// plays it), so the ticks counted are bounded by the time the window was in front, however slow the
// machine; the time in the background, twice as long and more, would pass that bound. (How the tick
// keeps time is tick_clock_tests.cpp's.)
TEST_F(Window, InTheBackgroundTheTickStopsWhenAskedTo) {
    using Clock = std::chrono::steady_clock;
    const auto seconds_since = [](Clock::time_point t) {
        return std::chrono::duration<double>(Clock::now() - t).count();
    };
    // The scripted Space comes once five ticks have passed: when the window shows what it shows, the
    // game has counted them, in the foreground.
    std::ofstream(work_.file("wait.keys")) << "wait:5 Space\n";
    const auto opened = Clock::now();
    auto game = start({"--pause-on-focus-loss", "--keys", work_.file("wait.keys"), "--state-json",
                       work_.file("paused.json")});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    const std::string first = window_;
    const RunResult spaced = run_headless(data_, "Space");
    ASSERT_EQ(differing(scaled_back(shows(spaced.screen), host::WindowAspect::four_three), spaced.screen),
              0u);
    // A second window takes the focus; the first says in its title that it is paused, once it knows.
    auto other = start({"--mute"});
    ASSERT_TRUE(other);
    window_ = first;
    ASSERT_TRUE(title_says("Morvantis (paused)"));
    const double in_front = seconds_since(opened);
    const auto away = Clock::now();
    while (seconds_since(away) < std::max(3.0, 2 * in_front))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto back = Clock::now();
    x_->run("xdotool windowfocus --sync " + first);
    EXPECT_TRUE(title_is("Morvantis"));
    game->signal(SIGTERM);
    EXPECT_EQ(game->wait(patience_seconds), 0) << read_text_file(work_.file("output.txt"));
    const double in_front_again = seconds_since(back);
    other->signal(SIGTERM);
    EXPECT_EQ(other->wait(patience_seconds), 0);
    const long ticks = integer(parse_state(read_text_file(work_.file("paused.json"))).at("ticks"));
    const double ticks_per_second = 1193182.0 / 65536;
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, std::lround((in_front + in_front_again) * ticks_per_second) + 4)
        << in_front << " s in front, then " << seconds_since(away) << " s in the background, then "
        << in_front_again << " s in front";
}

TEST_F(Window, ClosingEndsTheProgramAsAConfirmedQuitDoes) {
    auto game = start({"--state-json", work_.file("closed.json"), "--record", work_.file("closed.keys")});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    press({"space"});
    // SDL turns the end signal into the same quit event as the window's close button.
    game->signal(SIGTERM);
    EXPECT_EQ(game->wait(patience_seconds), 0) << read_text_file(work_.file("output.txt"));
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
    // The page that --start shows at once, headless, before and after the edit.
    const RunResult before = run_headless(data_, "", {"--start", "0:1:1"});
    TempDir edited;
    std::filesystem::copy(
        data_.path(), edited.path(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    replace_file(edited, "texte0.bin", edited_messages());
    const RunResult after = run_headless(edited, "", {"--start", "0:1:1"});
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
    const auto shows_edited = [&](const host::RgbaImage& shot) {
        return !shot.pixels.empty() &&
               text_area_of(scaled_back(shot, host::WindowAspect::four_three)) == text_area_of(after.screen);
    };
    shot_when(*x_, window_, shows_edited);
    EXPECT_EQ(differing(shown(), text_area_of(after.screen)), 0u);

    // A broken file is named in the title, and the files the game has stay.
    replace_file(data_, "image0.bin", {1, 2, 3});
    title_says("not reloaded");
    const auto title = x_->run("xdotool getwindowname " + window_);
    ASSERT_TRUE(title);
    EXPECT_NE(title->find("not reloaded: image0.bin"), std::string::npos) << *title;
    EXPECT_EQ(differing(shown(), text_area_of(after.screen)), 0u);
    press({"Escape", "y"});
    EXPECT_EQ(game->wait(patience_seconds), 0) << read_text_file(work_.file("output.txt"));
}

TEST_F(Window, F5ReloadsByHand) {
    auto game = start({"--scale", "2", "--start", "0:1:1"});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    replace_file(data_, "texte0.bin", edited_messages());
    // The window has gone round its events since the change once it says it is muted: without
    // --reload nothing of the change shows.
    press({"ctrl+m"});
    ASSERT_TRUE(title_says("muted"));
    const std::vector<std::uint8_t> unwatched =
        text_area_of(scaled_back(screenshot(), host::WindowAspect::four_three));
    const RunResult after = run_headless(data_, "", {"--start", "0:1:1"});
    ASSERT_EQ(after.screen.size(), 128'000u) << after.err;
    press({"F5"});
    const std::vector<std::uint8_t> reloaded = text_area_of(
        scaled_back(shot_when(*x_, window_,
                              [&](const host::RgbaImage& shot) {
                                  return !shot.pixels.empty() &&
                                         text_area_of(scaled_back(shot, host::WindowAspect::four_three)) ==
                                             text_area_of(after.screen);
                              }),
                    host::WindowAspect::four_three));
    EXPECT_NE(unwatched, reloaded);
    EXPECT_EQ(differing(reloaded, text_area_of(after.screen)), 0u);
    press({"Escape", "y"});
    EXPECT_EQ(game->wait(patience_seconds), 0) << read_text_file(work_.file("output.txt"));
}

#if defined(MORVANTIS_TOOL_BINARY)
// The author's loop: a source broken and built, the build's problem shown over the game by the window
// (not in the game's screen) until a build has none; the game goes on as if nothing had been shown.
TEST_F(Window, ReloadShowsTheBuildsProblemOverTheGameUntilItIsMended) {
    SourceCopy source;
    TempDir comic;
    const auto build = [&] {
        return run_command(
            {MORVANTIS_TOOL_BINARY, "build", source.tree.path().string(), comic.path().string()}, work_);
    };
    ASSERT_EQ(build().exit_status, 0);
    const RunResult title = run_headless(comic, "");
    ASSERT_EQ(title.screen.size(), 128'000u) << title.err;
    data_dir_ = comic.path().string();
    auto game = start({"--reload", "--state-json", work_.file("state.json")});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    shows(title.screen);

    // The rows of the screen that differ from the title's, from the top and from the bottom.
    const auto rows_off = [&](const host::RgbaImage& shot, int from, int to) {
        const std::vector<std::uint8_t> seen = scaled_back(shot, host::WindowAspect::four_three);
        std::size_t n = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < 640; ++x)
                n += seen[std::size_t(y) * 640 + x] != title.screen[std::size_t(y) * 640 + x];
        return n;
    };
    const auto panel_shown = [&](const host::RgbaImage& shot) {
        return !shot.pixels.empty() && rows_off(shot, 170, 200) > 500;
    };
    const std::string messages = read_text_file(source.file("chapter0/messages.txt"));
    const std::string broken = std::regex_replace(messages, std::regex("The Dark Lighthouse"), "{bogus}Dark");
    ASSERT_NE(broken, messages);
    std::ofstream(source.file("chapter0/messages.txt"), std::ios::binary | std::ios::trunc) << broken;
    const CommandResult failed = build();
    ASSERT_NE(failed.exit_status, 0);
    ASSERT_NE(failed.output.find("chapter0/messages.txt:3:11: unknown markup {bogus}"), std::string::npos)
        << failed.output;
    const host::RgbaImage with_problem = shot_when(*x_, window_, panel_shown);
    EXPECT_TRUE(panel_shown(with_problem));
    EXPECT_EQ(rows_off(with_problem, 0, 140), 0u);  // over the bottom only: the picture stays in view

    std::ofstream(source.file("chapter0/messages.txt"), std::ios::binary | std::ios::trunc) << messages;
    ASSERT_EQ(build().exit_status, 0);
    EXPECT_EQ(differing(scaled_back(shows(title.screen), host::WindowAspect::four_three), title.screen), 0u);

    // What was shown over the game took nothing from it and gave it nothing.
    press({"space"});
    press({"Escape", "y"});
    EXPECT_EQ(game->wait(10), 0) << read_text_file(work_.file("output.txt"));
    const RunResult without = run_headless(comic, "Space Esc y");
    EXPECT_EQ(untimed(read_text_file(work_.file("state.json"))), untimed(without.json));
}
#endif

// How many of the layer's opaque pixels the window shows otherwise, at the layer's place over the
// picture (host/overlay.h), and how many opaque pixels the layer has.
std::pair<std::size_t, std::size_t> layer_differs(const host::RgbaImage& shot,
                                                  const host::OverlayLayer& layer) {
    const host::PixelRect r = host::picture_rect(
        {shot.width, shot.height},
        layer.height() == 400 ? host::WindowAspect::square : host::WindowAspect::four_three, false);
    std::size_t opaque = 0, differ = 0;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) {
            const std::uint32_t argb = layer.pixels()[std::size_t(y * layer.width() + x)];
            if ((argb >> 24) != 0xFF) continue;
            ++opaque;
            const int wx = r.x + int((x + 0.5) * r.width / layer.width());
            const int wy = r.y + int((y + 0.5) * r.height / layer.height());
            if (shot.pixels.empty() ||
                (shot.pixels[std::size_t(wy) * std::size_t(shot.width) + std::size_t(wx)] >> 8) !=
                    (argb & 0xFFFFFF))
                ++differ;
        }
    return {differ, opaque};
}

TEST_F(Window, WhileTheGameAsksForASlotTheSlotsShowOverItAndASaveIsNoticed) {
    auto game = start({"--state-json", work_.file("slots.json")});
    ASSERT_TRUE(game) << read_text_file(work_.file("output.txt"));
    const RunResult title = run_headless(data_, "Space");
    press({"space"});
    shows(title.screen);

    // What the window must show: the listing of the files where the game finds them, drawn as the
    // window draws it, every opaque pixel of it over the game's picture.
    SlotPromptWitness witness;
    const host::SlotView view = slot_view(witness);
    const machine::Dos dos(data_.path().string());
    const auto shown = [&](const host::OverlayLayer& layer) {
        return [&layer](const host::RgbaImage& shot) {
            const auto [differ, opaque] = layer_differs(shot, layer);
            return opaque > 0 && differ == 0;
        };
    };
    host::OverlayLayer empty_slots(host::WindowAspect::four_three);
    host::draw_slot_list(empty_slots, host::SlotPromptKind::save, host::list_slots(view, dos));
    press({"s"});
    EXPECT_TRUE(shown(empty_slots)(shot_when(*x_, window_, shown(empty_slots))));

    press({"3"});
    host::OverlayLayer notice(host::WindowAspect::four_three);
    host::draw_notice(notice, "Slot 3 written");
    EXPECT_TRUE(shown(notice)(shot_when(*x_, window_, shown(notice))));
    EXPECT_EQ(read_text_file(data_.file("qavo3")).size(), slot_file_size);

    press({"space", "c"});
    const host::SlotList listed = host::list_slots(view, dos);
    EXPECT_EQ(listed[3].chapter, 0);
    EXPECT_TRUE(listed[3].picture && listed[3].saved_seconds);
    for (const int empty : {0, 1, 2, 4, 5, 6, 7, 8, 9}) EXPECT_FALSE(listed[std::size_t(empty)].saved);
    host::OverlayLayer with_slot3(host::WindowAspect::four_three);
    host::draw_slot_list(with_slot3, host::SlotPromptKind::restore, listed);
    const host::RgbaImage asked = shot_when(*x_, window_, shown(with_slot3));
    EXPECT_TRUE(shown(with_slot3)(asked));
    EXPECT_GT(layer_differs(asked, empty_slots).first, 0u);  // slot 3 is no longer listed empty

    // Answered, the listing goes and the game's own screen is there as the headless run's.
    press({"Escape"});
    const RunResult answered = run_headless(data_, "Space s 3 Space c Esc");
    EXPECT_EQ(differing(scaled_back(shows(answered.screen), host::WindowAspect::four_three), answered.screen),
              0u);
    press({"space", "Escape", "y"});
    EXPECT_EQ(game->wait(10), 0) << read_text_file(work_.file("output.txt"));
}

}  // namespace
}  // namespace morvantis::testing
#endif
