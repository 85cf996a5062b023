#pragma once
// Reading a whole file into memory: the one way the programs, the tests and the fuzz targets do it.
#include <filesystem>
#include <optional>
#include <string>

namespace morvantis {

// The file's bytes, or nothing when it cannot be opened or read; errno then says why (a directory opens
// and fails to read). "-" is not special here.
std::optional<std::string> read_file(const std::filesystem::path& path);

}  // namespace morvantis
