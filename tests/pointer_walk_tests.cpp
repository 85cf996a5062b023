// The mouse's walk and the pad's buttons as the key bytes they give, followed against the game's own
// pointer rules: a step the game takes moves the pointer one cell each way at most. The walk is the
// window's and the page's alike; here the real game takes its steps as both front ends give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/driver/main_loop.h"
#include "game/driver/new_game.h"
#include "game/driver/state_json.h"
#include "game/record/game.h"
#include "game/story/scene_progression.h"
#include "host/key_script.h"
#include "host/pad_input.h"
#include "host/pointer_walk.h"
#include "host/screen_dump.h"
#include "host/script_cursor.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "programs/morvantis/pointer_view.h"
#include "support/fixture_data.h"
#include "support/headless_run.h"
#include "support/test_rig.h"

namespace morvantis::host {
namespace {

// What the game's command reader does with a cursor key's scan code.
PointerCell stepped(PointerCell at, std::uint8_t scan) {
    const int v = scan <= 0x49 ? -1 : scan >= 0x4F ? 1 : 0;
    const int h = (scan == 0x47 || scan == 0x4B || scan == 0x4F)   ? -1
                  : (scan == 0x49 || scan == 0x4D || scan == 0x51) ? 1
                                                                   : 0;
    return PointerCell{std::clamp(at.row + v, 1, 23), std::clamp(at.column + h, 1, 38)};
}

struct WalkCase {
    PointerCell from, to;
    int steps;  // the diagonal keys go both ways at once: the longer of the two distances
};

TEST(PointerWalk, ReachesTheCellInTheFewestStepsThenEntersOnlyAfterAClick) {
    const std::vector<WalkCase> cases = {
        {{1, 1}, {12, 36}, 35}, {{23, 38}, {1, 1}, 37}, {{5, 5}, {5, 9}, 4},
        {{9, 3}, {2, 3}, 7},    {{4, 4}, {4, 4}, 0},
    };
    for (const bool click : {false, true}) {
        for (const WalkCase& c : cases) {
            PointerWalk walk;
            click ? walk.click(c.to) : walk.aim(c.to);
            PointerCell at = c.from;
            int steps = 0;
            bool entered = false;
            while (const auto key = walk.next(at, 0)) {
                ASSERT_LT(steps, 100);
                if (key->count == 1) {
                    EXPECT_EQ(key->bytes[0], 0x0D);
                    entered = true;
                    continue;
                }
                ASSERT_EQ(key->bytes[0], 0);
                at = stepped(at, key->bytes[1]);
                ++steps;
            }
            EXPECT_EQ(at, c.to);
            EXPECT_EQ(steps, c.steps);
            EXPECT_EQ(entered, click);
            EXPECT_FALSE(walk.walking());
        }
    }
}

// A key script's hotspot token and the kit's walkthroughs walk as the mouse does: to the nearest cell
// that picks the hotspot (the first by row, then column, of those as near), by the same keys.
TEST(PointerWalk, AHotspotTokenWalksAsTheMouseDoesToTheNearestCell) {
    machine::Machine machine(".", 0);
    const std::unique_ptr<Game> game = make_game(machine);
    // Hotspot 1: the cells of rows 10-12, columns 20-22; hotspot 2 covers them too, so it holds only what
    // hotspot 1 leaves of rows 10-14, columns 20-31. Hotspot 3 lies below the pointer's rows.
    const auto place = [&](int h, int first_row, int last_row, int first_column, int last_column) {
        HotspotRecord& r = game->tables.hotspots[std::size_t(h - 1)];
        r.x1.set(std::uint16_t(8 * first_column + 3));
        r.x2.set(std::uint16_t(8 * last_column + 3));
        r.y1.set(std::uint16_t(8 * first_row + 5));
        r.y2.set(std::uint16_t(8 * last_row + 5));
    };
    place(1, 10, 12, 20, 22);
    place(2, 10, 14, 20, 31);
    place(3, 30, 30, 1, 1);
    struct Case {
        PointerCell from;
        std::uint16_t hotspot;
        std::optional<PointerCell> nearest;
    };
    const Case cases[] = {
        {{1, 1}, 1, PointerCell{10, 20}},    // nine rows and 19 columns: the first of the cells 19 away
        {{11, 26}, 1, PointerCell{10, 22}},  // four columns to each of (10-12, 22): the first row
        {{11, 18}, 2, PointerCell{13, 20}},  // hotspot 1 holds the nearer cells of hotspot 2's corner
        {{11, 21}, 1, PointerCell{11, 21}},  // there already: no key
        {{5, 30}, 2, PointerCell{10, 25}},   // five rows down: the first column of those five away
        {{1, 1}, 3, std::nullopt},          {{0, 0}, 1, std::nullopt},  // before the pointer is placed
    };
    GamePointerGuide guide;
    guide.follow(*game);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.from.row << "," << c.from.column << " to hotspot " << c.hotspot);
        const morvantis::PointerCell from{std::uint16_t(c.from.row), std::uint16_t(c.from.column)};
        const auto nearest = nearest_cell_picking(game->tables.hotspots, c.hotspot, from);
        ASSERT_EQ(nearest.has_value(), c.nearest.has_value());
        game->pointer.row = from.row;
        game->pointer.column = from.column;
        const auto token = guide.walk_to_hotspot(c.hotspot);
        ASSERT_EQ(token.has_value(), c.nearest.has_value());
        if (!nearest) continue;
        const PointerCell found{nearest->row, nearest->column};
        EXPECT_EQ(found, *c.nearest);

