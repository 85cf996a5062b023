#include "host/png_file.h"

// The web build has no libpng: there a PNG is refused, and the page takes its screenshots from the
// canvas.
#if __has_include(<png.h>)
#include <png.h>
#define MORVANTIS_HAVE_PNG 1
#endif

#include <cstdio>
#include <memory>

namespace morvantis::host {

#ifdef MORVANTIS_HAVE_PNG

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool write_indexed_png(const std::string& path, int width, int height,
                       const std::vector<std::uint8_t>& indices, const std::vector<std::uint32_t>& palette,
                       std::string& error) {
    if (width <= 0 || height <= 0 || indices.size() != std::size_t(width) * std::size_t(height) ||
        palette.empty() || palette.size() > 256) {
        error = "bad picture for " + path;
        return false;
    }
    const std::string temporary = path + ".partial";
    File file(std::fopen(temporary.c_str(), "wb"));
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory writing " + path;
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        file.reset();
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = png_color{png_byte(palette[i] >> 16), png_byte(palette[i] >> 8), png_byte(palette[i])};
    png_set_PLTE(png, info, colours.data(), int(colours.size()));
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(indices.data() + std::size_t(y) * std::size_t(width)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool closed = std::fclose(file.release()) == 0;
    if (!closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool read_png_rgba(const std::string& path, RgbaImage& image, std::string& error) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        error = path + ": " + img.message;
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buffer.data(), 0, nullptr)) {
        error = path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    image.width = int(img.width);
    image.height = int(img.height);
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = (std::uint32_t(buffer[4 * i]) << 24) | (std::uint32_t(buffer[4 * i + 1]) << 16) |
                          (std::uint32_t(buffer[4 * i + 2]) << 8) | buffer[4 * i + 3];
    return true;
}

#else

bool write_indexed_png(const std::string& path, int, int, const std::vector<std::uint8_t>&,
                       const std::vector<std::uint32_t>&, std::string& error) {
    error = "this build writes no PNG files (" + path + ")";
    return false;
}

bool read_png_rgba(const std::string& path, RgbaImage&, std::string& error) {
    error = "this build reads no PNG files (" + path + ")";
    return false;
}

#endif

}  // namespace morvantis::host
