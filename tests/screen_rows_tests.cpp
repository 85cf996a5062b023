// The pointer and the glyphs are written a plane row at a time. The writes they stand for, a byte at a
// time through the machine's ports, Ega::read and Ega::write, are kept here as the reference: random
// screens, register states, cells, colours and glyphs, compared plane for plane and register for
// register, with the pointer's copies and the cursors.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>

#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "game/screen/font.h"
#include "game/screen/pointer.h"
#include "game/screen/text.h"
#include "machine/machine.h"
#include "support/random_seed.h"

namespace morvantis {
namespace {

// The ring as the game's description draws it: '.' shows the screen, 'o' is colour 14, '#' colour 0.
constexpr std::array<const char*, 8> ring = {
    "....########....", "...###oooo###...", ".#####oooo#####.", "##ooo......ooo##",
    "##ooo......ooo##", ".#####oooo#####.", "....##oooo##....", ".....######.....",
};

// Returns the pixels of one character kind in one half of a ring row as a mask, leftmost pixel in
// bit 7. Row 1 starts "...###oo", so byte 0 gives 0x1C for '#' and 0x03 for 'o'.
std::uint8_t ring_bits(int row, int byte, char c) {
    std::uint8_t bits = 0;
    for (int x = 0; x < 8; ++x)
        if (ring[std::size_t(row)][8 * byte + x] == c) bits = std::uint8_t(bits | (0x80 >> x));
    return bits;
}

// The EGA's registers are reached through an index port and the data port after it. The index
// stays selected afterwards, and the comparison of registers sees it.
void out_pair(Game& g, std::uint16_t port, std::uint8_t index, std::uint8_t value) {
    g.machine.out(port, index);
    g.machine.out(std::uint16_t(port + 1), value);
}

// A cell is two bytes wide and eight lines high on lines of 80 bytes: row 1, column 1 starts at 8
// * 80 + 2 = 642. Cells off the screen are not corrected here.
std::size_t pointer_byte(const Game& g, int r, int b) {
    return (8u * g.pointer.row + unsigned(r)) * 80u + 2u * g.pointer.column + unsigned(b);
}

// Saves what lies under the pointer in all four planes, then writes the ring over it. The save
// must be complete before the first write, because erasing depends on it.
void reference_place(Game& g) {
    // Counting down matters: the read map is left at plane 0 and, after the second loop, the map
    // mask at plane 0 as well, and both are compared later.
    for (int p = 3; p >= 0; --p) {
        out_pair(g, machine::port_graphics_index, machine::graphics_read_map_select, std::uint8_t(p));
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 2; ++b) {
                const std::uint8_t under = g.machine.ega.read(pointer_byte(g, r, b));
                g.pointer.restore_copy[std::size_t(p * 16 + r * 2 + b)] = under;
                g.pointer.blend_copy[std::size_t(p * 16 + r * 2 + b)] = under;
            }
    }
    for (int p = 3; p >= 0; --p) {
        out_pair(g, machine::port_sequencer_index, machine::sequencer_map_mask, std::uint8_t(1 << p));
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 2; ++b) {
                // Pixels covered by neither ring colour keep the screen's own bits.
                const std::uint8_t see_through = std::uint8_t(~(ring_bits(r, b, 'o') | ring_bits(r, b, '#')));
                std::uint8_t value = g.pointer.blend_copy[std::size_t(p * 16 + r * 2 + b)] & see_through;
                // Colour 14 has bits 1, 2 and 3 set, so 'o' pixels are set in every plane but 0.
                // The '#' pixels stay cleared in all planes, which is colour 0.
                if (p != 0) value |= ring_bits(r, b, 'o');
                g.machine.ega.write(pointer_byte(g, r, b), value);
            }
    }
}

// Puts back the bytes of the last save at the current cell, so row and column must still be those
// of that save. The read map is not touched.
void reference_erase(Game& g) {
    for (int p = 3; p >= 0; --p) {
        out_pair(g, machine::port_sequencer_index, machine::sequencer_map_mask, std::uint8_t(1 << p));
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 2; ++b)
                g.machine.ega.write(pointer_byte(g, r, b),
                                    g.pointer.restore_copy[std::size_t(p * 16 + r * 2 + b)]);
    }
}