        // The mouse aimed at that cell gives the same bytes, and they bring the pointer there.
        std::vector<std::uint8_t> mouse;
        PointerWalk walk;
        walk.aim(*c.nearest);
        PointerCell at = c.from;
        while (const auto key = walk.next(at, 0)) {
            ASSERT_LT(mouse.size(), 200u);
            mouse.insert(mouse.end(), key->bytes.begin(), key->bytes.begin() + key->count);
            at = stepped(at, key->bytes[1]);
        }
        EXPECT_EQ(*token, mouse);
        EXPECT_EQ(at, *c.nearest);
        EXPECT_EQ(token->size(), 2u * std::size_t(std::max(std::abs(c.nearest->row - c.from.row),
                                                           std::abs(c.nearest->column - c.from.column))));
    }
}

TEST(PointerWalk, EndsWhenAStepIsNotTakenAndClicksOnAScreenWithoutPointer) {
    PointerWalk walk;
    walk.aim({3, 3});
    ASSERT_TRUE(walk.next(PointerCell{1, 1}, 0));
    // The game read the step as something else (a slot digit's wait): no more bytes for it.
    EXPECT_FALSE(walk.next(PointerCell{1, 1}, 0));
    EXPECT_FALSE(walk.walking());

    walk.click({3, 3});
    const auto enter = walk.next(std::nullopt, 0);  // the title: a click is Enter
    ASSERT_TRUE(enter);
    EXPECT_EQ(*enter, (KeyBytes{{0x0D, 0}, 1}));
    walk.aim({3, 3});
    EXPECT_FALSE(walk.next(std::nullopt, 0));  // a move alone over a hidden pointer types nothing
}

// What a player does: keys (a key script's tokens), or the mouse moved to a cell or clicked there.
struct Deed {
    std::string keys;
    std::optional<PointerCell> at;
    bool click = false;
};
Deed keys(const char* tokens) {
    return Deed{tokens, std::nullopt, false};
}
Deed move_to(int row, int column) {
    return Deed{"", PointerCell{row, column}, false};
}
Deed click_at(int row, int column) {
    return Deed{"", PointerCell{row, column}, true};
}

// The game's keyboard as the window and the page make it: the keys of each deed in turn, and for a
// mouse's deed the walk's steps, each given when the game asks for a byte, from where the game's
// pointer is then, until the walk ends. Then no more keys.
class PlayerHost final : public machine::Host {
  public:
    PlayerHost(std::vector<Deed> deeds, PointerView view) : deeds_(deeds.begin(), deeds.end()), view_(view) {}

