/*
 * Turns decoded picture cells into bytes for the four screen planes, each source pixel becoming
 * two screen pixels side by side in the colours of its dither table entry. make_dither_lookups
 * must first turn a table into look-ups; convert_cell_rows then splits the area among the AVX2,
 * SSSE3 and scalar converters, which differ in group size but give the same bytes. Source strips
 * run down the picture, so neighbouring columns lie strip_bytes apart.
 */
#include "game/display/dithered_rows.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
// The vector functions carry their own target attributes, so the rest of the program need not be
// built for those instruction sets.
#define MORVANTIS_X86_PATHS 1
#include <immintrin.h>
#endif

namespace morvantis {

namespace {

// Eight source pixels of four bits, which become sixteen screen pixels: two bytes in each plane,
// hence the 2 * j offsets below.
constexpr std::size_t cell_row_bytes = 4;

// The two plane bits (left screen pixel in bit 1) that source colour s gives plane p on a row of
// parity `parity`: even rows show the table's first colour on the left, odd rows its second.
int pixel_pair_bits(const DitherTable& table, int parity, std::size_t s, int p) {
    // The table keeps each colour in the high four bits. For an entry of 0x30 and 0x70, plane 2
    // gets 0 then 1 on an even row, so the result is 1; on an odd row they swap and it is 2.
    const int first = table[s][0] >> 4;
    const int second = table[s][1] >> 4;
    const int left = parity == 0 ? first : second;
    const int right = parity == 0 ? second : first;
    return ((left >> p) & 1) << 1 | ((right >> p) & 1);
}

// Each plane has a 16-bit lane of `lanes`, plane 0 lowest, and the lane's low byte holds the left
// eight screen pixels. That byte must come first in memory on either byte order.
void store_plane_bytes(std::uint8_t* destination, std::uint64_t lanes, int plane) {
    const auto bytes = std::uint16_t(lanes >> (16 * plane));
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(destination, &bytes, 2);
    } else {
        destination[0] = std::uint8_t(bytes & 0xFF);
        destination[1] = std::uint8_t(bytes >> 8);
    }
}

// The reference: one look-up per byte of a cell row.
void convert_scalar(const DitherLookups& lookups, const std::uint8_t* cells, std::size_t strip_bytes,
                    int columns, int rows, int first_parity, const PlaneRows& out) {
    for (int r = 0; r < rows; ++r) {
        // Neighbouring screen rows use opposite parities, which staggers the two colours into a
        // checkerboard.
        const auto& lookup = lookups.by_byte[std::size_t((first_parity + r) & 1)];
        const std::uint8_t* cell = cells + std::size_t(r) * cell_row_bytes;
        const std::size_t row_offset = std::size_t(r) * out.row_stride;
        for (int j = 0; j < columns; ++j, cell += strip_bytes) {
            const std::uint64_t lanes =
                lookup[0][cell[0]] | lookup[1][cell[1]] | lookup[2][cell[2]] | lookup[3][cell[3]];
            for (int p = 0; p < 4; ++p)
                store_plane_bytes(out.planes[std::size_t(p)] + row_offset + std::size_t(2 * j), lanes, p);
        }
    }
}

#ifdef MORVANTIS_X86_PATHS

// The vector paths take four rows of four (SSSE3) or eight (AVX2) strips at once, transpose them so
// that each register holds one screen row's cell rows side by side, and then per plane: two 16-entry
// look-ups (pshufb) give each byte's four plane bits, and pmaddubsw joins each pair of bytes (16 x the
// first plus the second) into the plane byte of their eight screen pixels. Rows left over at the
// bottom and strips left over at the right go to the narrower path.

struct NibbleTables128 {
    // Indexed by row parity, then plane. `high` serves the left pixel of a byte, its pair already
    // moved to bits 2 and 3; `low` serves the right pixel in bits 0 and 1, so the two results can
    // simply be ORed.
    __m128i high[2][4];
    __m128i low[2][4];
};

__attribute__((target("ssse3"))) NibbleTables128 nibble_tables_128(const DitherLookups& lookups) {
    NibbleTables128 t;
    for (int q = 0; q < 2; ++q)
        for (int p = 0; p < 4; ++p) {
            t.high[q][p] =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(lookups.by_nibble[q][p][0].data()));
            t.low[q][p] =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(lookups.by_nibble[q][p][1].data()));
        }
    return t;
}

