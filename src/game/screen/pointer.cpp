#include "game/screen/pointer.h"

#include <array>
#include <cstring>

#include "game/record/game.h"
#include "game/screen/registers.h"

namespace morvantis {

namespace {

// The ring, 16 x 8 pixels. A mask bit 1 lets the screen show through; an opaque pixel takes colour 14
// where the shape bit is 1 (planes 1-3), colour 0 where it is 0.
constexpr std::array<std::uint8_t, 16> pointer_shape = {0x00, 0x00, 0x03, 0xC0, 0x03, 0xC0, 0x38, 0x1C,
                                                        0x38, 0x1C, 0x03, 0xC0, 0x03, 0xC0, 0x00, 0x00};
constexpr std::array<std::uint8_t, 16> pointer_mask = {0xF0, 0x0F, 0xE0, 0x07, 0x80, 0x01, 0x07, 0xE0,
                                                       0x07, 0xE0, 0x80, 0x01, 0xF0, 0x0F, 0xF8, 0x1F};

constexpr std::array<std::uint8_t, 16> no_shape{};  // plane 0 takes no shape bits

constexpr std::uint16_t direction_up_or_left = 0;
constexpr std::uint16_t direction_down_or_right = 2;
constexpr std::uint16_t first_row = pointer_first_row, last_row = pointer_last_row;
constexpr std::uint16_t first_column = pointer_first_column, last_column = pointer_last_column;

constexpr std::size_t cell_bytes = 16;  // 8 rows of 2 bytes in one plane
constexpr std::size_t cell_width = 2, cell_rows = 8, screen_stride = 80;

// The video offset of the first byte of the pointer's cell; its rows lie 80 bytes apart.
std::size_t cell_offset(const Game& g) {
    return std::size_t(8u * g.pointer.row) * screen_stride + 2u * g.pointer.column;
}

void select_read_plane(machine::Ega& ega, int p) {
    write_register_pair(ega, machine::port_graphics_index,
                        std::uint16_t((p << 8) | machine::graphics_read_map_select));
}

void select_write_plane(machine::Ega& ega, int p) {
    write_register_pair(ega, machine::port_sequencer_index,
                        std::uint16_t(((1 << p) << 8) | machine::sequencer_map_mask));
}

// Plane p of the ring over `under`, the four planes' bytes under the cell, 8 bytes at a time: each
// operand is taken from memory the same way, so the order of the bytes in a word does not matter.
[[gnu::always_inline]] inline void draw_ring(machine::Ega& ega, std::size_t at,
                                             const std::array<std::uint8_t, 64>& under, int p,
                                             const std::array<std::uint8_t, 16>& ink) {
    select_write_plane(ega, p);
    std::array<std::uint8_t, cell_bytes> drawn;
    for (std::size_t i = 0; i < cell_bytes; i += 8) {
        std::uint64_t bytes, mask, shape;
        std::memcpy(&bytes, under.data() + std::size_t(p) * cell_bytes + i, 8);
        std::memcpy(&mask, pointer_mask.data() + i, 8);
        std::memcpy(&shape, ink.data() + i, 8);
        bytes = (bytes & mask) | shape;
        std::memcpy(drawn.data() + i, &bytes, 8);
    }
    ega.write_rows(at, drawn.data(), cell_width, cell_rows, screen_stride);
}

// Plane p of the restore copy back under the cell. Inline, so that each plane's call has its own
// plane and map mask fixed.
[[gnu::always_inline]] inline void erase_plane(machine::Ega& ega, std::size_t at,
                                               const std::array<std::uint8_t, 64>& restore, int p) {
    select_write_plane(ega, p);
    ega.write_rows(at, restore.data() + std::size_t(p) * cell_bytes, cell_width, cell_rows, screen_stride);
}

void step(Game& g, std::uint16_t& coordinate, int delta) {
    pointer_erase(g);
    coordinate = std::uint16_t(coordinate + delta);
    pointer_place(g);
}

}  // namespace

// Each plane's 16 bytes move as 8 rows of 2, as REP MOVSB would move them a row at a time.
void pointer_place(Game& g) {
    machine::Ega& ega = g.machine.ega;
    const std::size_t at = cell_offset(g);
    for (int p = 3; p >= 0; --p) {
        select_read_plane(ega, p);
        ega.read_rows(at, g.pointer.restore_copy.data() + std::size_t(p) * cell_bytes, cell_width, cell_rows,
                      screen_stride);
    }
    // The ring over the bytes just saved, which the blend copy is given last: a copy made at once would
    // wait for the saving's stores.
    draw_ring(ega, at, g.pointer.restore_copy, 3, pointer_shape);
    draw_ring(ega, at, g.pointer.restore_copy, 2, pointer_shape);
    draw_ring(ega, at, g.pointer.restore_copy, 1, pointer_shape);
    draw_ring(ega, at, g.pointer.restore_copy, 0, no_shape);
    g.pointer.blend_copy = g.pointer.restore_copy;
}

void pointer_erase(Game& g) {
    machine::Ega& ega = g.machine.ega;
    const std::size_t at = cell_offset(g);
    erase_plane(ega, at, g.pointer.restore_copy, 3);
    erase_plane(ega, at, g.pointer.restore_copy, 2);
    erase_plane(ega, at, g.pointer.restore_copy, 1);
    erase_plane(ega, at, g.pointer.restore_copy, 0);
}

void pointer_show(Game& g) {
    g.pointer.visible = 1;
    pointer_place(g);
}

void pointer_hide(Game& g) {
    pointer_erase(g);
    g.pointer.visible = 0;
}

void pointer_init(Game& g) {
    g.pointer.visible = 1;
    g.pointer.row = first_row;
    g.pointer.column = first_column;
    pointer_place(g);
}

PointerCell pointer_cell_after(PointerCell from, std::uint16_t direction) {
    const std::uint16_t vertical = direction >> 8;
    const std::uint16_t horizontal = direction & 0xFF;
    if (vertical == direction_up_or_left && from.row != first_row)
        --from.row;
    else if (vertical == direction_down_or_right && from.row != last_row)
        ++from.row;
    if (horizontal == direction_up_or_left && from.column != first_column)
        --from.column;
    else if (horizontal == direction_down_or_right && from.column != last_column)
        ++from.column;
    return from;
}

void pointer_move(Game& g, std::uint16_t direction) {
    // The row moves first, then the column: each step redraws the ring.
    const PointerCell to = pointer_cell_after({g.pointer.row, g.pointer.column}, direction);
    if (to.row != g.pointer.row) step(g, g.pointer.row, to.row > g.pointer.row ? +1 : -1);
    if (to.column != g.pointer.column) step(g, g.pointer.column, to.column > g.pointer.column ? +1 : -1);
}

}  // namespace morvantis
