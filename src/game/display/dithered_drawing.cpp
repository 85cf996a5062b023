#include "game/display/dithered_drawing.h"

#include <algorithm>

#include "game/display/dithered_rows.h"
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

// The table in force, prepared for drawing: made again only when the table differs from the one it
// was made from, which is after a palette load (or a test's own table).
const DitherLookups& lookups_in_force(Game& g) {
    const std::size_t choice = g.dither.dither_choice == 0 ? 0 : 1;
    DitherLookups& lookups = g.dither.lookups[choice];
    const DitherTable& table = g.dither.tables[choice];
    if (!lookups.made || lookups.made_from != table) make_dither_lookups(lookups, table);
    return lookups;
}

void select_write_planes(Game& g, std::uint8_t mask) {
    write_register_pair(g, machine::port_sequencer_index,
                        std::uint16_t((mask << 8) | machine::sequencer_map_mask));
}

// A 40-column picture of `rows` rows, strips of rows x 4 bytes, into the SceneBuffer's blocks of
// `block_size` bytes, plane 3 first.
void render_to_scene(Game& g, int rows, std::size_t block_size) {
    std::uint8_t* const scene = g.screen.scene_buffer.data();
    PlaneRows out;
    for (std::size_t p = 0; p < 4; ++p) out.planes[p] = scene + (3 - p) * block_size;
    out.row_stride = bytes_per_row;
    convert_cell_rows(lookups_in_force(g), g.dither.draw_path, g.screen.decode_buffer.data(),
                      std::size_t(rows) * cell_row_bytes, screen_columns, rows, 0, out);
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
    DitherLookups lookups;
    make_dither_lookups(lookups, table);
    std::array<std::array<std::uint8_t, 2>, 4> bytes{};
    PlaneRows out;
    for (std::size_t p = 0; p < 4; ++p) out.planes[p] = bytes[p].data();
    convert_cell_rows(lookups, DrawPath::scalar, cell, cell_row_bytes, 1, 1, parity & 1, out);
    std::array<std::uint16_t, 4> words{};
    for (std::size_t p = 0; p < 4; ++p) words[p] = std::uint16_t(bytes[p][0] << 8 | bytes[p][1]);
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
    for (std::size_t t = 0; t < 2; ++t) make_dither_lookups(g.dither.lookups[t], g.dither.tables[t]);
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
        // The rows are formed straight in the planes' memory, not in a buffer copied there plane by plane
        // with each plane alone in the map mask (3 down to 0); the map mask is left as that copy leaves it.
        const std::size_t screen_offset = std::size_t(y) * bytes_per_row + std::size_t(2 * first_column);
        PlaneRows out;
        for (int p = 0; p < 4; ++p)
            out.planes[std::size_t(p)] = g.machine.ega.plane_memory(p) + screen_offset;
        out.row_stride = bytes_per_row;
        select_write_planes(g, 0x01);
        convert_cell_rows(lookups_in_force(g), g.dither.draw_path, g.screen.decode_buffer.data(), strip_bytes,
                          columns, rows, int(y) & 1, out);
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
    const DecodedPicture picture =
        decode_picture(g.pictures.buffer, *offset, g.screen.decode_buffer, g.dither.draw_path);
    if (!picture.ok) return;
    // To the nearest cell column, halves upwards, in 16-bit arithmetic.
    std::uint16_t column_x = std::uint16_t(x);
    const std::uint16_t m = column_x & 7;
    column_x = m < 4 ? std::uint16_t(column_x - m) : std::uint16_t(column_x + 8 - m);
    draw_picture_at(g, column_x, std::uint16_t(y), picture.width, picture.height);
}

}  // namespace morvantis
