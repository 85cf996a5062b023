#pragma once
// Reading the kit's inputs and writing its outputs. An output is written whole or not at all: into a
// temporary file beside it, renamed over it only once every byte is written, so a failed command never
// leaves a partial file behind.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kit/data_file_writers.h"
#include "kit/kit_result.h"

namespace morvantis::kit {

// A whole file out as it stands; false when the C library reports an error (errno says which).
bool write_file(const std::string& path, const Bytes& bytes);

// A whole input file; a directory, or a file that cannot be read, is a problem that names it and says why.
Result<Bytes> read_input(const std::string& path);
std::string as_text(const Bytes& bytes);

// A temporary name in the same directory as `path`, unused at the moment of the call.
std::string temporary_path_for(const std::string& path);
// Renames `temporary` over `path`; removes it when that fails.
std::optional<Problem> commit_temporary(const std::string& temporary, const std::string& path);

std::optional<Problem> write_output(const std::string& path, std::span<const std::uint8_t> bytes);
std::optional<Problem> write_output(const std::string& path, std::string_view text);

}  // namespace morvantis::kit
