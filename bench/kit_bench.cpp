// A 320 x 200 PNG into a picture file, the way "picture encode" does it: reading the PNG, the
// quantiser's search for each cell row's two colours, the encoder, the file. The picture is a smooth
// gradient with noise in colours none of which is a source colour, so every cell row is searched.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/display/dithered_drawing.h"
#include "game/record/rules.h"
#include "host/png_file.h"
#include "kit/picture_files.h"
#include "kit/quantiser.h"
#include "kit/tool_command_line.h"
#include "memcpy_reference.h"

namespace morvantis {
namespace {

using bench::beside_memcpy;
using bench::memcpy_bytes;

constexpr int width = 320;
constexpr int height = 200;
constexpr std::size_t png_pixel_bytes = std::size_t(width) * height * 4;

host::RgbaImage photo() {
    host::RgbaImage image;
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
        const host::RgbaImage image = photo();
        // An indexed PNG cannot hold the photo's colours; write the RGB values through a 256-colour
        // cube instead, which still leaves every cell row with colours to search.
        std::vector<std::uint32_t> palette;
        for (int r = 0; r < 8; ++r)
            for (int g = 0; g < 8; ++g)
                for (int b = 0; b < 4; ++b)
                    palette.push_back(std::uint32_t(r * 36) << 16 | std::uint32_t(g * 36) << 8 |
                                      std::uint32_t(b * 85));
        std::vector<std::uint8_t> indices;
        for (const std::uint32_t px : image.pixels)
            indices.push_back(std::uint8_t((px >> 29) << 5 | ((px >> 21) & 7) << 2 | ((px >> 14) & 3)));
        std::string error;
        host::write_indexed_png(p, width, height, indices, palette, error);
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
    host::RgbaImage check;
    std::string error;
    if (!host::read_png_rgba(path, check, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    beside_memcpy(state, png_pixel_bytes, [&] {
        host::RgbaImage image;
        host::read_png_rgba(path, image, error);
        auto picture = kit::quantise_picture(image, palette(), path);
        auto bytes = kit::encode_source_picture(picture.value(), path);
        auto file = kit::build_single_picture_file(bytes.value(), path);
        benchmark::DoNotOptimize(file.value().data());
    });
}
BENCHMARK(png_to_picture_file)->Unit(benchmark::kMillisecond);

void quantise_only(benchmark::State& state) {
    const host::RgbaImage image = photo();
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

namespace morvantis {
namespace {

// A whole chapter of the demo comic compiled as demo/make-data does it, through the kit's own command
// line in this process: the opening bank (frame and panel), the picture bank, the messages, the tune
// and, but for chapter 0, the story, each file written out. Chapter 0 is the largest (24 pictures).
struct ChapterCommands {
    explicit ChapterCommands(int chapter) {
        const std::string game = std::string(MORVANTIS_SOURCE_DIR) + "/demo";
        const std::string source = game + "/chapter" + std::to_string(chapter);
        const std::string n = std::to_string(chapter);
        const bool second_table = dither_table_of_chapter(std::uint16_t(chapter)) == 1;
        const std::string colours =
            game + (second_table ? "/art/colours-second.txt" : "/art/colours-first.txt");
        out = (std::filesystem::temp_directory_path() / ("morvantis-kit-bench-chapter" + n)).string();
        std::filesystem::create_directories(out);

        commands.push_back({"bank", "build", out + "/prese" + n + ".bin", source + "/frame.png",
                            source + "/panel.png", "--colours", colours});
        std::vector<std::string> pictures;
        for (const auto& entry : std::filesystem::directory_iterator(source + "/pictures"))
            if (entry.path().extension() == ".png") pictures.push_back(entry.path().string());
        std::sort(pictures.begin(), pictures.end());
        std::vector<std::string> bank = {"bank", "build", out + "/image" + n + ".bin"};
        bank.insert(bank.end(), pictures.begin(), pictures.end());
        bank.insert(bank.end(), {"--colours", colours});
        commands.push_back(bank);
        commands.push_back({"messages", "compile", source + "/messages.txt", out + "/texte" + n + ".bin"});
        commands.push_back({"music", "compile", source + "/music.txt", out + "/music" + n + ".bin"});
        if (chapter != 0)
            commands.push_back({"story", "compile", source + "/story.txt", out + "/str" + n + ".dat"});
        picture_count = pictures.size() + 2;
    }
    ~ChapterCommands() {
        std::error_code ignored;
        std::filesystem::remove_all(out, ignored);
    }
    ChapterCommands(const ChapterCommands&) = delete;
    ChapterCommands& operator=(const ChapterCommands&) = delete;

    std::string out;  // where the compiled files go
    std::vector<std::vector<std::string>> commands;
    std::size_t picture_count = 0;
};

void compile_chapter(benchmark::State& state, int chapter) {
    const ChapterCommands chapter_commands(chapter);
    for (auto _ : state) {
        for (const auto& command : chapter_commands.commands) {
            std::ostringstream out;
            std::ostringstream err;
            if (kit::run_tool(command, out, err) != kit::exit_done) {
                state.SkipWithError((command[0] + " " + command[1] + ": " + err.str()).c_str());
                return;
            }
        }
    }
    state.counters["pictures"] = double(chapter_commands.picture_count);
}
BENCHMARK_CAPTURE(compile_chapter, chapter0, 0)
    ->Name("kit/compile_chapter/chapter0")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compile_chapter, chapter3, 3)
    ->Name("kit/compile_chapter/chapter3")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvantis
