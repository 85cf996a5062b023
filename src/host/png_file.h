#pragma once
// PNG files through libpng: indexed pictures for screen dumps, and any PNG read as RGBA for the kit.
#include <array>
#include <cstdint>
#include <string>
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

// Reads any PNG (palette, grey, RGB, with or without alpha, 1-16 bits) as 8-bit RGBA.
bool read_png_rgba(const std::string& path, RgbaImage& image, std::string& error);

}  // namespace morvantis::host
