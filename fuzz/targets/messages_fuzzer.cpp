// The message loader and printer.
//
// Input: a control byte (bit 0: an earlier file is loaded first, whose bytes stay behind a shorter one;
// bit 1: the chapter-title digit 5 is in force, so the printer leaves the pointer alone; bit 2: the
// pointer is up), the number of the first message printed, the earlier file's length (16-bit), the
// earlier file, then the file under test. The message table must find exactly the terminators of the
// bytes the last load delivered, and printing must keep the text cursor and the colour inside their
// ranges: two messages from the first, message 0, the first number past those loaded, 100 and 101.
// (A message may run on to the bank's end, its terminators taken as arguments of codes 27 and 31:
// printing every message would make one input cost a hundred banks of glyphs.)
#include <algorithm>
#include <vector>

#include "game/display/messages.h"
#include "game/record/game.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "support/fuzz_check.h"
#include "support/fuzz_game.h"
#include "support/fuzz_input.h"

using namespace morvantis;
using namespace morvantis::fuzz;

namespace {

void check_table(const Game& g, std::span<const std::uint8_t> file) {
    const std::size_t delivered = file.size() > data_file_header_size
                                      ? std::min(file.size() - data_file_header_size, message_bank_size)
                                      : 0;
    const auto messages = file.subspan(std::min(file.size(), data_file_header_size), delivered);
    FUZZ_CHECK(g.messages.bytes_loaded == delivered);
    FUZZ_CHECK(g.messages.message_table[0] == 0);
    int k = 0;
    for (std::size_t i = 0; i < messages.size() && k < max_messages; ++i)
        if (messages[i] == message_terminator) {
            ++k;
            FUZZ_CHECK(g.messages.message_table[std::size_t(k)] == i + 1);
        }
    FUZZ_CHECK(g.messages.messages_loaded == k);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t control = in.byte();
    const std::uint8_t first = in.byte();
    const auto earlier = in.bytes(in.word());
    const auto file = in.rest();

    const std::string& directory = scratch_directory();
    FuzzGame run(directory, {});
    Game& g = *run.game;
    set_graphics_mode(g);
    if (control & 4) pointer_init(g);
    if (control & 1) {
        write_file(directory + "/texte0.bin", earlier);
        load_messages(g);
    }
    write_file(directory + "/texte0.bin", file);
    load_messages(g);
    check_table(g, file);

    if (control & 2) g.story.chapter = 5;
    std::vector<std::uint16_t> numbers = {0, std::uint16_t(g.messages.messages_loaded + 1), 100, 101};
    for (int k = 0; k < 2; ++k) numbers.push_back(std::uint16_t(first + k));
    for (const std::uint16_t n : numbers) {
        const std::uint16_t colour_before = g.text.text_colour;
        print_message(g, n);
        if (n == 0 || n > g.messages.messages_loaded) FUZZ_CHECK(g.text.text_colour == colour_before);
        check_invariants(g, true);
    }
    new_line(g);
    check_invariants(g, true);
    return 0;
}
