/*
 * Carries out the EGA model's register reads, block writes, mode changes and the conversion of
 * planes to colour numbers. Writes reach the planes enabled in map_mask_ and reads come from the
 * plane in read_map_, so what out() or set_mode() last left there decides what a memory access
 * touches. The clipped row methods go through write() and read() byte by byte, which drop or zero
 * whatever lies past a plane's end. The pixel methods ignore both selections and combine all four
 * planes.
 */
#include "machine/ega.h"

#include <cstring>

namespace morvantis::machine {

std::uint8_t Ega::in(std::uint16_t port) const {
    switch (port) {
        case port_sequencer_index:
            return sequencer_index_;
        case port_sequencer_data:
            return sequencer_index_ == sequencer_map_mask ? map_mask_ : 0;
        case port_graphics_index:
            return graphics_index_;
        case port_graphics_data:
            return graphics_index_ == graphics_read_map_select ? read_map_ : 0;
        default:
            return 0xFF;
    }
}

void Ega::write_block(std::size_t offset, const std::uint8_t* source, std::size_t count) {
    if (offset >= plane_bytes) return;
    // The subtraction cannot wrap, since the offset was tested first: at offset 15,990 a count of
    // 20 becomes 10.
    if (count > plane_bytes - offset) count = plane_bytes - offset;
    for (int p = 0; p < plane_count; ++p)
        if (map_mask_ & (1u << p)) std::memcpy(planes_[p].data() + offset, source, count);
}

void Ega::write_rows_clipped(std::size_t offset, const std::uint8_t* source, std::size_t width,
                             std::size_t rows, std::size_t stride) {
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t k = 0; k < width; ++k) write(offset + r * stride + k, source[r * width + k]);
}

void Ega::write_rows_over_cleared_clipped(std::size_t offset, const std::uint8_t* source, std::size_t width,
                                          std::size_t rows, std::size_t stride) {
    // write() obeys the map mask, so all planes are enabled for the clearing, and the caller's
    // mask must be back before the source is drawn.
    const std::uint8_t mask = map_mask_;
    map_mask_ = 0x0F;
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t k = 0; k < width; ++k) write(offset + r * stride + k, 0);
    map_mask_ = mask;
    write_rows_clipped(offset, source, width, rows, stride);
}

void Ega::read_rows_clipped(std::size_t offset, std::uint8_t* destination, std::size_t width,
                            std::size_t rows, std::size_t stride) const {
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t k = 0; k < width; ++k) destination[r * width + k] = read(offset + r * stride + k);
}

void Ega::set_mode(VideoMode mode) {
    mode_ = mode;
    map_mask_ = 0x0F;
    read_map_ = 0;
    if (mode == VideoMode::ega_640x200x16) {
        for (auto& p : planes_) p.fill(0);
    }
}

void Ega::set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line) {
    cursor_start_ = start_line;
    cursor_end_ = end_line;
}

// Needs x in 0-639 and y in 0-199, as nothing is tested here. The leftmost pixel is a byte's top
// bit: x = 10, y = 1 gives offset 81, bit 5.
std::uint8_t Ega::pixel(int x, int y) const {
    const std::size_t offset = std::size_t(y) * bytes_per_row + std::size_t(x) / 8;
    const int bit = 7 - (x & 7);
    std::uint8_t colour = 0;
    for (int p = 0; p < plane_count; ++p) colour |= std::uint8_t(((planes_[p][offset] >> bit) & 1) << p);
    return colour;
}

void Ega::colour_numbers(std::array<std::uint8_t, width_pixels * height_pixels>& out) const {
    // 16,000 offsets of 8 pixels make 128,000 entries, exactly the size of `out`.
    std::size_t i = 0;
    for (std::size_t offset = 0; offset < plane_bytes; ++offset) {
        const std::uint8_t b0 = planes_[0][offset], b1 = planes_[1][offset];
        const std::uint8_t b2 = planes_[2][offset], b3 = planes_[3][offset];
        for (int bit = 7; bit >= 0; --bit)
            out[i++] = std::uint8_t(((b0 >> bit) & 1) | (((b1 >> bit) & 1) << 1) | (((b2 >> bit) & 1) << 2) |
                                    (((b3 >> bit) & 1) << 3));
    }
}

}  // namespace morvantis::machine
