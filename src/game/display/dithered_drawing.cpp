#include "game/display/dithered_drawing.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "game/display/picture_decoder.h"
#include "game/files/data_files.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"

namespace morvantis {

namespace {

constexpr int screen_columns = 40;
constexpr std::size_t bytes_per_row = 80;
constexpr std::size_t cell_row_bytes = 4;
constexpr std::size_t palette_file_size = 64;

struct BuiltinPair {
    std::uint8_t first, second;
};
// clang-format off
constexpr std::array<std::array<BuiltinPair, 16>, 2> builtin_dither_colours = {{
    {{{3, 7}, {4, 4}, {2, 8}, {12, 15}, {2, 11}, {6, 4}, {3, 3}, {14, 14},
      {0, 0}, {1, 13}, {8, 14}, {12, 4}, {5, 8}, {8, 4}, {12, 15}, {15, 15}}},
    {{{8, 7}, {4, 4}, {2, 8}, {12, 15}, {2, 11}, {6, 4}, {11, 11}, {8, 14},
      {0, 0}, {3, 7}, {5, 8}, {12, 4}, {9, 14}, {4, 8}, {12, 15}, {15, 15}}},
}};
// clang-format on

// The table in force turned into look-ups, one set per row parity, by position (0-3) and value of a
// byte of a cell row. A byte holds two source pixels, that is four screen pixels, and its entry holds
// their bits of plane p in lane p (bits 16p to 16p + 15) of a 64-bit word, already at the place they
// take in the plane's two bytes as they are stored: bytes 0 and 1 of the cell row give the byte of
// screen pixels 0-7 (the lane's low half, leftmost pixel in bit 7), bytes 2 and 3 the byte of pixels
// 8-15 (the high half). A cell row is then four look-ups joined.
struct CellConverter {
    std::array<std::array<std::array<std::uint64_t, 256>, 4>, 2> by_byte{};

    explicit CellConverter(const DitherTable& table) {
        for (int parity = 0; parity < 2; ++parity) {
            std::array<std::uint64_t, 16> by_colour{};
            for (std::size_t s = 0; s < 16; ++s) {
                const int first = table[s][0] >> 4;
                const int second = table[s][1] >> 4;
                const int left = parity == 0 ? first : second;
                const int right = parity == 0 ? second : first;
                std::uint64_t lanes = 0;
                for (int p = 0; p < 4; ++p)
                    lanes |= std::uint64_t(((left >> p) & 1) << 1 | ((right >> p) & 1)) << (16 * p);
                by_colour[s] = lanes;
            }
            static constexpr int position_shift[4] = {4, 0, 12, 8};  // bits 4-7, 0-3, 12-15, 8-11
            auto& lookups = by_byte[std::size_t(parity)];
            for (std::size_t v = 0; v < 256; ++v) {
                const std::uint64_t lanes = by_colour[v >> 4] << 2 | by_colour[v & 15];
                for (std::size_t k = 0; k < 4; ++k) lookups[k][v] = lanes << position_shift[k];
            }
        }
    }

    using Lookups = std::array<std::array<std::uint64_t, 256>, 4>;
    static std::uint64_t convert(const std::uint8_t* cell, const Lookups& lookup) {
        return lookup[0][cell[0]] | lookup[1][cell[1]] | lookup[2][cell[2]] | lookup[3][cell[3]];
    }
};

inline void store_plane_bytes(std::uint8_t* destination, std::uint64_t lanes, int plane) {
    const auto bytes = std::uint16_t(lanes >> (16 * plane));
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(destination, &bytes, 2);
    } else {
        destination[0] = std::uint8_t(bytes & 0xFF);
        destination[1] = std::uint8_t(bytes >> 8);
    }
}

const DitherTable& table_in_force(const Game& g) {
    return g.dither.tables[g.dither.dither_choice == 0 ? 0 : 1];
}

void select_write_planes(Game& g, std::uint8_t mask) {
    write_register_pair(g, machine::port_sequencer_index,
                        std::uint16_t((mask << 8) | machine::sequencer_map_mask));
}

// A 40-column picture of `rows` rows, strips of rows x 4 bytes, into the SceneBuffer's blocks of
// `block_size` bytes, plane 3 first.
void render_to_scene(Game& g, int rows, std::size_t block_size) {
    const CellConverter converter(table_in_force(g));
    const std::size_t strip_bytes = std::size_t(rows) * cell_row_bytes;
    std::uint8_t* const scene = g.screen.scene_buffer.data();
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* source = g.screen.decode_buffer.data() + std::size_t(r) * cell_row_bytes;
        std::uint8_t* destination = scene + std::size_t(r) * bytes_per_row;
        const auto& lookup = converter.by_byte[std::size_t(r & 1)];
        for (int j = 0; j < screen_columns; ++j, source += strip_bytes, destination += 2) {
            const std::uint64_t lanes = CellConverter::convert(source, lookup);
            for (int p = 0; p < 4; ++p)
                store_plane_bytes(destination + std::size_t(3 - p) * block_size, lanes, p);
        }
    }
}

}  // namespace

std::array<DitherTable, 2> make_builtin_dither_tables() {
    std::array<DitherTable, 2> tables{};
    for (std::size_t t = 0; t < 2; ++t)
        for (std::size_t s = 0; s < 16; ++s) {
            tables[t][s][0] = std::uint8_t(builtin_dither_colours[t][s].first << 4);
            tables[t][s][1] = std::uint8_t(builtin_dither_colours[t][s].second << 4);
        }
    return tables;
}

