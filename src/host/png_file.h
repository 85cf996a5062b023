#pragma once
// PNG files through libpng: indexed pictures for screen dumps, and any PNG read as RGBA for the kit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvantis::host {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBBAA, rows from the top
};

// Writes `indices` (width x height bytes, rows from the top) as an 8-bit indexed PNG with `palette`
// (0xRRGGBB entries). Returns false, with `error` set, when the file cannot be written.
bool write_indexed_png(const std::string& path, int width, int height,
                       const std::vector<std::uint8_t>& indices, const std::vector<std::uint32_t>& palette,
                       std::string& error);

// What a PNG read may claim. Its header is checked against these before anything is allocated for it,
// and every chunk must lie inside the file, so a small file claiming a huge picture costs nothing.
struct PngLimits {
    std::uint32_t max_width = 640;
    std::uint32_t max_height = 200;
    std::size_t max_file_bytes = std::size_t(16) << 20;
};

// Reads any PNG (palette, grey, RGB, with or without alpha, 1-16 bits) as 8-bit RGBA. A problem is
// "NAME: what is wrong".
bool read_png_rgba(const std::string& path, RgbaImage& image, std::string& error,
                   const PngLimits& limits = {});
bool read_png_rgba_bytes(std::string_view bytes, const std::string& name, RgbaImage& image,
                         std::string& error, const PngLimits& limits = {});

}  // namespace morvantis::host
