#pragma once
// The buffers obtained from DOS at start, and the one fatal error.
#include <cstdint>

namespace morvantis {

struct Game;

void allocate_screen_buffers(Game& g);
// The heap buffers (PictureBank, MessageBank, score): taken from the same memory; a failure is fatal too.
void allocate_heap_buffer(Game& g, std::uint32_t bytes);
[[noreturn]] void fatal_memory_error(Game& g, std::uint16_t error_number);
void print_error_code(Game& g, std::uint16_t value);

}  // namespace morvantis
