#pragma once
// Names the player or a script writes are matched without regard to case ("pgdn", "PgDn"), in ASCII.
#include <cctype>
#include <cstddef>
#include <string_view>

namespace morvantis {

inline bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace morvantis