// A step goes one cell toward where the pointer's rule takes it, the row first.
void reference_move(Game& g, std::uint16_t direction) {
    // The target cell is worked out once, before the row changes, so the column step is not
    // affected by the row step.
    const PointerCell to = pointer_cell_after({g.pointer.row, g.pointer.column}, direction);
    // A diagonal move is two full steps, with an erase and a place at the cell in between. Both
    // steps leave their traces in the copies and registers.
    for (std::uint16_t* coordinate : {&g.pointer.row, &g.pointer.column}) {
        const std::uint16_t target = coordinate == &g.pointer.row ? to.row : to.column;
        // No movement along this axis means no writes and no change to the registers.
        if (target == *coordinate) continue;
        // Erasing comes before the coordinate changes, because the address is taken from the
        // current cell.
        reference_erase(g);
        *coordinate = std::uint16_t(target > *coordinate ? *coordinate + 1 : *coordinate - 1);
        reference_place(g);
    }
}

// Per row of the cell: every plane cleared, then the doubled font row into the text colour's planes.
void reference_put_glyph(Game& g, std::uint8_t glyph_code) {
    // Codes past the end of the font give an empty glyph, which still clears its cell and advances
    // the cursor.
    const Glyph glyph = glyph_code < font_glyph_count ? font_glyphs()[glyph_code] : Glyph{};
    // The pointer is taken off before the glyph is written and put back after, so that its save
    // holds the new glyph. Otherwise the next erase would bring back the old cell.
    if (g.pointer.visible == 1) reference_erase(g);
    for (int k = 0; k < 8; ++k) {
        const std::size_t at = std::size_t((8 * g.text.row + k) * 80 + 2 * g.text.column);
        out_pair(g, machine::port_sequencer_index, machine::sequencer_map_mask, 0x0F);
        g.machine.ega.write(at, 0);
        g.machine.ega.write(at + 1, 0);
        // Only the planes of the text colour receive the font row; the others keep the zero just
        // written, which is what gives the glyph its colour.
        out_pair(g, machine::port_sequencer_index, machine::sequencer_map_mask,
                 std::uint8_t(g.text.text_colour));
        // Each font pixel becomes two screen pixels, the leftmost landing in the top two bits:
        // 0x81 turns into 0xC003.
        unsigned doubled = 0;
        for (int x = 0; x < 8; ++x)
            if (glyph[std::size_t(k)] & (0x80 >> x)) doubled |= 0xC000u >> (2 * x);
        g.machine.ega.write(at, std::uint8_t(doubled >> 8));
        g.machine.ega.write(at + 1, std::uint8_t(doubled));
    }
    if (g.pointer.visible == 1) reference_place(g);
    // After column 39 the cursor goes to the start of the next row. On row 24 it stays on that
    // row, without scrolling; a row already past 24 is brought back to 24 at the next wrap.
    if (++g.text.column >= 40) {
        g.text.column = 0;
        if (++g.text.row > 24) g.text.row = 24;
    }
}

// The two index registers and the two data registers that the pointer and glyph writers use.
struct Registers {
    std::uint8_t sequencer_index, map_mask, graphics_index, read_map;
    bool operator==(const Registers&) const = default;
};

Registers registers_of(const machine::Ega& ega) {
    return {ega.in(machine::port_sequencer_index), ega.map_mask(), ega.in(machine::port_graphics_index),
            ega.read_map()};
}

// Whatever a screen writer before left in the registers: the writers must not depend on it.
void set_registers(Game& g, const Registers& r) {
    // The data goes first, because writing it also moves the index; the wanted indexes are then
    // set on their own.
    out_pair(g, machine::port_sequencer_index, machine::sequencer_map_mask, r.map_mask);
    out_pair(g, machine::port_graphics_index, machine::graphics_read_map_select, r.read_map);
    g.machine.out(machine::port_sequencer_index, r.sequencer_index);
    g.machine.out(machine::port_graphics_index, r.graphics_index);
}

Registers random_registers(std::mt19937& random) {
    // Braces evaluate from left to right, so a seed gives the same registers each time.
    return {std::uint8_t(random() % 8), std::uint8_t(random() % 16), std::uint8_t(random() % 9),
            std::uint8_t(random() % 4)};
}

// The game written by the row paths beside the one written by the reference, from the same start.
struct TwoGames {
    // Each game has a machine of its own. The machines are declared before the games because
    // make_game takes a reference to them.
    machine::Machine rows_machine{".", 600u * 1024u};
    machine::Machine bytes_machine{".", 600u * 1024u};
    std::unique_ptr<Game> rows = make_game(rows_machine);
    std::unique_ptr<Game> bytes = make_game(bytes_machine);

