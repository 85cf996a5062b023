#include <gtest/gtest.h>

#include <functional>

#include "game/display/dithered_drawing.h"
#include "game/display/messages.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "kit/data_file_writers.h"
#include "support/display_helpers.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

// The ring as the player sees it: a mask bit 1 shows the screen, an opaque pixel takes colour 14 where
// the shape bit is 1 and colour 0 where it is 0.
constexpr std::uint8_t ring_shape[16] = {0x00, 0x00, 0x03, 0xC0, 0x03, 0xC0, 0x38, 0x1C,
                                         0x38, 0x1C, 0x03, 0xC0, 0x03, 0xC0, 0x00, 0x00};
constexpr std::uint8_t ring_mask[16] = {0xF0, 0x0F, 0xE0, 0x07, 0x80, 0x01, 0x07, 0xE0,
                                        0x07, 0xE0, 0x80, 0x01, 0xF0, 0x0F, 0xF8, 0x1F};

std::size_t cell_offset(int row, int column, int k, int b) {
    return std::size_t((8 * row + k) * 80 + 2 * column + b);
}

// `with` shows the ring at (row, column) over what `without` shows there, and equals it everywhere else.
void expect_ring_over(const Game& with, const Game& without, int row, int column, const char* what) {
    for (int p = 0; p < 4; ++p)
        for (std::size_t offset = 0; offset < 16'000; ++offset) {
            const int r = int(offset / 80), byte = int(offset % 80);
            const bool in_cell = r / 8 == row && byte / 2 == column;
            std::uint8_t expected = without.machine.ega.plane(p)[offset];
            if (in_cell) {
                const int i = (r % 8) * 2 + byte % 2;
                expected = std::uint8_t((expected & ring_mask[i]) | (p != 0 ? ring_shape[i] : 0));
            }
            ASSERT_EQ(with.machine.ega.plane(p)[offset], expected)
                << what << ": plane " << p << " row " << r << " byte " << byte << (in_cell ? " (ring)" : "");
        }
}

void expect_same_screen(const Game& a, const Game& b, const char* what) {
    for (int p = 0; p < 4; ++p)
        ASSERT_EQ(a.machine.ega.plane(p), b.machine.ega.plane(p)) << what << ": plane " << p;
}

struct Writer {
    const char* what;
    std::function<void(Game&)> write;
    int row, column;  // a pointer cell that the writer covers
};

const Writer writers[] = {
    {"copy_picture_area", copy_picture_area, 5, 5},
    {"copy_full_screen", copy_full_screen, 22, 30},
    {"draw_picture_at", [](Game& g) { draw_picture_at(g, 8, 16, 80, 64); }, 3, 4},
    {"put_glyph",
     [](Game& g) {
         set_cursor(g, 6, 7);
         set_colour(g, 11);
         put_glyph(g, '&' - 32);
     },
     6, 7},
    {"print_plain",
     [](Game& g) {
         set_cursor(g, 9, 1);
         print_plain(g, "#@W");
     },
     9, 2},
    {"clear_text_area", clear_text_area, 19, 12},
};

void prepare(Game& g, machine::Machine& machine) {
    set_graphics_mode(g);
    testing::scribble_screen(machine.ega);
    testing::fill_random(g.screen.scene_buffer, 1);
    testing::fill_random(g.screen.decode_buffer, 2);
}

// Two games over the same scribbled screen and buffers; the first shows the pointer at (row, column).
struct PointerPair {
    PointerPair(int row, int column) {
        prepare(a, with_pointer.machine);
        prepare(b, without_pointer.machine);
        a.pointer.row = std::uint16_t(row);
        a.pointer.column = std::uint16_t(column);
        pointer_show(a);
    }
    testing::TestRig with_pointer, without_pointer;
    Game& a = *with_pointer.game;
    Game& b = *without_pointer.game;
};

TEST(ScreenWriters, EraseTheVisiblePointerAndPutItBackOverWhatTheyWrote) {
    for (const Writer& w : writers) {
        PointerPair pair(w.row, w.column);
        Game& a = pair.a;
        Game& b = pair.b;

        w.write(a);
        w.write(b);
        EXPECT_EQ(a.pointer.visible, 1) << w.what;
        expect_ring_over(a, b, w.row, w.column, w.what);
        // The background saved under the ring is the new content: it comes back when the ring moves on.
        pointer_move(a, 0x0201);
        expect_ring_over(a, b, w.row + 1, w.column, w.what);
        pointer_hide(a);
        expect_same_screen(a, b, w.what);
    }
}

