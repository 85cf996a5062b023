// The picture path of every page: decoding a picture from the PictureBank into the DecodeBuffer and
// drawing it dithered onto the screen, and the title's render into the SceneBuffer. The picture is a
// full 40 x 200 one made to be hard on the decoder: every cell row has its own mask and most change
// colours, so both streams are short runs and literals.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "display/dithered_drawing.h"
#include "display/picture_decoder.h"
#include "display/screen.h"
#include "driver/game.h"
#include "kit/picture_encoder.h"
#include "memcpy_reference.h"
#include "platform/machine.h"

namespace morvantis {
namespace {

using bench::memcpy_bytes;

constexpr int columns = 40;
constexpr int rows = 200;
constexpr std::size_t decoded_bytes = std::size_t(columns) * rows * 4;  // the DecodeBuffer's strips
constexpr std::size_t screen_bytes = 4 * full_screen_plane_block;       // four planes of 200 rows

kit::SourcePicture busy_picture() {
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

// A game in graphics mode with the busy picture as the loaded single-picture file.
struct PictureRig {
    PictureRig() : machine(".", 600u * 1024u), game(make_game(machine)) {
        set_graphics_mode(*game);
        const kit::EncodedPicture encoded = kit::encode_picture(busy_picture());
        ok = encoded.error == kit::PictureError::none && encoded.bytes.size() <= game->pictures.buffer.size();
        if (ok) std::copy(encoded.bytes.begin(), encoded.bytes.end(), game->pictures.buffer.begin());
        encoded_size = encoded.bytes.size();
    }
    DecodedPicture decode() { return decode_picture(game->pictures.buffer, 0, game->screen.decode_buffer); }

    platform::Machine machine;
    std::unique_ptr<Game> game;
    bool ok = false;
    std::size_t encoded_size = 0;
};

bool ready(benchmark::State& state, PictureRig& rig) {
    if (!rig.ok) {
        state.SkipWithError("the busy picture did not encode into the PictureBank");
        return false;
    }
    const DecodedPicture decoded = rig.decode();
    if (!decoded.ok || decoded.width != 8 * columns || decoded.height != rows) {
        state.SkipWithError("the busy picture did not decode at 40 x 200");
        return false;
    }
    state.counters["encoded_bytes"] = double(rig.encoded_size);
    return true;
}

void decode_bench(benchmark::State& state) {
    PictureRig rig;
    if (!ready(state, rig)) return;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.decode());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(decoded_bytes));
}

void draw_bench(benchmark::State& state) {
    PictureRig rig;
    if (!ready(state, rig)) return;
    for (auto _ : state) {
        draw_picture_at(*rig.game, 0, 0, 8 * columns, rows);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(screen_bytes));
}

void decode_and_draw_bench(benchmark::State& state) {
    PictureRig rig;
    if (!ready(state, rig)) return;
    for (auto _ : state) {
        const DecodedPicture decoded = rig.decode();
        draw_picture_at(*rig.game, 0, 0, decoded.width, decoded.height);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(decoded_bytes + screen_bytes));
}

void render_title_bench(benchmark::State& state) {
    PictureRig rig;
    if (!ready(state, rig)) return;
    for (auto _ : state) {
        render_title_to_scene(*rig.game);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(screen_bytes));
}

BENCHMARK(decode_bench)->Name("decode_picture/40x200");
BENCHMARK_CAPTURE(memcpy_bytes, decoded, decoded_bytes)->Name("memcpy/32000");
BENCHMARK(draw_bench)->Name("draw_picture_at/40x200");
BENCHMARK_CAPTURE(memcpy_bytes, screen, screen_bytes)->Name("memcpy/64000");
BENCHMARK(decode_and_draw_bench)->Name("decode_picture+draw_picture_at/40x200");
BENCHMARK_CAPTURE(memcpy_bytes, decoded_and_screen, decoded_bytes + screen_bytes)->Name("memcpy/96000");
BENCHMARK(render_title_bench)->Name("render_title_to_scene");
BENCHMARK_CAPTURE(memcpy_bytes, scene, screen_bytes)->Name("memcpy/64000");

}  // namespace
}  // namespace morvantis