// One screen row of four cell columns: planes p and p + 1, packed as 8 bytes each.
__attribute__((target("ssse3"))) inline __m128i plane_pair_128(const NibbleTables128& t, int q, int p,
                                                               __m128i high, __m128i low) {
    // The 16 sits in the lower byte, so the left four pixels land in the high half: 10 and 5 give
    // 16 x 10 + 5 = 165, or 0xA5.
    const __m128i join = _mm_set1_epi16(0x0110);  // bytes 16, 1
    const __m128i a = _mm_or_si128(_mm_shuffle_epi8(t.high[q][p], high), _mm_shuffle_epi8(t.low[q][p], low));
    const __m128i b =
        _mm_or_si128(_mm_shuffle_epi8(t.high[q][p + 1], high), _mm_shuffle_epi8(t.low[q][p + 1], low));
    // The sums reach 255 at most, so packing to unsigned bytes does not saturate. Plane p takes
    // the lower eight bytes, p + 1 the upper.
    return _mm_packus_epi16(_mm_maddubs_epi16(a, join), _mm_maddubs_epi16(b, join));
}

__attribute__((target("ssse3"))) inline void store_row_128(const NibbleTables128& t, int q, __m128i row,
                                                           const PlaneRows& out, std::size_t offset) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_and_si128(row, nibble);
    // SSE has no byte-wise shift, and the 16-bit one drags in bits of the neighbouring byte; the
    // mask removes them and keeps each index below 16.
    const __m128i high = _mm_and_si128(_mm_srli_epi16(row, 4), nibble);
    for (int p = 0; p < 4; p += 2) {
        const __m128i pair = plane_pair_128(t, q, p, high, low);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out.planes[std::size_t(p)] + offset), pair);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out.planes[std::size_t(p + 1)] + offset),
                         _mm_unpackhi_epi64(pair, pair));
    }
}

// Columns [0, columns) in groups of four; returns how many it converted.
__attribute__((target("ssse3"))) int convert_ssse3_columns(const DitherLookups& lookups,
                                                           const std::uint8_t* cells, std::size_t strip_bytes,
                                                           int columns, int rows, int first_parity,
                                                           const PlaneRows& out) {
    const NibbleTables128 t = nibble_tables_128(lookups);
    const int whole_columns = columns & ~3;
    // Each load takes 16 bytes, four rows of one strip, so stopping at the last whole group keeps
    // it inside the rows asked for.
    for (int r = 0; r + 4 <= rows; r += 4) {
        const int q = (first_parity + r) & 1;
        for (int j = 0; j < whole_columns; j += 4) {
            const std::uint8_t* cell = cells + std::size_t(j) * strip_bytes + std::size_t(r) * cell_row_bytes;
            const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell));
            const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + strip_bytes));
            const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + 2 * strip_bytes));
            const __m128i c3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + 3 * strip_bytes));
            // t0 gets row 0 of strips 0 and 1, then row 1 of both; t1 gets rows 2 and 3 likewise,
            // and t2 and t3 do the same for strips 2 and 3. Joining matching 64-bit halves then
            // puts one row of all four strips in order.
            const __m128i t0 = _mm_unpacklo_epi32(c0, c1);
            const __m128i t1 = _mm_unpackhi_epi32(c0, c1);
            const __m128i t2 = _mm_unpacklo_epi32(c2, c3);
            const __m128i t3 = _mm_unpackhi_epi32(c2, c3);
            const std::size_t offset = std::size_t(r) * out.row_stride + std::size_t(2 * j);
            store_row_128(t, q, _mm_unpacklo_epi64(t0, t2), out, offset);
            store_row_128(t, q ^ 1, _mm_unpackhi_epi64(t0, t2), out, offset + out.row_stride);
            store_row_128(t, q, _mm_unpacklo_epi64(t1, t3), out, offset + 2 * out.row_stride);
            store_row_128(t, q ^ 1, _mm_unpackhi_epi64(t1, t3), out, offset + 3 * out.row_stride);
        }
    }
    // The count covers columns only: rows past the last multiple of four are still to be done, and
    // convert_cell_rows fills them in.
    return whole_columns;
}

struct NibbleTables256 {
    __m256i high[2][4];
    __m256i low[2][4];
};

__attribute__((target("avx2"))) NibbleTables256 nibble_tables_256(const DitherLookups& lookups) {
    NibbleTables256 t;
    for (int q = 0; q < 2; ++q)
        for (int p = 0; p < 4; ++p) {
            // The 256-bit shuffle looks up within each 128-bit lane separately, so both lanes need
            // a full copy of the sixteen entries.
            t.high[q][p] = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(lookups.by_nibble[q][p][0].data())));
            t.low[q][p] = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(lookups.by_nibble[q][p][1].data())));
        }
    return t;
}

// One screen row of eight cell columns (four in each 128-bit lane): planes p and p + 1, 16 bytes each.
__attribute__((target("avx2"))) inline __m256i plane_pair_256(const NibbleTables256& t, int q, int p,
                                                              __m256i high, __m256i low) {
    const __m256i join = _mm256_set1_epi16(0x0110);
    const __m256i a =
        _mm256_or_si256(_mm256_shuffle_epi8(t.high[q][p], high), _mm256_shuffle_epi8(t.low[q][p], low));
    const __m256i b = _mm256_or_si256(_mm256_shuffle_epi8(t.high[q][p + 1], high),
                                      _mm256_shuffle_epi8(t.low[q][p + 1], low));
    // Packing also works per lane and leaves the quarters as p, p + 1, p, p + 1; 0xD8 picks
    // quarters 0, 2, 1, 3 to bring each plane together.
    const __m256i packed = _mm256_packus_epi16(_mm256_maddubs_epi16(a, join), _mm256_maddubs_epi16(b, join));
    return _mm256_permute4x64_epi64(packed, 0xD8);  // p: columns 0-3, 4-7; then p + 1 likewise
}

__attribute__((target("avx2"))) inline void store_row_256(const NibbleTables256& t, int q, __m256i row,
                                                          const PlaneRows& out, std::size_t offset) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_and_si256(row, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(row, 4), nibble);
    for (int p = 0; p < 4; p += 2) {
        const __m256i pair = plane_pair_256(t, q, p, high, low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.planes[std::size_t(p)] + offset),
                         _mm256_castsi256_si128(pair));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.planes[std::size_t(p + 1)] + offset),
                         _mm256_extracti128_si256(pair, 1));
    }
}

__attribute__((target("avx2"))) inline __m256i two_strips(const std::uint8_t* left,
                                                          const std::uint8_t* right) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(right)), 1);
}

// Columns [0, columns) in groups of eight; returns how many it converted.
__attribute__((target("avx2"))) int convert_avx2_columns(const DitherLookups& lookups,
                                                         const std::uint8_t* cells, std::size_t strip_bytes,
                                                         int columns, int rows, int first_parity,
                                                         const PlaneRows& out) {
    const NibbleTables256 t = nibble_tables_256(lookups);
    const int whole_columns = columns & ~7;
    for (int r = 0; r + 4 <= rows; r += 4) {
        const int q = (first_parity + r) & 1;
        for (int j = 0; j < whole_columns; j += 8) {
            const std::uint8_t* cell = cells + std::size_t(j) * strip_bytes + std::size_t(r) * cell_row_bytes;
            // Strips four apart share a register because the unpacks stay within a lane: the lower
            // lane ends up with columns 0 to 3 and the upper with 4 to 7, already in screen order.
            const __m256i c0 = two_strips(cell, cell + 4 * strip_bytes);
            const __m256i c1 = two_strips(cell + strip_bytes, cell + 5 * strip_bytes);
            const __m256i c2 = two_strips(cell + 2 * strip_bytes, cell + 6 * strip_bytes);
            const __m256i c3 = two_strips(cell + 3 * strip_bytes, cell + 7 * strip_bytes);
            const __m256i t0 = _mm256_unpacklo_epi32(c0, c1);
            const __m256i t1 = _mm256_unpackhi_epi32(c0, c1);
            const __m256i t2 = _mm256_unpacklo_epi32(c2, c3);
            const __m256i t3 = _mm256_unpackhi_epi32(c2, c3);
            const std::size_t offset = std::size_t(r) * out.row_stride + std::size_t(2 * j);
            store_row_256(t, q, _mm256_unpacklo_epi64(t0, t2), out, offset);
            store_row_256(t, q ^ 1, _mm256_unpackhi_epi64(t0, t2), out, offset + out.row_stride);
            store_row_256(t, q, _mm256_unpacklo_epi64(t1, t3), out, offset + 2 * out.row_stride);
            store_row_256(t, q ^ 1, _mm256_unpackhi_epi64(t1, t3), out, offset + 3 * out.row_stride);
        }
    }
    return whole_columns;
}

#endif

// `by` counts bytes in the planes, two per column or row_stride per row; the stride itself stays
// the same.
PlaneRows shifted(const PlaneRows& out, std::size_t by) {
    PlaneRows moved = out;
    for (auto& plane : moved.planes) plane += by;
    return moved;
}

}  // namespace

