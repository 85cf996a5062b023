#pragma once
// The EGA adapter as the game uses it: four bit planes of 16,000 bytes (mode 0Eh, 640 x 200, 16 colours),
// the sequencer's map mask for writes and the graphics controller's read map select for reads.
//
//   port 3C4h  sequencer index      index 2: map mask, bit p enables writes to plane p
//   port 3C5h  sequencer data
//   port 3CEh  graphics index       index 4: read map select, plane 0-3 that reads come from
//   port 3CFh  graphics data
//
// Write mode 0 with every bit of the bit mask enabled and no set/reset is the only mode modelled: the
// game never leaves it. Offsets past a plane's 16,000 bytes are ignored (reads give 0).
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace morvantis::machine {

enum class VideoMode : std::uint8_t {
    text_80x25 = 0x03,
    ega_640x200x16 = 0x0E,
};

inline constexpr std::uint16_t port_sequencer_index = 0x3C4;
inline constexpr std::uint16_t port_sequencer_data = 0x3C5;
inline constexpr std::uint16_t port_graphics_index = 0x3CE;
inline constexpr std::uint16_t port_graphics_data = 0x3CF;
inline constexpr std::uint8_t sequencer_map_mask = 2;
inline constexpr std::uint8_t graphics_read_map_select = 4;

// The standard 16-colour EGA palette (the power-on palette registers), as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> ega_palette_rgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

class Ega final {
  public:
    static constexpr int plane_count = 4;
    static constexpr std::size_t plane_bytes = 16'000;
    static constexpr int bytes_per_row = 80;
    static constexpr int width_pixels = 640;
    static constexpr int height_pixels = 200;
    using Plane = std::array<std::uint8_t, plane_bytes>;

    // Inline: the pointer and the text select planes a dozen times for a few dozen bytes.
    void out(std::uint16_t port, std::uint8_t value) {
        switch (port) {
            case port_sequencer_index:
                sequencer_index_ = value;
                break;
            case port_sequencer_data:
                if (sequencer_index_ == sequencer_map_mask) map_mask_ = value & 0x0F;
                break;
            case port_graphics_index:
                graphics_index_ = value;
                break;
            case port_graphics_data:
                if (graphics_index_ == graphics_read_map_select) read_map_ = value & 0x03;
                break;
            default:
                break;
        }
    }
    std::uint8_t in(std::uint16_t port) const;

    // A processor write into video memory: reaches every plane enabled in the map mask.
    void write(std::size_t offset, std::uint8_t value) {
        if (offset >= plane_bytes) return;
        for (int p = 0; p < plane_count; ++p)
            if (map_mask_ & (1u << p)) planes_[p][offset] = value;
    }
    // A run of processor writes (REP MOVSW): `count` bytes from `source` to consecutive offsets.
    void write_block(std::size_t offset, const std::uint8_t* source, std::size_t count);
    // `rows` runs of `width` bytes from consecutive source bytes, `stride` bytes apart on the screen (a
    // REP MOVSB per screen row, as a glyph cell is written). Inline, so that a caller's fixed cell size
    // unrolls the loops; a run that lies wholly inside the planes is copied without a test per byte.
    void write_rows(std::size_t offset, const std::uint8_t* source, std::size_t width, std::size_t rows,
                    std::size_t stride) {
        if (width == 0 || rows == 0) return;  // nothing to write, and perhaps no buffer to write from
        if (!rows_inside(offset, width, rows, stride))
            return write_rows_clipped(offset, source, width, rows, stride);
        for (unsigned planes = map_mask_; planes != 0; planes &= planes - 1) {
            std::uint8_t* plane = planes_[std::size_t(std::countr_zero(planes))].data() + offset;
            for (std::size_t r = 0; r < rows; ++r) std::memcpy(plane + r * stride, source + r * width, width);
        }
    }
    // What clearing the runs with every plane enabled and then `write_rows` leave: the source in the
    // planes of the map mask, 0 in the others. One pass over the planes instead of two, as a glyph's cell
    // is cleared and drawn; the map mask is the second pass's.
    void write_rows_over_cleared(std::size_t offset, const std::uint8_t* source, std::size_t width,
                                 std::size_t rows, std::size_t stride) {
        if (width == 0 || rows == 0) return;  // nothing to write, and perhaps no buffer to write from
        if (!rows_inside(offset, width, rows, stride))
            return write_rows_over_cleared_clipped(offset, source, width, rows, stride);
        for (unsigned p = 0; p < plane_count; ++p) {
            std::uint8_t* plane = planes_[p].data() + offset;
            if (map_mask_ & (1u << p)) {
                for (std::size_t r = 0; r < rows; ++r)
                    std::memcpy(plane + r * stride, source + r * width, width);
            } else {
                for (std::size_t r = 0; r < rows; ++r) std::memset(plane + r * stride, 0, width);
            }
        }
    }
    // The reads of `write_rows`' runs into consecutive bytes of `destination`, from the plane of the read
    // map select; what lies past the plane's end reads as 0.
    void read_rows(std::size_t offset, std::uint8_t* destination, std::size_t width, std::size_t rows,
                   std::size_t stride) const {
        if (width == 0 || rows == 0) return;  // nothing to read, and perhaps no buffer to read into
        if (!rows_inside(offset, width, rows, stride))
            return read_rows_clipped(offset, destination, width, rows, stride);
        const std::uint8_t* plane = planes_[read_map_].data() + offset;
        if (std::endian::native == std::endian::little && width == 2 && rows == 8) {
            // A cell's 8 rows gathered into two words and stored as such: its reader loads it in words,
            // and a load that spans several smaller stores waits until they have all gone out.
            std::uint64_t words[2] = {0, 0};
            for (std::size_t r = 0; r < 8; ++r) {
                std::uint16_t run;
                std::memcpy(&run, plane + r * stride, 2);
                words[r / 4] |= std::uint64_t(run) << (16 * (r % 4));
            }
            std::memcpy(destination, words, 16);
            return;
        }
        for (std::size_t r = 0; r < rows; ++r)
            std::memcpy(destination + r * width, plane + r * stride, width);
    }
    // Plane p's memory, for a writer that forms whole rows in place, plane after plane, as a run of
    // block writes with that plane alone in the map mask would leave them.
    std::uint8_t* plane_memory(int p) { return planes_[p].data(); }
    // A processor read from video memory: comes from the plane chosen by the read map select.
    std::uint8_t read(std::size_t offset) const {
        return offset < plane_bytes ? planes_[read_map_][offset] : 0;
    }

    // BIOS video service, set mode. Mode 0Eh clears all four planes to colour 0; mode 03h leaves the
    // planes as they are (text mode shows other memory) and so keeps the last graphics picture.
    void set_mode(VideoMode mode);
    void set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line);

    VideoMode mode() const { return mode_; }
    std::uint8_t map_mask() const { return map_mask_; }
    std::uint8_t read_map() const { return read_map_; }
    std::uint8_t cursor_start_line() const { return cursor_start_; }
    std::uint8_t cursor_end_line() const { return cursor_end_; }
    const Plane& plane(int p) const { return planes_[p]; }

    // The colour number 0-15 of a screen pixel: the sum of its plane bits.
    std::uint8_t pixel(int x, int y) const;
    // All 640 x 200 colour numbers, rows from the top, each row left to right.
    void colour_numbers(std::array<std::uint8_t, width_pixels * height_pixels>& out) const;

  private:
    // The same runs where some of their bytes lie past a plane's end, one byte at a time.
    void write_rows_clipped(std::size_t offset, const std::uint8_t* source, std::size_t width,
                            std::size_t rows, std::size_t stride);
    void write_rows_over_cleared_clipped(std::size_t offset, const std::uint8_t* source, std::size_t width,
                                         std::size_t rows, std::size_t stride);
    void read_rows_clipped(std::size_t offset, std::uint8_t* destination, std::size_t width, std::size_t rows,
                           std::size_t stride) const;
    // Whether every byte of the runs lies inside a plane, so that no byte needs its own test.
    static bool rows_inside(std::size_t offset, std::size_t width, std::size_t rows, std::size_t stride) {
        if (rows == 0) return true;
        if (width > plane_bytes || offset > plane_bytes - width) return false;
        // How far past `offset` the last run may start.
        const std::size_t room = plane_bytes - width - offset;
        return stride == 0 || rows - 1 <= room / stride;
    }

    std::array<Plane, plane_count> planes_{};
    std::uint8_t sequencer_index_ = 0;
    std::uint8_t graphics_index_ = 0;
    std::uint8_t map_mask_ = 0x0F;
    std::uint8_t read_map_ = 0;
    VideoMode mode_ = VideoMode::text_80x25;
    std::uint8_t cursor_start_ = 6;
    std::uint8_t cursor_end_ = 7;
};

}  // namespace morvantis::machine
