#include "display/dithered_drawing.h"

#include <algorithm>

#include "display/picture_decoder.h"
#include "display/screen.h"
#include "driver/game.h"
#include "files/data_files.h"
#include "input/pointer.h"

namespace morvantis {

namespace {

constexpr int screen_columns = 40;
constexpr std::size_t bytes_per_row = 80;
constexpr std::size_t cell_row_bytes = 4;
constexpr std::size_t palette_file_size = 64;

struct BuiltinPair {
    std::uint8_t first, second;
};
constexpr std::array<std::array<BuiltinPair, 16>, 2> builtin_dither_colours = {{
    {{{3, 7}, {4, 4}, {2, 8}, {12, 15}, {2, 11}, {6, 4}, {3, 3}, {14, 14},
      {0, 0}, {1, 13}, {8, 14}, {12, 4}, {5, 8}, {8, 4}, {12, 15}, {15, 15}}},
    {{{8, 7}, {4, 4}, {2, 8}, {12, 15}, {2, 11}, {6, 4}, {11, 11}, {8, 14},
      {0, 0}, {3, 7}, {5, 8}, {12, 4}, {9, 14}, {4, 8}, {12, 15}, {15, 15}}},
}};

// The table in force turned into look-ups by strip byte (two source pixels, four screen pixels), one
// per row parity. Lane p (bits 8p to 8p + 3) of an entry holds the four screen pixels' bits of plane p,
// the leftmost in bit 3: the entries of a cell's bytes 0 and 1, the first shifted by four, then give
// every plane's left byte at once, and bytes 2 and 3 the right bytes.
struct CellConverter {
    std::array<std::array<std::uint32_t, 256>, 2> by_byte{};

    explicit CellConverter(const DitherTable& table) {
        for (int parity = 0; parity < 2; ++parity) {
            std::array<std::uint32_t, 16> by_colour{};
            for (std::size_t s = 0; s < 16; ++s) {
                const int first = table[s][0] >> 4;
                const int second = table[s][1] >> 4;
                const int left = parity == 0 ? first : second;
                const int right = parity == 0 ? second : first;
                std::uint32_t lanes = 0;
                for (int p = 0; p < 4; ++p)
                    lanes |= std::uint32_t(((left >> p) & 1) << 1 | ((right >> p) & 1)) << (8 * p);
                by_colour[s] = lanes;
            }
            for (std::size_t v = 0; v < 256; ++v)
                by_byte[std::size_t(parity)][v] = by_colour[v >> 4] << 2 | by_colour[v & 15];
        }
    }

    // Lane p of `left` is plane p's byte for screen pixels 0-7 of the cell column, of `right` 8-15.
    struct PlaneBytes {
        std::uint32_t left, right;
    };
    PlaneBytes convert(const std::uint8_t* cell, int parity) const {
        const auto& lookup = by_byte[std::size_t(parity)];
        return {lookup[cell[0]] << 4 | lookup[cell[1]], lookup[cell[2]] << 4 | lookup[cell[3]]};
    }
};

const DitherTable& table_in_force(const Game& g) { return g.dither.tables[g.dither.dither_choice == 0 ? 0 : 1]; }

void select_write_planes(Game& g, std::uint8_t mask) {
    write_register_pair(g, platform::port_sequencer_index,
                        std::uint16_t((mask << 8) | platform::sequencer_map_mask));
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
        for (int j = 0; j < screen_columns; ++j, source += strip_bytes, destination += 2) {
            const auto bytes = converter.convert(source, r & 1);
            for (int p = 0; p < 4; ++p) {
                std::uint8_t* plane = destination + std::size_t(3 - p) * block_size;
                plane[0] = std::uint8_t(bytes.left >> (8 * p));
                plane[1] = std::uint8_t(bytes.right >> (8 * p));
            }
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
    const auto bytes = converter.convert(cell, parity & 1);
    std::array<std::uint16_t, 4> words{};
    for (int p = 0; p < 4; ++p)
        words[std::size_t(p)] =
            std::uint16_t(((bytes.left >> (8 * p)) & 0xFF) << 8 | ((bytes.right >> (8 * p)) & 0xFF));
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
    const std::uint16_t chapter = g.story.chapter;
    g.dither.dither_choice = (chapter == 1 || chapter == 2 || chapter == 4 || chapter == 7) ? 1 : 0;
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
        const CellConverter converter(table_in_force(g));
        const std::size_t row_bytes = std::size_t(columns) * 2;
        std::array<std::array<std::uint8_t, bytes_per_row>, 4> planes{};
        for (int j = 0; j < rows; ++j) {
            const int r = int(y) + j;
            const std::uint8_t* source = g.screen.decode_buffer.data() + std::size_t(j) * cell_row_bytes;
            for (int s = 0; s < columns; ++s, source += strip_bytes) {
                const auto bytes = converter.convert(source, r & 1);
                for (int p = 0; p < 4; ++p) {
                    planes[std::size_t(p)][std::size_t(2 * s)] = std::uint8_t(bytes.left >> (8 * p));
                    planes[std::size_t(p)][std::size_t(2 * s + 1)] = std::uint8_t(bytes.right >> (8 * p));
                }
            }
            const std::size_t destination = g.screen.row_offsets[std::size_t(r)] + std::size_t(2 * first_column);
            for (int p = 3; p >= 0; --p) {
                select_write_planes(g, std::uint8_t(1u << p));
                g.machine.ega.write_block(destination, planes[std::size_t(p)].data(), row_bytes);
            }
        }
    }

    if (g.pointer.visible == 1) pointer_place(g);
}

void render_frame_to_scene(Game& g) { render_to_scene(g, picture_area_rows, picture_area_plane_block); }

void render_title_to_scene(Game& g) { render_to_scene(g, screen_rows, full_screen_plane_block); }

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
