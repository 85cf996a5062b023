#include "game/screen/pointer.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Whether the cell's rows lie inside the planes on a machine that keeps a word's bytes lowest first: then
// its bytes move in the planes' memory directly, a cell's 8 rows of a plane as two words, and the
// registers are set once at the end as the plane-by-plane writes leave them (plane 0 last).
bool cell_in_words(std::size_t at) {
    return std::endian::native == std::endian::little &&
           at + (cell_rows - 1) * screen_stride + cell_width <= machine::Ega::plane_bytes;
}

std::uint16_t load_run(const std::uint8_t* at) {
    std::uint16_t run;
    std::memcpy(&run, at, 2);
    return run;
}
void store_run(std::uint8_t* at, std::uint16_t run) {
    std::memcpy(at, &run, 2);
}

// A plane's 16 bytes of the cell, its 8 rows in order, held in one register where the processor has
// SSE2 (a row goes in or out with one instruction) and in two words elsewhere.
#if defined(__SSE2__)
using CellBytes = __m128i;

template <std::size_t... r>
[[gnu::always_inline]] inline CellBytes gather(const std::uint8_t* plane, std::index_sequence<r...>) {
    CellBytes v = _mm_setzero_si128();
    ((v = _mm_insert_epi16(v, load_run(plane + r * screen_stride), int(r))), ...);
    return v;
}
template <std::size_t... r>
[[gnu::always_inline]] inline void scatter(std::uint8_t* plane, CellBytes v, std::index_sequence<r...>) {
    (store_run(plane + r * screen_stride, std::uint16_t(_mm_extract_epi16(v, int(r)))), ...);
}
CellBytes load_cell(const std::uint8_t* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}
void store_cell(std::uint8_t* to, CellBytes v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
}
CellBytes over(CellBytes under, CellBytes mask, CellBytes shape) {
    return _mm_or_si128(_mm_and_si128(under, mask), shape);
}
#else
struct CellBytes {
    std::uint64_t words[2];
};

template <std::size_t... r>
CellBytes gather(const std::uint8_t* plane, std::index_sequence<r...>) {
    CellBytes v{{0, 0}};
    ((v.words[r / 4] |= std::uint64_t(load_run(plane + r * screen_stride)) << (16 * (r % 4))), ...);
    return v;
}
template <std::size_t... r>
void scatter(std::uint8_t* plane, CellBytes v, std::index_sequence<r...>) {
    (store_run(plane + r * screen_stride, std::uint16_t(v.words[r / 4] >> (16 * (r % 4)))), ...);
}
CellBytes load_cell(const std::uint8_t* from) {
    CellBytes v;
    std::memcpy(v.words, from, cell_bytes);
    return v;
}
void store_cell(std::uint8_t* to, CellBytes v) {
    std::memcpy(to, v.words, cell_bytes);
}
CellBytes over(CellBytes under, CellBytes mask, CellBytes shape) {
    for (int i = 0; i < 2; ++i) under.words[i] = (under.words[i] & mask.words[i]) | shape.words[i];
    return under;
}
#endif
constexpr auto rows = std::make_index_sequence<cell_rows>();

void place_in_words(Game& g, std::size_t at) {
    machine::Ega& ega = g.machine.ega;
    const CellBytes mask = load_cell(pointer_mask.data());
    const CellBytes shape = load_cell(pointer_shape.data()), none = load_cell(no_shape.data());
    for (int p = 3; p >= 0; --p) {
        std::uint8_t* plane = ega.plane_memory(p) + at;
        const CellBytes under = gather(plane, rows);
        // Both copies from the register, not the blend copy from the restore copy: a load spanning the
        // restore copy's just made stores would wait for them.
        store_cell(g.pointer.restore_copy.data() + std::size_t(p) * cell_bytes, under);
        store_cell(g.pointer.blend_copy.data() + std::size_t(p) * cell_bytes, under);
        scatter(plane, over(under, mask, p != 0 ? shape : none), rows);
    }
    select_read_plane(ega, 0);
    select_write_plane(ega, 0);
}

void erase_in_words(Game& g, std::size_t at) {
    machine::Ega& ega = g.machine.ega;
    for (int p = 3; p >= 0; --p)
        scatter(ega.plane_memory(p) + at,
                load_cell(g.pointer.restore_copy.data() + std::size_t(p) * cell_bytes), rows);
    select_write_plane(ega, 0);
}

#if defined(__SSE2__)
void store_run4(std::uint8_t* at, int run) {
    std::memcpy(at, &run, 4);
}
// Runs of 4 bytes, rows 0-3 in `low`'s lanes and 4-7 in `high`'s.
template <std::size_t... r>
[[gnu::always_inline]] inline void scatter4(std::uint8_t* plane, CellBytes low, CellBytes high,
                                            std::index_sequence<r...>) {
    (store_run4(plane + r * screen_stride,
                _mm_cvtsi128_si32(_mm_srli_si128(r < 4 ? low : high, int(4 * (r % 4))))),
     ...);
}

// A step to the cell beside, both inside the planes: the erase and the place at once, each row of the
// two cells written as one run of 4 bytes (the left cell's 2 bytes first), what the erase's writes and
// then the place's leave.
void step_across_in_words(Game& g, std::size_t from, std::size_t to) {
    machine::Ega& ega = g.machine.ega;
    const CellBytes mask = load_cell(pointer_mask.data());
    const CellBytes shape = load_cell(pointer_shape.data()), none = load_cell(no_shape.data());
    for (int p = 3; p >= 0; --p) {
        std::uint8_t* plane = ega.plane_memory(p);
        const CellBytes restored = load_cell(g.pointer.restore_copy.data() + std::size_t(p) * cell_bytes);
        const CellBytes under = gather(plane + to, rows);
        store_cell(g.pointer.restore_copy.data() + std::size_t(p) * cell_bytes, under);
        store_cell(g.pointer.blend_copy.data() + std::size_t(p) * cell_bytes, under);
        const CellBytes drawn = over(under, mask, p != 0 ? shape : none);
        const CellBytes left = to > from ? restored : drawn, right = to > from ? drawn : restored;
        scatter4(plane + std::min(from, to), _mm_unpacklo_epi16(left, right), _mm_unpackhi_epi16(left, right),
                 rows);
    }
    // As the erase's map-mask writes and then the place's register writes leave them.
    select_read_plane(ega, 0);
    select_write_plane(ega, 0);
}
#endif

void step(Game& g, std::uint16_t& coordinate, int delta) {
#if defined(__SSE2__)
    if (&coordinate == &g.pointer.column) {
        const std::size_t from = cell_offset(g);
        const std::size_t to = std::size_t(std::ptrdiff_t(from) + 2 * delta);
        if (cell_in_words(from) && cell_in_words(to)) {
            coordinate = std::uint16_t(coordinate + delta);
            return step_across_in_words(g, from, to);
        }
    }
#endif
    pointer_erase(g);
    coordinate = std::uint16_t(coordinate + delta);
    pointer_place(g);
}

}  // namespace

// Each plane's 16 bytes move as 8 rows of 2, as REP MOVSB would move them a row at a time.
void pointer_place(Game& g) {
    machine::Ega& ega = g.machine.ega;
    const std::size_t at = cell_offset(g);
    if (cell_in_words(at)) return place_in_words(g, at);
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
    if (cell_in_words(at)) return erase_in_words(g, at);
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

// Direction 0x0002 from (1, 10) asks for up and right, and gives (1, 11) because row 1 is the top.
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