    machine::KeyWait wait_key_byte() override {
        for (;;) {
            if (!bytes_.empty()) {
                const std::uint8_t byte = bytes_.front();
                bytes_.pop_front();
                return machine::KeyWait{machine::KeyWait::Kind::byte, byte};
            }
            if (walk_.walking()) {
                if (const std::optional<KeyBytes> step = walk_.next(view_.cell(), 0)) {
                    ++steps;
                    bytes_.insert(bytes_.end(), step->bytes.begin(), step->bytes.begin() + step->count);
                }
                continue;
            }
            if (deeds_.empty()) return machine::KeyWait{machine::KeyWait::Kind::exhausted, 0};
            const Deed deed = deeds_.front();
            deeds_.pop_front();
            ScriptCursor script(std::get<KeyScript>(parse_key_script(deed.keys)));
            for (; const KeyToken* token = script.next(); script.advance()) bytes_.push_back(token->byte);
            if (deed.at) {
                const PointerCell at = view_.cell_at(deed.at->column * 16 + 8, deed.at->row * 8 + 4);
                deed.click ? walk_.click(at) : walk_.aim(at);
            }
        }
    }
    void flush_keys() override {}

    int steps = 0;  // cursor keys the walks gave

  private:
    std::deque<Deed> deeds_;
    PointerView view_;
    PointerWalk walk_;
    std::deque<std::uint8_t> bytes_;
};

struct Played {
    std::string state;  // without the lines that tell the time, which runs only headless
    std::vector<std::uint8_t> screen;
    PointerCell pointer;
    int steps = 0;
};

std::string untimed(const std::string& state) {
    std::string kept;
    for (std::size_t at = 0; at < state.size();) {
        const std::size_t end = std::min(state.find('\n', at), state.size());
        const std::string line = state.substr(at, end - at);
        if (line.find("\"ticks\"") == std::string::npos && line.find("\"music\"") == std::string::npos)
            kept += line + '\n';
        at = end + 1;
    }
    return kept;
}

Played play(const testing::TempDir& data, const std::vector<Deed>& deeds) {
    machine::Machine machine(data.path().string(), 600 * 1024);
    const std::unique_ptr<Game> game = make_game(machine);
    PlayerHost host(deeds, pointer_view(*game));
    machine.host = &host;
    const machine::RunEnd end =
        machine::run_until_terminated([&] { run_game(*game); }).value_or(machine::ProgramTerminated{}).end;
    return Played{untimed(state_json(*game, end)), screen_colour_numbers(machine.ega),
                  PointerCell{game->pointer.row, game->pointer.column}, host.steps};
}

// The cell the mouse aims at, as the program's view of the game's pointer tells it to both front ends.
TEST(PointerWalk, ScreenPixelsFallInTheirCellOrTheNearest) {
    testing::TempDir data;
    machine::Machine machine(data.path().string(), 600 * 1024);
    const std::unique_ptr<Game> game = make_game(machine);
    const PointerView view = pointer_view(*game);
    const struct {
        int x, y;
        PointerCell cell;
    } cases[] = {
        {0, 0, {1, 1}},
        {639, 199, {23, 38}},
        {16 * 5, 8 * 7, {7, 5}},
        {16 * 5 + 15, 8 * 7 + 7, {7, 5}},
        {16 * 6, 8 * 8, {8, 6}},
        {-40, 500, {23, 1}},
        {16 * 39 + 3, 8 * 24, {23, 38}},
    };
    for (const auto& c : cases) EXPECT_EQ(view.cell_at(c.x, c.y), c.cell) << c.x << "," << c.y;
}

// The walk reaches its cell from anywhere, corners included, in the fewest steps: the game plays it.
TEST(PointerWalk, TheGameEndsOnTheCellFromAnyStart) {
    testing::TempDir data;
    std::string error;
    ASSERT_TRUE(testing::write_fixture_data(data.path().string(), error)) << error;
    const struct {
        const char* start;  // keys that take the pointer somewhere first, after the title
        PointerCell from;
        PointerCell to;
    } cases[] = {
        {"", {1, 1}, {1, 1}},
        {"", {1, 1}, {23, 38}},
        {"", {1, 1}, {12, 5}},
        {"PgDn*3 Right", {4, 5}, {3, 30}},
        {"PgDn*22 Right*15", {23, 38}, {1, 1}},
        {"Right*10", {1, 11}, {20, 2}},
    };
    for (const auto& c : cases) {
        const Played played = play(data, {Deed{std::string("Space ") + c.start, std::nullopt, false},
                                          move_to(c.to.row, c.to.column)});
        EXPECT_EQ(played.pointer, c.to) << c.start;
        EXPECT_EQ(played.steps,
                  std::max(std::abs(c.to.row - c.from.row), std::abs(c.to.column - c.from.column)))
            << c.start;
    }
}

