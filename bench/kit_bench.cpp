// A 320 x 200 PNG into a picture file, the way "picture encode" does it: reading the PNG, the
// quantiser's search for each cell row's two colours, the encoder, the file. The picture is a smooth
// gradient with noise in colours none of which is a source colour, so every cell row is searched.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "display/dithered_drawing.h"
#include "kit/picture_files.h"
#include "kit/quantiser.h"
#include "memcpy_reference.h"
#include "platform/png_file.h"

namespace morvantis {
namespace {

using bench::memcpy_bytes;

constexpr int width = 320;
constexpr int height = 200;
constexpr std::size_t png_pixel_bytes = std::size_t(width) * height * 4;

platform::RgbaImage photo() {
    platform::RgbaImage image;
    image.width = width;
    image.height = height;
    std::mt19937 random(1984);  // fixed: every run measures the same picture
    std::uniform_int_distribution<int> noise(-24, 24);
    const auto channel = [&](int v) { return std::uint32_t(std::clamp(v + noise(random), 0, 255)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(channel(x * 255 / width) << 24 | channel(y * 255 / height) << 16 |
                                   channel(255 - (x + y) * 255 / (width + height)) << 8 | 0xFF);
    return image;
}

// The photo as an RGB PNG file, written once.
const std::string& photo_png() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "morvantis-kit-bench.png").string();
        const platform::RgbaImage image = photo();
        // An indexed PNG cannot hold the photo's colours; write the RGB values through a 256-colour
        // cube instead, which still leaves every cell row with colours to search.
        std::vector<std::uint32_t> palette;
        for (int r = 0; r < 8; ++r)
            for (int g = 0; g < 8; ++g)
                for (int b = 0; b < 4; ++b) palette.push_back(std::uint32_t(r * 36) << 16 | std::uint32_t(g * 36) << 8 | std::uint32_t(b * 85));
        std::vector<std::uint8_t> indices;
        for (const std::uint32_t px : image.pixels)
            indices.push_back(std::uint8_t((px >> 29) << 5 | ((px >> 21) & 7) << 2 | ((px >> 14) & 3)));
        std::string error;
        platform::write_indexed_png(p, width, height, indices, palette, error);
        return p;
    }();
    return path;
}

const kit::SourcePalette& palette() {
    static const kit::SourcePalette p = kit::source_palette_for(make_builtin_dither_tables()[0]);
    return p;
}

void png_to_picture_file(benchmark::State& state) {
    const std::string& path = photo_png();
    for (auto _ : state) {
        platform::RgbaImage image;
        std::string error;
        if (!platform::read_png_rgba(path, image, error)) state.SkipWithError(error.c_str());
        auto picture = kit::quantise_picture(image, palette(), path);
        auto bytes = kit::encode_source_picture(picture.value(), path);
        auto file = kit::build_single_picture_file(bytes.value(), path);
        benchmark::DoNotOptimize(file.value().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(png_pixel_bytes));
}
BENCHMARK(png_to_picture_file)->Unit(benchmark::kMillisecond);

void quantise_only(benchmark::State& state) {
    const platform::RgbaImage image = photo();
    for (auto _ : state) {
        auto picture = kit::quantise_picture(image, palette(), "photo");
        benchmark::DoNotOptimize(picture.value().pixels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(png_pixel_bytes));
}
BENCHMARK(quantise_only)->Unit(benchmark::kMillisecond);

void encode_only(benchmark::State& state) {
    const kit::SourcePicture picture = kit::quantise_picture(photo(), palette(), "photo").value();
    for (auto _ : state) {
        auto bytes = kit::encode_source_picture(picture, "photo");
        benchmark::DoNotOptimize(bytes.value().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(picture.pixels.size()));
}
BENCHMARK(encode_only)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(memcpy_bytes, png_pixels, png_pixel_bytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvantis
