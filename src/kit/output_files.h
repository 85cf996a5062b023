#pragma once
// Reading the kit's inputs and writing its outputs, through the programs' shared reader and writer
// (common/read_file.h, common/replace_file.h). An output is written whole or not at all: into a
// temporary file beside it, renamed over it only once every byte is written and synced, so a failed or
// interrupted command never leaves a partial file behind. An input is a regular file of at most what
// its kind can hold.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/read_file.h"
#include "game/record/display_state.h"
#include "game/record/music_state.h"
#include "game/record/story_records.h"
#include "kit/data_file_writers.h"
#include "kit/kit_result.h"

namespace morvantis::kit {

// The most a data file of each kind can hold that the game reads: its requests, with the 5-byte header
// of the ".bin" files. A longer file is refused rather than read.
inline constexpr std::size_t bin_header_size = 5;
inline constexpr std::size_t picture_file_limit = bin_header_size + picture_bank_size;
inline constexpr std::size_t message_file_limit = bin_header_size + message_bank_size;
inline constexpr std::size_t score_file_limit = bin_header_size + music_score_size;
inline constexpr std::size_t story_file_limit = story_file_size;
inline constexpr std::size_t slot_file_limit = slot_file_size;
inline constexpr std::size_t palette_file_limit = 64;

// A whole file out; false when it cannot be written.
bool write_file(const std::string& path, const Bytes& bytes);

// The whole input, refused with its reason when it is not a regular file or is longer than `limit`.
Result<Bytes> read_input(const std::string& path, std::size_t limit = default_read_limit);
std::string as_text(const Bytes& bytes);

std::optional<Problem> write_output(const std::string& path, std::span<const std::uint8_t> bytes);
std::optional<Problem> write_output(const std::string& path, std::string_view text);

}  // namespace morvantis::kit