// What the mouse does where the game shows no pointer, and a click on a hotspot, against the keys a
// keyboard would type for them.
TEST(PointerWalk, AtThePromptsAMoveTypesNothingAndAClickIsTheKeysItStandsFor) {
    testing::TempDir data;
    std::string error;
    ASSERT_TRUE(testing::write_fixture_data(data.path().string(), error)) << error;
    const struct {
        std::vector<Deed> deeds;
        const char* keys;  // what a keyboard types for them
    } cases[] = {
        // The title: a move types nothing, a click is Enter.
        {{move_to(9, 9), keys("Space")}, "Space"},
        {{click_at(9, 9)}, "Enter"},
        // The quit prompt stays up under a moving mouse, and is answered as ever; a click answers it
        // with Enter.
        {{keys("Space Esc"), move_to(12, 20), move_to(3, 3), keys("n")}, "Space Esc n"},
        {{keys("Space Esc"), move_to(12, 20), keys("Esc")}, "Space Esc Esc"},
        {{keys("Space Esc"), move_to(12, 20), keys("y")}, "Space Esc y"},
        {{keys("Space Esc"), click_at(12, 20)}, "Space Esc Enter"},
        // A click walks the diagonal first, then picks.
        {{keys("Space"), click_at(12, 30)}, "Space PgDn*11 Right*18 Enter"},
        {{keys("Space Right*30"), click_at(12, 2)}, "Space Right*30 End*11 Left*18 Enter"},
    };
    for (const auto& c : cases) {
        const Played played = play(data, c.deeds);
        const testing::RunResult keyboard = testing::run_headless(data, c.keys);
        ASSERT_EQ(keyboard.exit_status, 0) << keyboard.err;
        EXPECT_EQ(played.state, untimed(keyboard.json)) << c.keys;
        EXPECT_EQ(played.screen, keyboard.screen) << c.keys;
    }
}

std::string bytes_of(std::optional<KeyBytes> key) {
    if (!key) return "-";
    std::string text;
    for (int i = 0; i < key->count; ++i) text += (i ? " " : "") + std::to_string(key->bytes[std::size_t(i)]);
    return text;
}

using Keys = std::vector<std::string>;

// Every keystroke the pad gives between `from_ms` and `to_ms`, asked for each millisecond.
std::vector<std::string> keys_between(PadTranslator& pad, std::uint64_t from_ms, std::uint64_t to_ms) {
    std::vector<std::string> keys;
    for (std::uint64_t t = from_ms; t < to_ms; ++t)
        if (const auto key = pad.repeat(t)) keys.push_back(bytes_of(key));
    return keys;
}

using Keys = std::vector<std::string>;

TEST(PadTranslator, EveryActionOfTheGameIsAButtonAndTheBackButtonTypesSlotDigits) {
    struct Case {
        PadButton button;
        const char* plain;
        const char* with_back;
    };
    const std::vector<Case> cases = {
        {PadButton::a, "13", "48"},
        {PadButton::start, "13", "-"},
        {PadButton::b, "27", "49"},
        {PadButton::x, "0 59", "50"},
        {PadButton::y, "121", "51"},
        {PadButton::dpad_up, "0 72", "52"},
        {PadButton::dpad_right, "0 77", "53"},
        {PadButton::dpad_down, "0 80", "54"},
        {PadButton::dpad_left, "0 75", "55"},
        {PadButton::left_shoulder, "115", "56"},
        {PadButton::right_shoulder, "99", "57"},
        {PadButton::guide, "-", "-"},
    };
    for (const Case& c : cases) {
        // A press of 100 ms, alone and with Back held.
        PadTranslator pad;
        Keys plain;
        if (const auto key = pad.button(c.button, true, 0)) plain.push_back(bytes_of(key));
        for (const std::string& key : keys_between(pad, 0, 100)) plain.push_back(key);
        EXPECT_EQ(bytes_of(pad.button(c.button, false, 100)), "-");
        EXPECT_EQ(plain, std::string(c.plain) == "-" ? Keys{} : Keys{c.plain}) << int(c.button);
        pad.button(PadButton::back, true, 200);
        EXPECT_EQ(bytes_of(pad.button(c.button, true, 210)), c.with_back) << int(c.button);
        EXPECT_EQ(keys_between(pad, 210, 400), Keys{});
        pad.button(c.button, false, 400);
        pad.button(PadButton::back, false, 410);
        EXPECT_EQ(pad.next_repeat_ms(), std::nullopt);
    }
}

