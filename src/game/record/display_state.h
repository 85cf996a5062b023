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

struct DitherState {
    std::array<DitherTable, 2> tables{};  // filled with the built-in values by make_builtin_dither_tables()
    std::uint16_t dither_choice = 0;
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