std::array<std::uint16_t, 4> convert_cell(const std::uint8_t* cell, int parity, const DitherTable& table) {
    const CellConverter converter(table);
    const std::uint64_t lanes = CellConverter::convert(cell, converter.by_byte[std::size_t(parity & 1)]);
    std::array<std::uint16_t, 4> words{};
    for (int p = 0; p < 4; ++p) {
        const auto bytes = std::uint16_t(lanes >> (16 * p));
        words[std::size_t(p)] = std::uint16_t((bytes & 0xFF) << 8 | bytes >> 8);
    }
    return words;
}

void load_dither_tables(Game& g) {
    const int handle = open_data_file(g, "Palette.dat");
    std::array<std::uint8_t, palette_file_size> file{};
    const int read = g.machine.dos.read(handle, file.data(), std::uint16_t(file.size()));
    g.machine.dos.close(handle);
    // A short file replaces only the bytes it has; the rest keep the built-in colours.
    const std::size_t delivered = read > 0 ? std::min(std::size_t(read), file.size()) : 0;
    for (std::size_t i = 0; i < delivered; ++i) {
        const std::size_t table = i / 32, entry = (i % 32) / 2, colour = i % 2;
        g.dither.tables[table][entry][colour] = std::uint8_t(file[i] << 4);
    }
}

void select_dither_table(Game& g) {
    g.dither.dither_choice = std::uint16_t(dither_table_of_chapter(g.story.chapter));
}

void draw_picture_at(Game& g, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) {
    if (g.pointer.visible == 1) pointer_erase(g);

    // What crosses the screen's right or bottom edge is clipped, and no strip is read past the end of
    // the DecodeBuffer.
    const int first_column = x / 8;
    const std::size_t strip_bytes = std::size_t(height) * cell_row_bytes;
    const int rows = std::clamp(screen_rows - int(y), 0, int(height));
    int columns = std::clamp(screen_columns - first_column, 0, width / 8);
    if (rows > 0)
        while (columns > 0 && std::size_t(columns - 1) * strip_bytes + std::size_t(rows) * cell_row_bytes >
                                  g.screen.decode_buffer.size())
            --columns;

    if (rows > 0 && columns > 0) {
        // The rows are converted a band at a time into plane bytes, and each plane of a band is then
        // written with one map-mask change: in one block when the picture spans the screen's width.
        const CellConverter converter(table_in_force(g));
        const std::size_t row_bytes = std::size_t(columns) * 2;
        constexpr int band_rows = 32;
        constexpr std::size_t band_plane_bytes = band_rows * bytes_per_row;
        std::array<std::uint8_t, 4 * band_plane_bytes> band;
        for (int first = 0; first < rows; first += band_rows) {
            const int count = std::min(band_rows, rows - first);
            // Rows alternate between the two parities' look-ups.
            const auto& first_row_lookup = converter.by_byte[std::size_t((int(y) + first) & 1)];
            const auto& second_row_lookup = converter.by_byte[std::size_t((int(y) + first + 1) & 1)];
            for (int column = 0; column < columns; ++column) {
                const std::uint8_t* source = g.screen.decode_buffer.data() +
                                             std::size_t(column) * strip_bytes +
                                             std::size_t(first) * cell_row_bytes;
                std::uint8_t* destination = band.data() + std::size_t(2 * column);
                for (int b = 0; b < count; ++b, source += cell_row_bytes, destination += bytes_per_row) {
                    const std::uint64_t lanes =
                        CellConverter::convert(source, b % 2 == 0 ? first_row_lookup : second_row_lookup);
                    for (int p = 0; p < 4; ++p)
                        store_plane_bytes(destination + std::size_t(p) * band_plane_bytes, lanes, p);
                }
            }
            const std::size_t screen_offset =
                (std::size_t(y) + std::size_t(first)) * bytes_per_row + std::size_t(2 * first_column);
            for (int p = 3; p >= 0; --p) {
                select_write_planes(g, std::uint8_t(1u << p));
                const std::uint8_t* plane = band.data() + std::size_t(p) * band_plane_bytes;
                if (row_bytes == bytes_per_row) {
                    g.machine.ega.write_block(screen_offset, plane, std::size_t(count) * bytes_per_row);
                } else {
                    for (int b = 0; b < count; ++b)
                        g.machine.ega.write_block(screen_offset + std::size_t(b) * bytes_per_row,
                                                  plane + std::size_t(b) * bytes_per_row, row_bytes);
                }
            }
        }
    }

    if (g.pointer.visible == 1) pointer_place(g);
}

void render_frame_to_scene(Game& g) {
    render_to_scene(g, picture_area_rows, picture_area_plane_block);
}

void render_title_to_scene(Game& g) {
    render_to_scene(g, screen_rows, full_screen_plane_block);
}

void draw_bank_picture(Game& g, std::int16_t n, std::int16_t x, std::int16_t y) {
    const auto offset = bank_picture_offset(g.pictures.buffer, n);
    if (!offset) return;
    const DecodedPicture picture = decode_picture(g.pictures.buffer, *offset, g.screen.decode_buffer);
    if (!picture.ok) return;
    // To the nearest cell column, halves upwards, in 16-bit arithmetic.
    std::uint16_t column_x = std::uint16_t(x);
    const std::uint16_t m = column_x & 7;
    column_x = m < 4 ? std::uint16_t(column_x - m) : std::uint16_t(column_x + 8 - m);
    draw_picture_at(g, column_x, std::uint16_t(y), picture.width, picture.height);
}

}  // namespace morvantis