TEST(ScreenWriters, LeaveNoTraceOfAHiddenPointer) {
    for (const Writer& w : writers) {
        PointerPair pair(w.row, w.column);
        Game& a = pair.a;
        Game& b = pair.b;
        pointer_hide(a);

        w.write(a);
        w.write(b);
        EXPECT_EQ(a.pointer.visible, 0) << w.what;
        expect_same_screen(a, b, w.what);
    }
}

TEST(ScreenWriters, PrintingAMessageHidesThePointerOnceOutsideTheChapterTitles) {
    // A byte changed under the ring behind the pointer's back is wiped when the printer hides the
    // pointer (the saved background goes back) and stays when it leaves the pointer alone.
    for (const std::uint16_t chapter : std::initializer_list<std::uint16_t>{3, 5}) {
        PointerPair pair(2, 2);
        Game& a = pair.a;
        a.messages.buffer[0] = message_terminator;
        scan_message_table(a.messages, 1);
        a.story.chapter = chapter;
        machine::Ega& ega = pair.with_pointer.machine.ega;
        ega.out(machine::port_sequencer_index, machine::sequencer_map_mask);
        ega.out(machine::port_sequencer_data, 0x0F);
        ega.write(cell_offset(2, 2, 3, 1), 0x5A);  // see-through pixels of ring row 3

        print_message(a, 1);
        EXPECT_EQ(a.pointer.visible, 1);
        const std::uint8_t expected =
            chapter == 5 ? 0x5A
                         : std::uint8_t((testing::scribble_byte(0, cell_offset(2, 2, 3, 1)) & ring_mask[7]));
        EXPECT_EQ(a.machine.ega.plane(0)[cell_offset(2, 2, 3, 1)], expected) << "chapter " << chapter;
        if (chapter != 5) expect_ring_over(a, pair.b, 2, 2, "empty message");
    }
}

TEST(Copies, ReplaceTheirRowsFromTheSceneBufferAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(Game&)> copy;
        int rows;
        std::size_t block;
    };
    for (const Case& c : {Case{"picture area", copy_picture_area, 144, 11'520},
                          Case{"full screen", copy_full_screen, 200, 16'000}}) {
        testing::TestRig rig;
        Game& g = *rig.game;
        prepare(g, rig.machine);
        c.copy(g);
        for (int p = 0; p < 4; ++p)
            for (std::size_t offset = 0; offset < 16'000; ++offset) {
                const bool copied = offset < std::size_t(c.rows) * 80;
                ASSERT_EQ(rig.machine.ega.plane(p)[offset],
                          copied ? g.screen.scene_buffer[std::size_t(3 - p) * c.block + offset]
                                 : testing::scribble_byte(p, offset))
                    << c.what << " plane " << p << " offset " << offset;
            }
    }
}

TEST(GraphicsMode, ClearsTheScreenAndForgetsThePointer) {
    testing::TestRig rig;
    Game& g = *rig.game;
    testing::scribble_screen(rig.machine.ega);
    g.pointer.visible = 1;
    set_graphics_mode(g);
    EXPECT_EQ(g.pointer.visible, 0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(rig.machine.ega.plane(p), machine::Ega::Plane{}) << p;
    for (int r = 0; r < 200; ++r) ASSERT_EQ(g.screen.row_offsets[std::size_t(r)], 80 * r);
}

TEST(TextMode, ComesBackWithItsCursorAndLeavesThePlanesAsTheyWere) {
    testing::TestRig rig;
    Game& g = *rig.game;
    // Both mode sets clear the equipment byte's display bits 4 and 5 and keep the others.
    rig.machine.bios_equipment_byte = 0xFF;
    set_graphics_mode(g);
    EXPECT_EQ(rig.machine.bios_equipment_byte, 0xCF);
    testing::scribble_screen(rig.machine.ega);
    rig.machine.ega.set_cursor_shape(0, 13);
    rig.machine.bios_equipment_byte = 0x7A;
    g.pointer.visible = 1;

    set_text_mode(g);

    EXPECT_EQ(rig.machine.ega.mode(), machine::VideoMode::text_80x25);
    EXPECT_EQ(rig.machine.bios_equipment_byte, 0x4A);
    EXPECT_EQ(rig.machine.ega.cursor_start_line(), 6);
    EXPECT_EQ(rig.machine.ega.cursor_end_line(), 7);
    EXPECT_EQ(g.pointer.visible, 0);
    // Nothing is erased: the last graphics picture stays in the planes.
    for (int p = 0; p < 4; ++p)
        for (std::size_t offset = 0; offset < 16'000; offset += 997)
            ASSERT_EQ(rig.machine.ega.plane(p)[offset], testing::scribble_byte(p, offset)) << p;
}

}  // namespace
}  // namespace morvantis
