#pragma once
// The release both programs report with --version, and the manual pages and metainfo name.
#include <string_view>

namespace morvantis {

inline constexpr std::string_view release_version = "0.1.0";

}  // namespace morvantis
