#include "game/display/picture_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define MORVANTIS_X86_DECODE 1
#include <immintrin.h>
#endif

#include "game/display/dithered_rows.h"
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

#ifdef MORVANTIS_X86_DECODE
// Sixteen cell rows of two literal stretches at once: per byte, colour0 and colour0 XOR colour1 in
// both nibbles (a 16-entry look-up of each 4-bit colour), the mask's four 2-bit pixel pairs as nibble
// masks (a 4-entry look-up), then the four bytes of each cell row interleaved. Returns how many of
// the n cell rows it wrote (a multiple of 16).
__attribute__((target("ssse3"))) std::size_t expand_literals_ssse3(const std::uint8_t* m,
                                                                   const std::uint8_t* c, std::size_t n,
                                                                   std::uint8_t* out) {
    const __m128i both_nibbles =
        _mm_setr_epi8(0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, char(0x88), char(0x99), char(0xAA),
                      char(0xBB), char(0xCC), char(0xDD), char(0xEE), char(0xFF));
    const __m128i pair_masks =
        _mm_setr_epi8(0x00, 0x0F, char(0xF0), char(0xFF), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i low3 = _mm_set1_epi8(7);
    const __m128i bit3 = _mm_set1_epi8(8);
    const __m128i low4 = _mm_set1_epi8(15);
    const __m128i low2 = _mm_set1_epi8(3);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
        const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        // colour0 = bit 7 as bit 3, bits 0-2; colour1 = bits 3-6. The 16-bit shifts bring bits across
        // from the neighbouring byte only into places the masks drop.
        const __m128i colour0 =
            _mm_or_si128(_mm_and_si128(colour, low3), _mm_and_si128(_mm_srli_epi16(colour, 4), bit3));
        const __m128i colour1 = _mm_and_si128(_mm_srli_epi16(colour, 3), low4);
        const __m128i base = _mm_shuffle_epi8(both_nibbles, colour0);
        const __m128i difference = _mm_shuffle_epi8(both_nibbles, _mm_xor_si128(colour0, colour1));
        __m128i bytes[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i pair = _mm_and_si128(_mm_srli_epi16(mask, 6 - 2 * k), low2);
            bytes[k] = _mm_xor_si128(base, _mm_and_si128(difference, _mm_shuffle_epi8(pair_masks, pair)));
        }
        const __m128i b01_low = _mm_unpacklo_epi8(bytes[0], bytes[1]);
        const __m128i b01_high = _mm_unpackhi_epi8(bytes[0], bytes[1]);
        const __m128i b23_low = _mm_unpacklo_epi8(bytes[2], bytes[3]);
        const __m128i b23_high = _mm_unpackhi_epi8(bytes[2], bytes[3]);
        __m128i* row = reinterpret_cast<__m128i*>(out + 4 * i);
        _mm_storeu_si128(row + 0, _mm_unpacklo_epi16(b01_low, b23_low));
        _mm_storeu_si128(row + 1, _mm_unpackhi_epi16(b01_low, b23_low));
        _mm_storeu_si128(row + 2, _mm_unpacklo_epi16(b01_high, b23_high));
        _mm_storeu_si128(row + 3, _mm_unpackhi_epi16(b01_high, b23_high));
    }
    return i;
}
#endif

// Both streams at once, in stretches over which each stays inside one record.
void expand_streams(StreamReader masks, StreamReader colours, std::size_t total, std::uint8_t* out,
                    [[maybe_unused]] bool vector) {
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
            std::size_t i = 0;
#ifdef MORVANTIS_X86_DECODE
            if (vector) i = expand_literals_ssse3(m, c, n, row);
#endif
            for (; i < n; ++i) {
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

DecodedPicture decode_picture(std::span<const std::uint8_t> bank, std::size_t offset, DecodeBuffer& out,
                              DrawPath path) {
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
                   out.data(), path != DrawPath::scalar && draw_path_supported(DrawPath::ssse3));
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