TEST(PadTranslator, ADirectionIsTakenOnceSettledThenRepeatsWhileHeld) {
    constexpr std::uint64_t settle = PadTranslator::settle_ms, delay = PadTranslator::repeat_delay_ms,
                            interval = PadTranslator::repeat_interval_ms;
    PadTranslator pad;
    // Down, then right a moment later: one PgDn, then its repeats, then nothing once let go.
    EXPECT_EQ(bytes_of(pad.button(PadButton::dpad_down, true, 1000)), "-");
    EXPECT_EQ(keys_between(pad, 1000, 1010), Keys{});
    pad.button(PadButton::dpad_right, true, 1010);
    EXPECT_EQ(keys_between(pad, 1010, 1010 + settle + delay + 2 * interval + 1), Keys(4, "0 81"));
    pad.button(PadButton::dpad_down, false, 2000);
    pad.button(PadButton::dpad_right, false, 2010);  // let go a moment apart: no Right between
    EXPECT_EQ(keys_between(pad, 2000, 3000), Keys{});
    EXPECT_EQ(pad.next_repeat_ms(), std::nullopt);

    // A tap shorter than the settling gives its key as it is let go, a diagonal's too; one longer
    // gives one key while held.
    pad.button(PadButton::dpad_up, true, 4000);
    EXPECT_EQ(bytes_of(pad.button(PadButton::dpad_up, false, 4000 + settle / 2)), "0 72");
    EXPECT_EQ(keys_between(pad, 4000, 4500), Keys{});
    pad.button(PadButton::dpad_up, true, 4500);
    pad.button(PadButton::dpad_left, true, 4505);
    EXPECT_EQ(bytes_of(pad.button(PadButton::dpad_up, false, 4510)), "-");
    EXPECT_EQ(bytes_of(pad.button(PadButton::dpad_left, false, 4515)), "0 71");  // Home
    EXPECT_EQ(keys_between(pad, 4515, 5000), Keys{});
    pad.button(PadButton::dpad_left, true, 5000);
    EXPECT_EQ(keys_between(pad, 5000, 5000 + settle + 20), Keys{"0 75"});
    pad.button(PadButton::dpad_left, false, 5000 + settle + 20);
    EXPECT_EQ(keys_between(pad, 5000 + settle + 20, 6000), Keys{});
}

TEST(PadTranslator, TheStickPointsByItsAngleAndLetsGoWellInsideThePressMark) {
    struct Lean {
        int x, y;
        const char* key;
    };
    const std::vector<Lean> leans = {
        {30000, 0, "0 77"},  {20000, 20000, "0 81"},   {0, 30000, "0 80"},  {-20000, 20000, "0 79"},
        {-30000, 0, "0 75"}, {-20000, -20000, "0 71"}, {0, -30000, "0 72"}, {20000, -20000, "0 73"},
    };
    for (const Lean& l : leans) {
        PadTranslator stick;
        stick.stick(l.x / 3, l.y / 3, 0);
        EXPECT_EQ(keys_between(stick, 0, 100), Keys{});
        stick.stick(l.x, l.y, 100);
        stick.stick(l.x * 2 / 5, l.y * 2 / 5, 110);  // back inside the press mark, still held
        EXPECT_EQ(keys_between(stick, 100, 200), Keys{l.key}) << l.x << " " << l.y;
        stick.stick(0, 0, 200);
        EXPECT_FALSE(stick.next_repeat_ms());
    }
}

}  // namespace
}  // namespace morvantis::host
