// The vector drawing paths against the plain one: the same planes and the same SceneBuffer for any
// picture, position, clip and dithering table. Only the paths this processor has are run, so on a
// machine without AVX2 the scalar and SSSE3 paths are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "game/display/dithered_drawing.h"
#include "game/display/dithered_rows.h"
#include "game/display/picture_decoder.h"
#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "game/screen/screen.h"
#include "kit/picture_encoder.h"
#include "machine/machine.h"
#include "support/display_helpers.h"

namespace morvantis {
namespace {

// The scalar path is asked for first, so it comes first in the list, and the tests below use the
// game at index 0 as their baseline.
std::vector<DrawPath> paths_here() {
    std::vector<DrawPath> paths;
    for (DrawPath path : {DrawPath::scalar, DrawPath::ssse3, DrawPath::avx2})
        if (draw_path_supported(path)) paths.push_back(path);
    return paths;
}

// Colours 0 to 15 are kept in the high half of the byte, so the entries run from 0x00 to 0xF0 in
// steps of 0x10.
DitherTable random_table(std::mt19937& random) {
    DitherTable table{};
    for (auto& pair : table)
        for (auto& colour : pair) colour = std::uint8_t(random() % 16 << 4);
    return table;
}

// A game with its own machine, held to one drawing path. The path is set after make_game,
// replacing whatever the new game started with.
struct PathGame {
    explicit PathGame(DrawPath path) : machine(".", 600u * 1024u), game(make_game(machine)) {
        game->dither.draw_path = path;
        set_graphics_mode(*game);
    }
    // Declared before game, which is made from it; the machine is therefore built first and
    // destroyed last.
    machine::Machine machine;
    std::unique_ptr<Game> game;
};

struct Case {
    std::uint16_t x, y, width, height;
    int choice;
};

std::string describe(const Case& c, DrawPath path) {
    return std::string(draw_path_name(path)) + " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
           "), " + std::to_string(c.width) + " x " + std::to_string(c.height) + ", table " +
           std::to_string(c.choice);
}

TEST(DrawPaths, EveryPathDrawsTheSamePlanesAsTheScalarOne) {
    const std::vector<DrawPath> paths = paths_here();
    // Unsupported paths are left out silently, so the test report records which ones were
    // compared.
    RecordProperty("paths", [&] {
        std::string names;
        for (DrawPath path : paths) names += std::string(draw_path_name(path)) + " ";
        return names;
    }());
    // A deque builds each PathGame in place and does not move it when more are added, so
    // references to its machine stay good.
    std::deque<PathGame> games;
    for (DrawPath path : paths) games.emplace_back(path);

    // A fixed seed gives the same cases on every run, so a failure can be repeated.
    std::mt19937 random(4'711);
    for (int n = 0; n < 400; ++n) {
        // Widths of 1-40 cell columns and heights of any row count exercise every mix of whole vector
        // groups and leftover strips and rows; positions past the right and bottom edges clip.
        Case c{};
        c.width = std::uint16_t(8 * (1 + random() % 40));
        // Every fourth case has a multiple of 8 rows, up to 200; the others take any number from 1
        // to 200.
        c.height = std::uint16_t(n % 4 == 0 ? 8 * (1 + random() % 25) : 1 + random() % 200);
        // Every fifth case starts at the top left corner. The others also take x values that are
        // no multiple of 8, and from 320 on the picture lies wholly to the right of the screen.
        c.x = std::uint16_t(n % 5 == 0 ? 0 : random() % 660);
        c.y = std::uint16_t(n % 5 == 0 ? 0 : random() % 210);
        c.choice = int(random() % 2);
        const std::array<DitherTable, 2> tables = {random_table(random), random_table(random)};
        DecodeBuffer cells;
        for (auto& byte : cells) byte = std::uint8_t(random());

        // Each game gets the same scribble, tables and cells, so any difference between planes
        // comes from the path, including writes outside the picture.
        for (PathGame& pg : games) {
            Game& g = *pg.game;
            testing::scribble_screen(pg.machine.ega);
            g.dither.tables = tables;
            g.dither.dither_choice = std::uint16_t(c.choice);
            g.screen.decode_buffer = cells;
            draw_picture_at(g, c.x, c.y, c.width, c.height);
        }
        // Starts at 1 because game 0 is the scalar baseline; where only the scalar path runs,
        // there is nothing to compare.
        for (std::size_t k = 1; k < games.size(); ++k)
            for (int p = 0; p < 4; ++p)
                ASSERT_EQ(games[k].machine.ega.plane(p), games[0].machine.ega.plane(p))
                    << describe(c, paths[k]) << ", plane " << p;
    }
}

TEST(DrawPaths, EveryPathRendersTheSameTitleAndFrame) {
    const std::vector<DrawPath> paths = paths_here();
    std::deque<PathGame> games;
    for (DrawPath path : paths) games.emplace_back(path);
    std::mt19937 random(815);
    for (int n = 0; n < 20; ++n) {
        const std::array<DitherTable, 2> tables = {random_table(random), random_table(random)};
        DecodeBuffer cells;
        for (auto& byte : cells) byte = std::uint8_t(random());
        for (void (*render)(Game&) : {render_title_to_scene, render_frame_to_scene}) {
            for (PathGame& pg : games) {
                Game& g = *pg.game;
                // The same filler in each game makes a byte that only one path writes, or only one
                // leaves out, show up in the comparison of the whole buffer.
                g.screen.scene_buffer.fill(0xA5);
                g.dither.tables = tables;
                g.dither.dither_choice = std::uint16_t(n % 2);
                g.screen.decode_buffer = cells;
                render(g);
            }
            for (std::size_t k = 1; k < games.size(); ++k)
                ASSERT_EQ(games[k].game->screen.scene_buffer, games[0].game->screen.scene_buffer)
                    << draw_path_name(paths[k]) << ", case " << n
                    << (render == render_title_to_scene ? ", title" : ", frame");
        }
    }
}

// Pictures of every shape between long runs and all literals, so that literal stretches of every
// length (shorter and longer than a vector step, and ending inside one) meet runs of the other stream.
TEST(DecodePaths, EveryPathDecodesTheSameBytes) {
    std::mt19937 random(2'024);
    std::array<std::uint8_t, picture_bank_size> bank{};
    for (int n = 0; n < 60; ++n) {
        const int columns = int(1 + random() % 40);
        const int rows = 8 * int(1 + random() % 25);
        kit::SourcePicture picture = kit::make_source_picture(columns, rows);
        // With 1 each cell row gets new colours and a new mask, which makes mostly literals; with
        // 12 a pattern lasts about twelve cell rows and makes long runs.
        const auto change_one_in = 1 + random() % 12;  // how often a cell row starts new colours
        int c0 = 0, c1 = 15, mask = 0;
        for (int y = 0; y < rows; ++y)
            for (int column = 0; column < columns; ++column) {
                if (random() % change_one_in == 0) {
                    c0 = int(random() % 16);
                    c1 = int(random() % 16);
                    mask = int(random() % 256);
                }
                // Bit 7 of the mask is the leftmost pixel: 0xF0 puts c1 in the left four pixels
                // and c0 in the right four.
                for (int i = 0; i < 8; ++i)
                    picture.at(8 * column + i, y) = std::uint8_t((mask >> (7 - i)) & 1 ? c1 : c0);
            }
        const kit::EncodedPicture encoded = kit::encode_picture(picture);
        // Random pictures can be refused by the encoder or come out larger than the bank, and
        // those are passed over.
        if (encoded.error != kit::PictureError::none || encoded.bytes.size() > bank.size()) continue;
        // Only the start of the bank is overwritten, so the rest of a longer earlier picture may
        // still follow this one.
        std::copy(encoded.bytes.begin(), encoded.bytes.end(), bank.begin());
        DecodeBuffer scalar{};
        ASSERT_TRUE(decode_picture(bank, 0, scalar, DrawPath::scalar).ok) << n;
        for (DrawPath path : paths_here()) {
            // Both buffers start zeroed and are compared whole, so a path that writes past the end
            // of a small picture differs from the scalar one as well.
            DecodeBuffer decoded{};
            ASSERT_TRUE(decode_picture(bank, 0, decoded, path).ok) << n;
            ASSERT_EQ(decoded, scalar)
                << draw_path_name(path) << ", picture " << n << ", " << columns << " x " << rows;
        }
    }
}

// The prepared look-ups follow the table: a drawing after the table changed shows the new table,
// the same as a game that only ever had the new one.
TEST(DrawPaths, ADrawingAfterTheTableChangesUsesTheNewTable) {
    std::mt19937 random(99);
    const DitherTable before = random_table(random);
    const DitherTable after = random_table(random);
    DecodeBuffer cells;
    for (auto& byte : cells) byte = std::uint8_t(random());
    for (DrawPath path : paths_here()) {
        PathGame changed(path), fresh(path);
        for (PathGame* pg : {&changed, &fresh}) pg->game->screen.decode_buffer = cells;
        changed.game->dither.tables[0] = before;
        draw_picture_at(*changed.game, 0, 0, 320, 200);
        // The table is changed by plain assignment, with no call to announce it, so the next
        // drawing has to notice by itself that look-ups prepared for the old table no longer fit.
        // The second drawing covers the full screen, so nothing of the first may remain.
        changed.game->dither.tables[0] = after;
        draw_picture_at(*changed.game, 0, 0, 320, 200);
        fresh.game->dither.tables[0] = after;
        draw_picture_at(*fresh.game, 0, 0, 320, 200);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(changed.machine.ega.plane(p), fresh.machine.ega.plane(p)) << draw_path_name(path);
    }
}

TEST(DrawPaths, TheEnvironmentForcesAPathTheProcessorHas) {
    const char* saved = std::getenv("MORVANTIS_DRAW_PATH");
    // The text is copied because setenv may invalidate the pointer that getenv returned;
    // afterwards saved only tells whether the variable was set.
    const std::string kept = saved != nullptr ? saved : "";
    for (DrawPath path : {DrawPath::scalar, DrawPath::ssse3, DrawPath::avx2}) {
        setenv("MORVANTIS_DRAW_PATH", std::string(draw_path_name(path)).c_str(), 1);
        // Naming a path the processor lacks falls back to the best supported one, as does the
        // unknown name below.
        EXPECT_EQ(draw_path_from_environment(), draw_path_supported(path) ? path : best_draw_path())
            << draw_path_name(path);
    }
    setenv("MORVANTIS_DRAW_PATH", "mmx", 1);
    EXPECT_EQ(draw_path_from_environment(), best_draw_path());
    // Puts the environment back for later tests in this process. The checks above are EXPECT and
    // not ASSERT, so a failed one still gets here.
    if (saved != nullptr)
        setenv("MORVANTIS_DRAW_PATH", kept.c_str(), 1);
    else
        unsetenv("MORVANTIS_DRAW_PATH");
}

}  // namespace
}  // namespace morvantis
