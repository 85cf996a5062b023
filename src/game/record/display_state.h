#pragma once
// The display's records: the off-screen buffers, the picture bank, the dithering tables, the text
// state and the message bank. Plain data; the procedures that use them are in the other display headers.
#include <array>
#include <cstddef>
#include <cstdint>

namespace morvantis {

inline constexpr std::size_t scene_buffer_size = 65'536;
inline constexpr std::size_t decode_buffer_size = 32'768;
inline constexpr std::size_t picture_bank_size = 26'000;
inline constexpr std::size_t picture_bank_data_offset = 256;  // after the 128-entry offset table
inline constexpr std::size_t message_bank_size = 8'192;
inline constexpr int message_table_entries = 100;
inline constexpr std::size_t data_file_header_size = 5;  // every .bin file starts with 5 ignored bytes

inline constexpr int screen_rows = 200;
inline constexpr int picture_area_rows = 144;
inline constexpr std::size_t picture_area_plane_block = 11'520;  // 144 rows x 80 bytes
inline constexpr std::size_t full_screen_plane_block = 16'000;   // 200 rows x 80 bytes

using SceneBuffer = std::array<std::uint8_t, scene_buffer_size>;
using DecodeBuffer = std::array<std::uint8_t, decode_buffer_size>;

struct ScreenState {
    std::array<std::uint16_t, screen_rows> row_offsets{};
    SceneBuffer scene_buffer{};
    DecodeBuffer decode_buffer{};
};

struct PictureBank {
    std::array<std::uint8_t, picture_bank_size> buffer{};
};

// One dithering table: for each source colour, its first and second screen colour, each kept in the
// high four bits of its byte.
using DitherTable = std::array<std::array<std::uint8_t, 2>, 16>;

// How pictures are decoded and their cell rows turned into plane bytes: the plain table look-ups, or
// the same look-ups 16 or 32 bytes at a time with the x86 vector extensions. Every path gives the same
// bytes.
enum class DrawPath : std::uint8_t { scalar, ssse3, avx2 };

// One dithering table prepared for drawing (game/display/dithered_rows.h), with a copy of the table it
// was made from, so that it is made again only when the table changes.
struct DitherLookups {
    DitherTable made_from{};
    bool made = false;
    // By row parity, position (0-3) in the cell row and byte value: the plane bits of its four screen
    // pixels, plane p in bits 16p to 16p + 15.
    std::array<std::array<std::array<std::uint64_t, 256>, 4>, 2> by_byte{};
    // By row parity and plane: the 16-entry tables of the vector paths, for a byte's high source pixel
    // (its two plane bits shifted left by 2) and its low one.
    std::array<std::array<std::array<std::array<std::uint8_t, 16>, 2>, 4>, 2> by_nibble{};
};

struct DitherState {
    std::array<DitherTable, 2> tables{};  // filled with the built-in values by make_builtin_dither_tables()
    std::uint16_t dither_choice = 0;
    DrawPath draw_path = DrawPath::scalar;  // make_game: the best the processor has, or MORVANTIS_DRAW_PATH
    std::array<DitherLookups, 2> lookups{};
};

struct TextState {
    std::uint16_t row = 0;  // the TextCursor
    std::uint16_t column = 0;
    std::uint16_t text_line = 0;
    std::uint16_t text_margin = 0;
    std::uint16_t text_colour = 15;  // a plane mask
};

// Every message in a bank is closed by this byte; a bank holds at most 99 messages.
inline constexpr std::uint8_t message_terminator = 127;
inline constexpr int max_messages = 99;

struct MessageBank {
    std::array<std::uint8_t, message_bank_size> buffer{};
    std::array<std::uint16_t, message_table_entries> message_table{};
    std::uint16_t bytes_loaded = 0;     // bytes delivered by the last load
    std::uint16_t messages_loaded = 0;  // complete messages (terminators) of the last load, at most 99
};

}  // namespace morvantis
