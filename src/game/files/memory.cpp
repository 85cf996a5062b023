/*
 * Claims memory from DOS and looks only at whether each request succeeded; the block itself is not
 * kept here. A refused request prints its error code and a message, then ends the program with
 * status 1, so callers need no failure path.
 */
#include "game/files/memory.h"

#include <array>

#include "game/record/display_state.h"
#include "game/record/game.h"

namespace morvantis {

void allocate_screen_buffers(Game& g) {
    for (const std::uint32_t bytes : {std::uint32_t(scene_buffer_size), std::uint32_t(decode_buffer_size)}) {
        const machine::DosAllocation a = g.machine.dos.allocate(bytes);  // 4096, then 2048 paragraphs
        if (!a.ok) fatal_memory_error(g, a.error);
    }
}

void allocate_heap_buffer(Game& g, std::uint32_t bytes) {
    const machine::DosAllocation a = g.machine.dos.allocate(bytes);
    if (!a.ok) fatal_memory_error(g, a.error);
}

void fatal_memory_error(Game& g, std::uint16_t error_number) {
    print_error_code(g, error_number);
    g.machine.dos.console_write("erreur d'allocation memoire\r\n\a");
    g.machine.dos.terminate(1, machine::RunEnd::fatal);
}

void print_error_code(Game& g, std::uint16_t value) {
    // Each shift brings one group of four bits down, highest first, and the mask keeps the index
    // within 0-15: value 8 prints as <0008>.
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::array<char, 8> text = {'<',
                                      digits[(value >> 12) & 15],
                                      digits[(value >> 8) & 15],
                                      digits[(value >> 4) & 15],
                                      digits[value & 15],
                                      '>',
                                      '\r',
                                      '\n'};
    // The length is passed along because the array has no closing zero.
    g.machine.dos.console_write(std::string_view(text.data(), text.size()));
}

}  // namespace morvantis
