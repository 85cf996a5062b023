// The picture path of every page: decoding a picture from the PictureBank into the DecodeBuffer and
// drawing it dithered onto the screen, and the title's and the frame's renders into the SceneBuffer.
// The pictures are full-width ones, 40 x 200 (the title) and 40 x 144 (a frame), made to be hard on
// the decoder: every cell row has its own mask and most change colours, so both streams are short runs
// and literals.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "game/display/dithered_drawing.h"
#include "game/display/dithered_rows.h"
#include "game/display/picture_decoder.h"
#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "game/screen/screen.h"
#include "kit/picture_encoder.h"
#include "machine/machine.h"
#include "memcpy_reference.h"

namespace morvantis {
namespace {

using bench::beside_memcpy;
using bench::memcpy_bytes;

constexpr int columns = 40;
// The DecodeBuffer's strips, and the four planes' bytes, of a full-width picture of `rows` rows.
constexpr std::size_t decoded_bytes(int rows) {
    return std::size_t(columns) * std::size_t(rows) * 4;
}
constexpr std::size_t screen_bytes(int rows) {
    return 4 * std::size_t(rows) * 80;
}

kit::SourcePicture busy_picture(int rows) {
    kit::SourcePicture picture = kit::make_source_picture(columns, rows);
    std::mt19937 random(20'240'611);  // fixed: every run measures the same picture
    std::uniform_int_distribution<int> colour(0, 15);
    std::uniform_int_distribution<int> coin(0, 3);
    int c0 = 1;
    int c1 = 14;
    for (int y = 0; y < rows; ++y)
        for (int column = 0; column < columns; ++column) {
            if (coin(random) != 0) {
                c0 = colour(random);
                c1 = colour(random);
            }
            const int mask = std::uniform_int_distribution<int>(0, 255)(random);
            for (int i = 0; i < 8; ++i)
                picture.at(8 * column + i, y) = std::uint8_t((mask >> (7 - i)) & 1 ? c1 : c0);
        }
    return picture;
}

// A game in graphics mode with a busy picture of `rows` rows as the loaded single-picture file.
struct PictureRig {
    explicit PictureRig(int picture_rows)
        : rows(picture_rows), machine(".", 600u * 1024u), game(make_game(machine)) {
        set_graphics_mode(*game);
        const kit::EncodedPicture encoded = kit::encode_picture(busy_picture(rows));
        ok = encoded.error == kit::PictureError::none && encoded.bytes.size() <= game->pictures.buffer.size();
        if (ok) std::copy(encoded.bytes.begin(), encoded.bytes.end(), game->pictures.buffer.begin());
        encoded_size = encoded.bytes.size();
    }
    DecodedPicture decode() {
        return decode_picture(game->pictures.buffer, 0, game->screen.decode_buffer, game->dither.draw_path);
    }

    int rows;
    machine::Machine machine;
    std::unique_ptr<Game> game;
    bool ok = false;
    std::size_t encoded_size = 0;
};

bool ready(benchmark::State& state, PictureRig& rig, DrawPath path) {
    if (!rig.ok) {
        state.SkipWithError("the busy picture did not encode into the PictureBank");
        return false;
    }
    if (!draw_path_supported(path)) {
        state.SkipWithError("this processor does not have the drawing path");
        return false;
    }
    rig.game->dither.draw_path = path;
    const DecodedPicture decoded = rig.decode();
    if (!decoded.ok || decoded.width != 8 * columns || decoded.height != rig.rows) {
        state.SkipWithError("the busy picture did not decode at its size");
        return false;
    }
    state.counters["encoded_bytes"] = double(rig.encoded_size);
    return true;
}

void decode_bench(benchmark::State& state, int rows, DrawPath path) {
    PictureRig rig(rows);
    if (!ready(state, rig, path)) return;
    beside_memcpy(state, decoded_bytes(rig.rows), [&] { benchmark::DoNotOptimize(rig.decode()); });
}

void draw_bench(benchmark::State& state, int rows, DrawPath path) {
    PictureRig rig(rows);
    if (!ready(state, rig, path)) return;
    beside_memcpy(state, screen_bytes(rig.rows),
                  [&] { draw_picture_at(*rig.game, 0, 0, 8 * columns, std::uint16_t(rig.rows)); });
}

void decode_and_draw_bench(benchmark::State& state, int rows, DrawPath path) {
    PictureRig rig(rows);
    if (!ready(state, rig, path)) return;
    beside_memcpy(state, decoded_bytes(rig.rows) + screen_bytes(rig.rows), [&] {
        const DecodedPicture decoded = rig.decode();
        draw_picture_at(*rig.game, 0, 0, decoded.width, decoded.height);
    });
}

// The renderers take the DecodeBuffer as a picture of their own size, whatever was decoded last.
void render_bench(benchmark::State& state, void (*render)(Game&), int rows, DrawPath path) {
    PictureRig rig(rows);
    if (!ready(state, rig, path)) return;
    beside_memcpy(state, screen_bytes(rig.rows), [&] { render(*rig.game); });
}

// Every drawing path is registered; the ones this processor lacks are reported as skipped.
void register_picture_benchmarks() {
    benchmark::RegisterBenchmark("memcpy/32000", memcpy_bytes, decoded_bytes(200));
    benchmark::RegisterBenchmark("memcpy/64000", memcpy_bytes, screen_bytes(200));
    benchmark::RegisterBenchmark("memcpy/96000", memcpy_bytes, decoded_bytes(200) + screen_bytes(200));
    benchmark::RegisterBenchmark("memcpy/23040", memcpy_bytes, decoded_bytes(144));
    benchmark::RegisterBenchmark("memcpy/46080", memcpy_bytes, screen_bytes(144));
    benchmark::RegisterBenchmark("memcpy/69120", memcpy_bytes, decoded_bytes(144) + screen_bytes(144));
    for (DrawPath path : {DrawPath::scalar, DrawPath::ssse3, DrawPath::avx2}) {
        const std::string name(draw_path_name(path));
        // The decoder has one vector path (SSSE3), which the AVX2 path uses too.
        if (path != DrawPath::avx2)
            for (int rows : {200, 144})
                benchmark::RegisterBenchmark(
                    ("decode_picture/40x" + std::to_string(rows) + "/" + name).c_str(), decode_bench, rows,
                    path);
        for (int rows : {200, 144}) {
            const std::string size = "/40x" + std::to_string(rows) + "/";
            benchmark::RegisterBenchmark(("draw_picture_at" + size + name).c_str(), draw_bench, rows, path);
            benchmark::RegisterBenchmark(("decode_picture+draw_picture_at" + size + name).c_str(),
                                         decode_and_draw_bench, rows, path);
        }
        benchmark::RegisterBenchmark(("render_title_to_scene/" + name).c_str(), render_bench,
                                     render_title_to_scene, 200, path);
        benchmark::RegisterBenchmark(("render_frame_to_scene/" + name).c_str(), render_bench,
                                     render_frame_to_scene, 144, path);
    }
}

const bool registered = (register_picture_benchmarks(), true);

}  // namespace
}  // namespace morvantis