void make_dither_lookups(DitherLookups& lookups, const DitherTable& table) {
    // Byte 0 of a cell row holds the leftmost pixels, so it takes the high half of the lane's low
    // byte, the one store_plane_bytes writes first.
    static constexpr int position_shift[4] = {4, 0, 12, 8};  // bits 4-7, 0-3, 12-15, 8-11 of each lane
    for (int parity = 0; parity < 2; ++parity) {
        std::array<std::uint64_t, 16> by_colour{};
        for (std::size_t s = 0; s < 16; ++s) {
            std::uint64_t lanes = 0;
            for (int p = 0; p < 4; ++p) {
                const int bits = pixel_pair_bits(table, parity, s, p);
                lanes |= std::uint64_t(bits) << (16 * p);
                lookups.by_nibble[std::size_t(parity)][std::size_t(p)][0][s] = std::uint8_t(bits << 2);
                lookups.by_nibble[std::size_t(parity)][std::size_t(p)][1][s] = std::uint8_t(bits);
            }
            by_colour[s] = lanes;
        }
        auto& by_byte = lookups.by_byte[std::size_t(parity)];
        for (std::size_t v = 0; v < 256; ++v) {
            // The left pixel's pair moves up two bits in all four lanes at once. A lane then holds
            // at most 15, so a shift of up to 12 cannot spill into the next plane.
            const std::uint64_t lanes = by_colour[v >> 4] << 2 | by_colour[v & 15];
            for (std::size_t k = 0; k < 4; ++k) by_byte[k][v] = lanes << position_shift[k];
        }
    }
    // Kept so that lookups_in_force can compare it with the current table and rebuild after a
    // change.
    lookups.made_from = table;
    lookups.made = true;
}

// Answers for the processor the program is running on, not the one it was built for.
bool draw_path_supported(DrawPath path) {
    switch (path) {
        case DrawPath::scalar:
            return true;
#ifdef MORVANTIS_X86_PATHS
        case DrawPath::ssse3:
            return __builtin_cpu_supports("ssse3") != 0;
        case DrawPath::avx2:
            return __builtin_cpu_supports("avx2") != 0;
#else
        case DrawPath::ssse3:
        case DrawPath::avx2:
            return false;
#endif
    }
    return false;
}

DrawPath best_draw_path() {
    if (draw_path_supported(DrawPath::avx2)) return DrawPath::avx2;
    if (draw_path_supported(DrawPath::ssse3)) return DrawPath::ssse3;
    return DrawPath::scalar;
}

// The match is exact and says nothing about support: "avx2" is found even where it cannot run, so
// callers must check.
std::optional<DrawPath> draw_path_named(std::string_view name) {
    for (DrawPath path : {DrawPath::scalar, DrawPath::ssse3, DrawPath::avx2})
        if (name == draw_path_name(path)) return path;
    return std::nullopt;
}

std::string_view draw_path_name(DrawPath path) {
    switch (path) {
        case DrawPath::scalar:
            return "scalar";
        case DrawPath::ssse3:
            return "ssse3";
        case DrawPath::avx2:
            return "avx2";
    }
    return "scalar";
}

// An unset variable, an unknown name and an unsupported path all fall back to best_draw_path
// without a message.
DrawPath draw_path_from_environment() {
    const char* asked = std::getenv("MORVANTIS_DRAW_PATH");
    if (asked != nullptr)
        if (const auto path = draw_path_named(asked); path && draw_path_supported(*path)) return *path;
    return best_draw_path();
}

// `strip_bytes` may exceed rows x 4, as when draw_picture_at clips the bottom of a picture.
// `first_parity` belongs to the screen row that receives row 0.
void convert_cell_rows(const DitherLookups& lookups, DrawPath path, const std::uint8_t* cells,
                       std::size_t strip_bytes, int columns, int rows, int first_parity,
                       const PlaneRows& out) {
    if (rows <= 0 || columns <= 0) return;
    if (!draw_path_supported(path)) path = best_draw_path();
    int done_columns = 0;
#ifdef MORVANTIS_X86_PATHS
    if (path == DrawPath::avx2)
        done_columns = convert_avx2_columns(lookups, cells, strip_bytes, columns, rows, first_parity, out);
    // After AVX2 this takes four more columns if that many are left. For 13 columns and 10 rows,
    // AVX2 converts 8 columns and SSSE3 4, then the scalar code does the last column in full and
    // the last 2 rows of the other 12.
    if (path != DrawPath::scalar && columns - done_columns >= 4)
        done_columns += convert_ssse3_columns(lookups, cells + std::size_t(done_columns) * strip_bytes,
                                              strip_bytes, columns - done_columns, rows, first_parity,
                                              shifted(out, std::size_t(2 * done_columns)));
#endif
    const int vector_rows = path == DrawPath::scalar ? 0 : rows & ~3;
    // The strips no vector group took, every row; then, under the vector groups, the last rows.
    convert_scalar(lookups, cells + std::size_t(done_columns) * strip_bytes, strip_bytes,
                   columns - done_columns, rows, first_parity, shifted(out, std::size_t(2 * done_columns)));
    // With fewer than four rows vector_rows is 0, and this call converts everything the vector
    // paths counted as done but did not write.
    if (done_columns > 0 && vector_rows < rows)
        convert_scalar(lookups, cells + std::size_t(vector_rows) * cell_row_bytes, strip_bytes, done_columns,
                       rows - vector_rows, (first_parity + vector_rows) & 1,
                       shifted(out, std::size_t(vector_rows) * out.row_stride));
}

}  // namespace morvantis
