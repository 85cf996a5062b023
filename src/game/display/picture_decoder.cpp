#include "game/display/picture_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "game/files/data_files.h"
#include "game/record/game.h"

namespace morvantis {

namespace {

// The web toolchain's library has the compiler's bit cast but not yet std::bit_cast.
#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

constexpr int max_picture_columns = 40;
constexpr int max_picture_rows = 200;
constexpr std::size_t picture_header_size = 3;
constexpr std::size_t bytes_between_streams = 2;
constexpr int bank_table_entries = int(picture_bank_data_offset / 2);

// For each mask byte, the four strip bytes with every nibble whose pixel takes `colour1` set to F, in
// the order the bytes are stored.
constexpr std::array<std::uint32_t, 256> make_nibble_masks() {
    std::array<std::uint32_t, 256> masks{};
    for (int m = 0; m < 256; ++m) {
        std::array<std::uint8_t, 4> bytes{};
        for (int k = 0; k < 4; ++k) {
            const int high = (m >> (7 - 2 * k)) & 1;
            const int low = (m >> (6 - 2 * k)) & 1;
            bytes[std::size_t(k)] = std::uint8_t((high ? 0xF0 : 0) | (low ? 0x0F : 0));
        }
        masks[std::size_t(m)] = bit_cast<std::uint32_t>(bytes);
    }
    return masks;
}
constexpr std::array<std::uint32_t, 256> nibble_masks = make_nibble_masks();

// For each colour byte, colour0 in all eight nibbles, and colour0 XOR colour1 likewise: a cell row is
// then base XOR (difference AND the mask's nibbles).
struct ColourPair {
    std::uint32_t base, difference;
};
constexpr std::array<ColourPair, 256> make_colour_pairs() {
    std::array<ColourPair, 256> pairs{};
    for (unsigned b = 0; b < 256; ++b) {
        const std::uint32_t colour0 = ((b >> 4) & 8) | (b & 7);
        const std::uint32_t colour1 = (b >> 3) & 15;
        pairs[b] = {colour0 * 0x11111111u, (colour0 ^ colour1) * 0x11111111u};
    }
    return pairs;
}
constexpr std::array<ColourPair, 256> colour_pairs = make_colour_pairs();

inline std::uint32_t expanded_cell_row(std::uint8_t mask, std::uint8_t colour) {
    const ColourPair pair = colour_pairs[colour];
    return pair.base ^ (pair.difference & nibble_masks[mask]);
}

// Walks a stream's records from `position` over the first `total` bytes it yields, inside the bank.
// With `exact`, a record that would carry the stream past `total` is malformed (the mask stream, whose
// end is where the colour stream starts); otherwise the last record may go on, since the reader never
// asks for the bytes after `total`, and only the bytes taken have to lie in the bank. Gives the offset
// just after the last record walked.
std::optional<std::size_t> walk_stream(std::span<const std::uint8_t> bank, std::size_t position,
                                       std::size_t total, bool exact) {
    std::size_t produced = 0;
    while (produced < total) {
        if (position > bank.size() || bank.size() - position < 2) return std::nullopt;
        const std::size_t head = bank[position];
        const std::size_t length = head != 0 ? head : bank[position + 1];
        if (exact && length > total - produced) return std::nullopt;
        const std::size_t taken = std::min(length, total - produced);
        if (head == 0 && bank.size() - position - 2 < taken) return std::nullopt;
        produced += taken;
        position += head != 0 ? 2 : 2 + length;
    }
    return position;
}

// The run-length reader of one stream that walk_stream has found sound: the current record and what is
// left of it. A record is left only when a byte is asked for after its last one, and an empty literal
// record yields nothing and is passed over.
struct StreamReader {
    const std::uint8_t* record;
    std::size_t left = 0;
    bool repeat = false;

    explicit StreamReader(const std::uint8_t* first) : record(first) { start_record(); }

    void start_record() {
        repeat = record[0] != 0;
        left = repeat ? record[0] : record[1];
    }
    // Only called while bytes are still due, so a record with something in it follows.
    void next_record() {
        do {
            record += repeat ? 2 : 2 + std::size_t(record[1]);
            start_record();
        } while (left == 0);
    }
    std::uint8_t value() const { return record[1]; }
    const std::uint8_t* literal_bytes() const { return record + 2 + (std::size_t(record[1]) - left); }
};

// Both streams at once, in stretches over which each stays inside one record.
void expand_streams(StreamReader masks, StreamReader colours, std::size_t total, std::uint8_t* out) {
    for (std::size_t k = 0; k < total;) {
        if (masks.left == 0) masks.next_record();
        if (colours.left == 0) colours.next_record();
        const std::size_t n = std::min({masks.left, colours.left, total - k});
        std::uint8_t* row = out + 4 * k;
        if (masks.repeat && colours.repeat) {
            const std::uint32_t value = expanded_cell_row(masks.value(), colours.value());
            for (std::size_t i = 0; i < n; ++i) std::memcpy(row + 4 * i, &value, 4);
        } else if (masks.repeat) {
            const std::uint32_t m = nibble_masks[masks.value()];
            const std::uint8_t* c = colours.literal_bytes();
            for (std::size_t i = 0; i < n; ++i) {
                const ColourPair pair = colour_pairs[c[i]];
                const std::uint32_t value = pair.base ^ (pair.difference & m);
                std::memcpy(row + 4 * i, &value, 4);
            }
        } else if (colours.repeat) {
            const ColourPair pair = colour_pairs[colours.value()];
            const std::uint8_t* m = masks.literal_bytes();
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t value = pair.base ^ (pair.difference & nibble_masks[m[i]]);
                std::memcpy(row + 4 * i, &value, 4);
            }
        } else {
            const std::uint8_t* m = masks.literal_bytes();
            const std::uint8_t* c = colours.literal_bytes();
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t value = expanded_cell_row(m[i], c[i]);
                std::memcpy(row + 4 * i, &value, 4);
            }
        }
        masks.left -= n;
        colours.left -= n;
        k += n;
    }
}

}  // namespace

std::array<std::uint8_t, 4> expand_cell_row(std::uint8_t mask, std::uint8_t colour) {
    return bit_cast<std::array<std::uint8_t, 4>>(expanded_cell_row(mask, colour));
}

DecodedPicture decode_picture(std::span<const std::uint8_t> bank, std::size_t offset, DecodeBuffer& out) {
    if (offset >= bank.size() || bank.size() - offset < picture_header_size) return {};
    const int columns = bank[offset + 1] + 1;
    const int rows = (bank[offset + 2] + 1) * 8;
    const std::size_t total = std::size_t(columns) * std::size_t(rows);
    if (columns > max_picture_columns || rows > max_picture_rows || total * 4 > out.size()) return {};

    // Both streams are walked first, so that nothing is decoded from a picture that does not fit.
    const std::size_t mask_start = offset + picture_header_size;
    const auto mask_end = walk_stream(bank, mask_start, total, /*exact=*/true);
    if (!mask_end || bank.size() - *mask_end < bytes_between_streams) return {};
    const std::size_t colour_start = *mask_end + bytes_between_streams;
    if (!walk_stream(bank, colour_start, total, /*exact=*/false)) return {};

    // Stream byte k is row k mod H of strip k / H, which is exactly cell row k of the strip layout.
    expand_streams(StreamReader(bank.data() + mask_start), StreamReader(bank.data() + colour_start), total,
                   out.data());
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
