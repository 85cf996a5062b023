#pragma once
#include <array>
#include <cstdint>

namespace morvantis {

struct PointerState {
    std::uint16_t row = 0;  // the PointerCell: rows 1-23, columns 1-38 once the pointer is up
    std::uint16_t column = 0;
    std::uint8_t visible = 0;                     // pointer_visible
    std::array<std::uint8_t, 64> restore_copy{};  // plane x 16 + row x 2 + byte
    std::array<std::uint8_t, 64> blend_copy{};
};

struct KeyboardState {
    std::uint8_t previous_key = 1;  // 0: the byte being handled is the second byte of an extended key
};

}  // namespace morvantis
