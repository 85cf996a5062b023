/*
 * Writes pictures of palette indices as PNG and reads PNG data into 32-bit RGBA pixels, or refuses
 * both where libpng's header is not found. Writing checks the picture, encodes it into a string
 * and hands that to the shared file writer. Reading takes the file up to a size limit, checks what
 * its header and chunks claim, and only then lets libpng decode it. A failure comes back as false
 * with the reason in the error string.
 */
#include "host/png_file.h"

// The web build has no libpng: there a PNG is refused, and the page takes its screenshots from the
// canvas.
#if __has_include(<png.h>)
#include <png.h>
#define MORVANTIS_HAVE_PNG 1
#endif

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/quote_input.h"
#include "common/read_file.h"
#include "common/replace_file.h"

namespace morvantis::host {

#ifdef MORVANTIS_HAVE_PNG

namespace {

// libpng requires that its error handler does not return. This one drops the message, which the
// default handler would print, and jumps to the setjmp in encode_indexed.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void quiet_warning(png_structp, png_const_charp) {}

// libpng hands its output over in pieces, in order; the I/O pointer is the string given to
// png_set_write_fn.
void append_to_string(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Only plain values live across the setjmp here, as libpng's longjmp requires.
bool encode_indexed(std::string* out, png_uint_32 width, png_uint_32 height, const std::uint8_t* indices,
                    const png_color* colours, int colour_count) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Gives 0 at first and goes on; an error in a libpng call below comes back here with 1. png
    // and info are not assigned after this line, so they still hold what must be freed. The output
    // string may then hold part of a picture, so it counts only when the result is true.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, append_to_string, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, colour_count);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(indices + std::size_t(y) * std::size_t(width)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Needs four bytes from `at` on. The cast to unsigned comes first, as a byte such as 0x89 could
// otherwise widen as a negative char and fill the upper bits. The bytes 00 00 02 80 give 640.
std::uint32_t big_endian(const std::string_view bytes, std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// What the file claims, checked before libpng allocates anything for it: a header within the limits,
// and every chunk inside the bytes that are there.
std::string claims_problem(std::string_view bytes, const PngLimits& limits) {
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // Signature, chunk length and type, the header's 13 bytes and its checksum make 33 bytes, so
    // the fixed reads below, which end at offset 24, stay inside.
    if (bytes.size() < 8 + 8 + 13 + 4 || std::memcmp(bytes.data(), signature, 8) != 0)
        return "is not a PNG file";
    if (big_endian(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return "is not a PNG file (no header)";
    const std::uint64_t width = big_endian(bytes, 16);
    const std::uint64_t height = big_endian(bytes, 20);
    if (width == 0 || height == 0 || width > limits.max_width || height > limits.max_height)
        return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
               std::to_string(limits.max_width) + " x " + std::to_string(limits.max_height) + " is read";
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint64_t length = big_endian(bytes, at);
        // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. The header
        // at 8 with 13 bytes puts the next chunk at 33. `at` never passes the end, so the
        // subtraction cannot wrap.
        if (length > 0x7fffffffu || length + 12 > bytes.size() - at)
            return "has a chunk of " + std::to_string(length) + " bytes that runs past the end of the file";
        if (bytes.substr(at + 4, 4) == "IEND") break;
        at += std::size_t(length) + 12;
    }
    return {};
}

}  // namespace

bool write_indexed_png(const std::string& path, int width, int height,
                       const std::vector<std::uint8_t>& indices, const std::vector<std::uint32_t>& palette,
                       std::string& error) {
    // The signs are tested before the casts, which would make a negative size huge. The size match
    // lets encode_indexed read `height` rows of `width` bytes, and 256 colours are all that a
    // one-byte index can name.
    if (width <= 0 || height <= 0 || indices.size() != std::size_t(width) * std::size_t(height) ||
        palette.empty() || palette.size() > 256) {
        error = "bad picture for " + path;
        return false;
    }
    std::vector<png_color> colours(palette.size());
    // A palette entry holds red, green and blue from the high bits down: 0xAA5500 gives AA, 55 and
    // 00.
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = png_color{png_byte(palette[i] >> 16), png_byte(palette[i] >> 8), png_byte(palette[i])};
    // Encoded in memory first: libpng never sees the disk, so a full disk gives one reason from the
    // shared writer rather than libpng's "Write Error".
    std::string encoded;
    if (!encode_indexed(&encoded, png_uint_32(width), png_uint_32(height), indices.data(), colours.data(),
                        int(colours.size()))) {
        error = "cannot encode " + quote_input(path, quoted_path_chars);
        return false;
    }
    std::string reason;
    if (!write_whole_file(path, encoded, reason)) {
        error = "cannot write " + quote_input(path, quoted_path_chars) + ": " + reason;
        return false;
    }
    return true;
}

bool read_png_rgba_bytes(std::string_view bytes, const std::string& name, RgbaImage& image,
                         std::string& error, const PngLimits& limits) {
    if (const std::string problem = claims_problem(bytes, limits); !problem.empty()) {
        error = name + ": " + problem;
        return false;
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        error = name + ": " + img.message;
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    // 64-bit arithmetic: the header was checked, but the size is never formed in 32 bits.
    const std::uint64_t byte_count = std::uint64_t(img.width) * std::uint64_t(img.height) * 4;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(byte_count));
    // A row stride of 0 asks for rows packed without gaps, which is what the buffer has room for.
    if (!png_image_finish_read(&img, nullptr, buffer.data(), 0, nullptr)) {
        error = name + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    image.width = int(img.width);
    image.height = int(img.height);
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    // Packed by shifts, so the machine's byte order does not matter: the bytes 11 22 33 FF become
    // 0x112233FF.
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = (std::uint32_t(buffer[4 * i]) << 24) | (std::uint32_t(buffer[4 * i + 1]) << 16) |
                          (std::uint32_t(buffer[4 * i + 2]) << 8) | buffer[4 * i + 3];
    return true;
}

bool read_png_rgba(const std::string& path, RgbaImage& image, std::string& error, const PngLimits& limits) {
    const FileRead file = read_bounded_file(path, limits.max_file_bytes);
    if (!file.bytes) {
        error = path + ": " + file.problem;
        return false;
    }
    return read_png_rgba_bytes(*file.bytes, path, image, error, limits);
}

#else

// The same three functions for a build without png.h: each fails with a reason, and the readers
// leave the image as it was.
bool write_indexed_png(const std::string& path, int, int, const std::vector<std::uint8_t>&,
                       const std::vector<std::uint32_t>&, std::string& error) {
    error = "this build writes no PNG files (" + path + ")";
    return false;
}

bool read_png_rgba(const std::string& path, RgbaImage&, std::string& error, const PngLimits&) {
    error = "this build reads no PNG files (" + path + ")";
    return false;
}

bool read_png_rgba_bytes(std::string_view, const std::string& name, RgbaImage&, std::string& error,
                         const PngLimits&) {
    error = "this build reads no PNG files (" + name + ")";
    return false;
}

#endif

}  // namespace morvantis::host
