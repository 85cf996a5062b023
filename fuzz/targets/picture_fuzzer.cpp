// The picture bank and decoder, and the drawing of the decoded picture at a position from the input.
//
// Input: a control byte (bit 0: the pointer is up; bits 1-2: which picture: the single picture at the
// bank's start, picture n of the table bank, or the frame or the title into the SceneBuffer), x and y
// (16-bit), n, then the bank's body. The decoder must agree with a plain reading of the format, and
// drawing must change the screen only inside the picture's rectangle, clipped to the screen, and there
// exactly as the dithering table says, through every decoding and drawing path the processor has.
#include <array>
#include <cstring>
#include <span>

#include "game/display/dithered_drawing.h"
#include "game/display/dithered_rows.h"
#include "game/display/picture_decoder.h"
#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "machine/machine.h"
#include "support/fuzz_check.h"
#include "support/fuzz_input.h"
#include "support/reference_picture.h"

using namespace morvantis;
using namespace morvantis::fuzz;

namespace {

using Planes = std::array<machine::Ega::Plane, 4>;

Planes planes_of(const machine::Ega& ega) {
    Planes p;
    for (int i = 0; i < 4; ++i) p[std::size_t(i)] = ega.plane(i);
    return p;
}

void check_decode(const Game& g, std::size_t offset, const DecodedPicture& decoded) {
    const auto reference = reference_decode(g.pictures.buffer, offset);
    FUZZ_CHECK(decoded.ok == reference.has_value());
    if (!decoded.ok) return;
    FUZZ_CHECK(decoded.width == 8 * reference->columns && decoded.height == reference->rows);
    FUZZ_CHECK(
        std::memcmp(g.screen.decode_buffer.data(), reference->strips.data(), reference->strips.size()) == 0);
}

// Every byte outside the clipped rectangle is as it was; inside it, with the pointer down, every pixel
// has the colour of its source pixel through the table in force.
void check_drawing(const Game& g, const Planes& before, std::uint16_t x, std::uint16_t y,
                   const DecodedPicture& p, bool pointer_up) {
    const int first_column = x / 8;
    const int columns = p.width / 8;
    const int rows = p.height;
    const auto inside = [&](int byte_column, int row) {
        return row >= int(y) && row < int(y) + rows && byte_column >= 2 * first_column &&
               byte_column < 2 * (first_column + columns);
    };
    const machine::Ega& ega = g.machine.ega;
    for (int plane = 0; plane < 4; ++plane)
        for (std::size_t offset = 0; offset < machine::Ega::plane_bytes; ++offset)
            if (!inside(int(offset % 80), int(offset / 80)))
                FUZZ_CHECK(ega.plane(plane)[offset] == before[std::size_t(plane)][offset]);
    if (pointer_up) return;

    const DitherTable& table = g.dither.tables[g.dither.dither_choice == 0 ? 0 : 1];
    for (int row = int(y); row < std::min(int(y) + rows, 200); ++row)
        for (int px = 16 * first_column; px < std::min(16 * (first_column + columns), 640); ++px) {
            const int strip = px / 16 - first_column;
            const int pixel = (px % 16) / 2;
            const std::uint8_t both =
                g.screen.decode_buffer[std::size_t(strip * rows * 4 + (row - int(y)) * 4 + pixel / 2)];
            const std::uint8_t source = (pixel % 2 == 0) ? std::uint8_t(both >> 4) : std::uint8_t(both & 15);
            FUZZ_CHECK(ega.pixel(px, row) == reference_dithered_colour(table, source, px, row));
        }
}

// One drawing of the input through one drawing path; gives the SceneBuffer for the scene renders.
SceneBuffer run_input(DrawPath path, std::uint8_t control, std::uint16_t x, std::uint16_t y, std::uint8_t n,
                      std::span<const std::uint8_t> body) {
    machine::Machine machine(".", 600u * 1024u);
    const auto game = make_game(machine);
    Game& g = *game;
    g.dither.draw_path = path;
    set_graphics_mode(g);
    g.dither.dither_choice = control >> 7;
    const bool pointer_up = (control & 1) != 0;
    if (pointer_up) pointer_init(g);
    std::memcpy(g.pictures.buffer.data(), body.data(), body.size());

    switch ((control >> 1) & 3) {
        case 0: {  // a single-picture file, drawn where the input says
            const DecodedPicture p =
                decode_picture(g.pictures.buffer, 0, g.screen.decode_buffer, g.dither.draw_path);
            check_decode(g, 0, p);
            if (!p.ok) break;
            const Planes before = planes_of(g.machine.ega);
            draw_picture_at(g, x, y, p.width, p.height);
            check_drawing(g, before, x, y, p, pointer_up);
            break;
        }
        case 1: {  // picture n of a table bank, through the game's own drawing by number
            const auto offset = bank_picture_offset(g.pictures.buffer, n);
            DecodedPicture p;
            if (offset) {
                p = decode_picture(g.pictures.buffer, *offset, g.screen.decode_buffer, g.dither.draw_path);
                check_decode(g, *offset, p);
            }
            const Planes before = planes_of(g.machine.ega);
            draw_bank_picture(g, std::int16_t(n), std::int16_t(x), std::int16_t(y));
            if (!p.ok) {
                FUZZ_CHECK(planes_of(g.machine.ega) == before);
                break;
            }
            const std::uint16_t m = x & 7;
            const std::uint16_t column_x = m < 4 ? std::uint16_t(x - m) : std::uint16_t(x + 8 - m);
            check_drawing(g, before, column_x, y, p, pointer_up);
            break;
        }
        case 2: {  // the frame picture of a chapter-opening bank, whatever its size says
            const DecodedPicture p = decode_picture(g.pictures.buffer, picture_bank_data_offset,
                                                    g.screen.decode_buffer, g.dither.draw_path);
            check_decode(g, picture_bank_data_offset, p);
            if (p.ok) render_frame_to_scene(g);
            copy_picture_area(g);
            break;
        }
        default: {  // the title picture
            const DecodedPicture p =
                decode_picture(g.pictures.buffer, 0, g.screen.decode_buffer, g.dither.draw_path);
            check_decode(g, 0, p);
            if (p.ok) render_title_to_scene(g);
            copy_full_screen(g);
            break;
        }
    }
    return g.screen.scene_buffer;
}

}  // namespace

// Every drawing path the processor has draws the input, each checked against the plain reading, and
// the scene renders must agree with the scalar path's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t control = in.byte();
    const std::uint16_t x = in.word();
    const std::uint16_t y = in.word();
    const std::uint8_t n = in.byte();
    const auto body = in.bytes(picture_bank_size);

    const SceneBuffer scalar_scene = run_input(DrawPath::scalar, control, x, y, n, body);
    for (DrawPath path : {DrawPath::ssse3, DrawPath::avx2})
        if (draw_path_supported(path)) FUZZ_CHECK(run_input(path, control, x, y, n, body) == scalar_scene);
    return 0;
}