    explicit TwoGames(std::mt19937& random) {
        std::array<std::uint8_t, machine::Ega::plane_bytes> plane{};
        for (int p = 0; p < 4; ++p) {
            // Each plane is filled once and written to both games, so they start from the same
            // noise. On an empty screen a wrongly saved or masked byte could go unnoticed.
            for (auto& b : plane) b = std::uint8_t(random());
            for (Game* g : {rows.get(), bytes.get()}) {
                // One plane at a time is enabled, so that the block lands in plane p alone.
                out_pair(*g, machine::port_sequencer_index, machine::sequencer_map_mask,
                         std::uint8_t(1 << p));
                g->machine.ega.write_block(0, plane.data(), plane.size());
            }
        }
    }
    // The step runs twice, so it must not draw random numbers itself: the two games would get
    // different values. Callers draw them beforehand.
    void both(auto&& step) {
        step(*rows);
        step(*bytes);
    }
};

::testing::AssertionResult same_state(const Game& rows, const Game& bytes) {
    for (int p = 0; p < 4; ++p)
        if (rows.machine.ega.plane(p) != bytes.machine.ega.plane(p)) {
            // The planes are known to differ, so this search ends at the first differing byte.
            std::size_t at = 0;
            while (rows.machine.ega.plane(p)[at] == bytes.machine.ega.plane(p)[at]) ++at;
            return ::testing::AssertionFailure() << "plane " << p << " differs first at offset " << at << ": "
                                                 << int(rows.machine.ega.plane(p)[at]) << " against "
                                                 << int(bytes.machine.ega.plane(p)[at]);
        }
    const Registers a = registers_of(rows.machine.ega), b = registers_of(bytes.machine.ega);
    if (!(a == b))
        return ::testing::AssertionFailure()
               << "registers (sequencer index, map mask, graphics index, read map) " << int(a.sequencer_index)
               << ' ' << int(a.map_mask) << ' ' << int(a.graphics_index) << ' ' << int(a.read_map)
               << " against " << int(b.sequencer_index) << ' ' << int(b.map_mask) << ' '
               << int(b.graphics_index) << ' ' << int(b.read_map);
    // A wrong copy need not show on the screen until a later erase, so the copies are compared
    // directly.
    if (rows.pointer.restore_copy != bytes.pointer.restore_copy ||
        rows.pointer.blend_copy != bytes.pointer.blend_copy)
        return ::testing::AssertionFailure() << "the pointer's copies differ";
    if (rows.pointer.row != bytes.pointer.row || rows.pointer.column != bytes.pointer.column ||
        rows.pointer.visible != bytes.pointer.visible)
        return ::testing::AssertionFailure() << "the pointer differs";
    if (rows.text.row != bytes.text.row || rows.text.column != bytes.text.column)
        return ::testing::AssertionFailure() << "the text cursor differs";
    return ::testing::AssertionSuccess();
}

// A pointer cell: mostly inside rows 1-23 and columns 1-38, often at their edges, and now and then one
// the game never sets (row 0, rows past the screen, columns past the row, the last row running off the
// planes' end), where the writes are clipped byte by byte.
PointerCell random_pointer_cell(std::mt19937& random) {
    // The order counts: the first two entries are the edges of the game's range, and the picks
    // below rely on it. The rest lie outside that range.
    constexpr std::array<std::uint16_t, 6> rows = {1, 23, 0, 24, 25, 31};
    constexpr std::array<std::uint16_t, 7> columns = {1, 38, 0, 39, 40, 41, 79};
    const auto pick = random() % 10;
    // Of ten picks, five fall inside the range, three on an edge and two anywhere in the table.
    // The column is drawn separately, so a valid row can meet a column past the end.
    const std::uint16_t row =
        pick < 5 ? std::uint16_t(1 + random() % 23) : rows[random() % (pick < 8 ? 2 : rows.size())];
    const auto pick_column = random() % 10;
    const std::uint16_t column = pick_column < 5 ? std::uint16_t(1 + random() % 38)
                                                 : columns[random() % (pick_column < 8 ? 2 : columns.size())];
    return {row, column};
}

