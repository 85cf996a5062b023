#include "display/picture_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "driver/game.h"
#include "files/data_files.h"

namespace morvantis {

namespace {

constexpr int max_picture_columns = 40;
constexpr int max_picture_rows = 200;
constexpr std::size_t max_cell_rows = std::size_t(max_picture_columns) * max_picture_rows;
constexpr std::size_t picture_header_size = 3;
constexpr std::size_t bytes_between_streams = 2;
constexpr int bank_table_entries = int(picture_bank_data_offset / 2);

// For each mask byte, the four strip bytes with every nibble whose pixel takes `colour1` set to F, in
// the order the bytes are stored: a cell row is then (colour0 nibbles AND NOT m) OR (colour1 nibbles AND m).
constexpr std::array<std::uint32_t, 256> make_nibble_masks() {
    std::array<std::uint32_t, 256> masks{};
    for (int m = 0; m < 256; ++m) {
        std::array<std::uint8_t, 4> bytes{};
        for (int k = 0; k < 4; ++k) {
            const int high = (m >> (7 - 2 * k)) & 1;
            const int low = (m >> (6 - 2 * k)) & 1;
            bytes[std::size_t(k)] = std::uint8_t((high ? 0xF0 : 0) | (low ? 0x0F : 0));
        }
        masks[std::size_t(m)] = std::bit_cast<std::uint32_t>(bytes);
    }
    return masks;
}
constexpr std::array<std::uint32_t, 256> nibble_masks = make_nibble_masks();

inline std::uint32_t expanded_cell_row(std::uint8_t mask, std::uint8_t colour) {
    const std::uint32_t colour0 = std::uint32_t(((colour >> 4) & 8) | (colour & 7));
    const std::uint32_t colour1 = std::uint32_t((colour >> 3) & 15);
    const std::uint32_t m = nibble_masks[mask];
    return ((colour0 * 0x11111111u) & ~m) | ((colour1 * 0x11111111u) & m);
}

// Expands the mask stream, which must yield exactly `total` bytes: a record that would carry it past
// `total` is malformed. Gives the offset just after its last record.
std::optional<std::size_t> expand_mask_stream(std::span<const std::uint8_t> bank, std::size_t position, std::size_t total,
                               std::uint8_t* out) {
    std::size_t produced = 0;
    while (produced < total) {
        if (bank.size() - position < 2) return std::nullopt;
        const std::size_t head = bank[position];
        const std::size_t second = bank[position + 1];
        if (head != 0) {
            if (head > total - produced) return std::nullopt;
            std::memset(out + produced, int(second), head);
            produced += head;
            position += 2;
        } else {
            if (second > total - produced || bank.size() - position - 2 < second) return std::nullopt;
            std::memcpy(out + produced, bank.data() + position + 2, second);
            produced += second;
            position += 2 + second;
        }
    }
    return position;
}

// Expands the first `total` bytes of the colour stream. Its last record may go on past `total`: the
// reader never asks for those bytes, so only the ones taken have to lie inside the bank.
bool expand_colour_stream(std::span<const std::uint8_t> bank, std::size_t position, std::size_t total,
                          std::uint8_t* out) {
    std::size_t produced = 0;
    while (produced < total) {
        if (position > bank.size() || bank.size() - position < 2) return false;
        const std::size_t head = bank[position];
        const std::size_t second = bank[position + 1];
        if (head != 0) {
            const std::size_t taken = std::min(head, total - produced);
            std::memset(out + produced, int(second), taken);
            produced += taken;
            position += 2;
        } else {
            const std::size_t taken = std::min(second, total - produced);
            if (bank.size() - position - 2 < taken) return false;
            std::memcpy(out + produced, bank.data() + position + 2, taken);
            produced += taken;
            position += 2 + second;
        }
    }
    return true;
}

}  // namespace

std::array<std::uint8_t, 4> expand_cell_row(std::uint8_t mask, std::uint8_t colour) {
    return std::bit_cast<std::array<std::uint8_t, 4>>(expanded_cell_row(mask, colour));
}

DecodedPicture decode_picture(std::span<const std::uint8_t> bank, std::size_t offset, DecodeBuffer& out) {
    if (offset >= bank.size() || bank.size() - offset < picture_header_size) return {};
    const int columns = bank[offset + 1] + 1;
    const int rows = (bank[offset + 2] + 1) * 8;
    const std::size_t total = std::size_t(columns) * std::size_t(rows);
    if (columns > max_picture_columns || rows > max_picture_rows || total * 4 > out.size()) return {};

    std::array<std::uint8_t, max_cell_rows> masks;
    std::array<std::uint8_t, max_cell_rows> colours;
    const auto mask_end = expand_mask_stream(bank, offset + picture_header_size, total, masks.data());
    if (!mask_end || bank.size() - *mask_end < bytes_between_streams) return {};
    if (!expand_colour_stream(bank, *mask_end + bytes_between_streams, total, colours.data())) return {};

    // Stream byte k is row k mod H of strip k / H, which is exactly cell row k of the strip layout.
    for (std::size_t k = 0; k < total; ++k) {
        const std::uint32_t row = expanded_cell_row(masks[k], colours[k]);
        std::memcpy(out.data() + 4 * k, &row, 4);
    }
    return DecodedPicture{true, std::uint16_t(8 * columns), std::uint16_t(rows)};
}

std::optional<std::size_t> bank_picture_offset(std::span<const std::uint8_t> bank, int n) {
    if (n < 1 || n > bank_table_entries || bank.size() < picture_bank_data_offset) return std::nullopt;
    const std::size_t entry = std::size_t(2 * (n - 1));
    return picture_bank_data_offset + ((std::size_t(bank[entry]) << 8) | bank[entry + 1]);
}

void load_picture_bank(Game& g, const char* name_template) {
    const FileName name = chapter_file_name(g, name_template);
    const int handle = open_data_file(g, name.c_str());
    // The header lands at the start of the buffer and the body then overwrites it. What a short body
    // does not reach keeps what the previous file left there.
    auto& buffer = g.pictures.buffer;
    g.machine.dos.read(handle, buffer.data(), std::uint16_t(data_file_header_size));
    g.machine.dos.read(handle, buffer.data(), std::uint16_t(buffer.size()));
    g.machine.dos.close(handle);
}

}  // namespace morvantis