TEST(ScreenRows, PointerPlaceEraseAndMoveWriteWhatTheByteWritesWrite) {
    // The seed goes into the trace of a failure, so that the same run can be repeated.
    const std::uint32_t seed = testing::random_seed();
    SCOPED_TRACE(testing::seed_note(seed));
    std::mt19937 random(seed);
    // Nine directions, covering every pairing of 0, 1 and 2 in the high and low byte.
    constexpr std::array<std::uint16_t, 9> directions = {0x0000, 0x0001, 0x0002, 0x0100, 0x0101,
                                                         0x0102, 0x0200, 0x0201, 0x0202};
    for (int n = 0; n < 150; ++n) {
        SCOPED_TRACE("case " + std::to_string(n));
        TwoGames games(random);
        const PointerCell cell = random_pointer_cell(random);
        // The cell is set without placing the pointer, so a first step that erases writes the
        // copies as the new game left them.
        games.both([&](Game& g) {
            g.pointer.row = cell.row;
            g.pointer.column = cell.column;
            g.pointer.visible = 1;
        });
        for (int step = 0; step < 12; ++step) {
            // New register values before each step show that neither path relies on what the
            // previous step selected.
            const Registers before = random_registers(random);
            games.both([&](Game& g) { set_registers(g, before); });
            // Two of the five values lead to a move, which exercises both place and erase.
            switch (random() % 5) {
                case 0:
                    pointer_place(*games.rows);
                    reference_place(*games.bytes);
                    break;
                case 1:
                    pointer_erase(*games.rows);
                    reference_erase(*games.bytes);
                    break;
                case 2: {
                    // A byte drawn near the pointer, so that the next save finds something new.
                    const std::size_t at = pointer_byte(*games.rows, int(random() % 8), int(random() % 2));
                    const std::uint8_t value = std::uint8_t(random());
                    // The write goes through the random map mask just set, so it may reach several
                    // planes or none. It is the same in both games.
                    games.both([&](Game& g) { g.machine.ega.write(at, value); });
                    break;
                }
                default: {
                    const std::uint16_t direction = directions[random() % directions.size()];
                    pointer_move(*games.rows, direction);
                    reference_move(*games.bytes, direction);
                    break;
                }
            }
            // Checked after every step, so a failure names the step that caused it.
            ASSERT_TRUE(same_state(*games.rows, *games.bytes))
                << "step " << step << ", pointer at row " << games.rows->pointer.row << " column "
                << games.rows->pointer.column;
        }
    }
}

TEST(ScreenRows, GlyphsWriteWhatTheByteWritesWrite) {
    const std::uint32_t seed = testing::random_seed();
    SCOPED_TRACE(testing::seed_note(seed));
    std::mt19937 random(seed);
    for (int n = 0; n < 60; ++n) {
        SCOPED_TRACE("case " + std::to_string(n));
        TwoGames games(random);
        // The pointer up half the time, now and then over the cell the glyphs go into.
        const bool pointer_up = random() % 2 == 0;
        const PointerCell pointer = random_pointer_cell(random);
        // One case in eight puts the text past the last row. Of the others, a quarter share the
        // pointer's row; the column is drawn in the same way, so the glyph sometimes lands right
        // on the pointer.
        const std::uint16_t text_row = random() % 8 == 0   ? std::uint16_t(25 + random() % 3)
                                       : random() % 4 == 0 ? pointer.row
                                                           : std::uint16_t(random() % 25);
        const std::uint16_t text_column = random() % 8 == 0   ? std::uint16_t(40 + random() % 40)
                                          : random() % 4 == 0 ? pointer.column
                                                              : std::uint16_t(random() % 40);
        games.both([&](Game& g) {
            g.pointer.row = pointer.row;
            g.pointer.column = pointer.column;
            g.text.row = text_row;
            g.text.column = text_column;
        });
        if (pointer_up) {
            games.both([&](Game& g) { g.pointer.visible = 1; });
            // The reference places the pointer in both games, so their starting state agrees
            // whatever pointer_place does.
            reference_place(*games.rows);
            reference_place(*games.bytes);
        }
        // Twenty glyphs run on from one cursor, so a start at column 20 or later passes the end of
        // the row and tests the wrap.
        for (int k = 0; k < 20; ++k) {
            const Registers before = random_registers(random);
            // Mostly the colours of the table, now and then any mask a 16-bit colour could hold.
            const std::uint16_t colour =
                random() % 4 == 0 ? std::uint16_t(random()) : colour_table[random() % colour_table.size()];
            // Covers all 256 codes, including those with no glyph in the font.
            const std::uint8_t glyph_code = std::uint8_t(random());
            games.both([&](Game& g) {
                set_registers(g, before);
                g.text.text_colour = colour;
            });
            put_glyph(*games.rows, glyph_code);
            reference_put_glyph(*games.bytes, glyph_code);
            ASSERT_TRUE(same_state(*games.rows, *games.bytes))
                << "glyph " << k << ", code " << int(glyph_code);
        }
    }
}

}  // namespace
}  // namespace morvantis
