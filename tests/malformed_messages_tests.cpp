// Message files that do not keep the format: no terminator in a full bank, more terminators than the
// table holds, codes whose arguments lie past the bank, positions off the grid. Loaded from a file and
// printed message by message, each prints what the decided reading gives and never leaves the grid.
#include <gtest/gtest.h>

#include <functional>

#include "game/display/messages.h"
#include "game/record/game.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "kit/data_file_writers.h"
#include "support/malformed_files.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using kit::Bytes;

Bytes with_header(Bytes body) {
    Bytes file = kit::bin_header('T');
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// `count` bytes of `glyph`, then `tail`.
Bytes run_then(std::size_t count, std::uint8_t glyph, const Bytes& tail) {
    Bytes body(count, glyph);
    body.insert(body.end(), tail.begin(), tail.end());
    return body;
}

TEST(MalformedMessages, EachFilePrintsWhatItsBytesGiveAndNothingElse) {
    struct Case {
        const char* what;
        Bytes body;
        int messages;           // how many the table holds
        int printing;           // how many of those change the screen
        bool fills_last_row;    // message 1 runs on to the last cell row
        int column_after = -1;  // where message 1 leaves the cursor, printed from (0, 0)
    };
    const Case cases[] = {
        {"8,192 bytes with no terminator", Bytes(message_bank_size, 'A'), 0, 0, false},
        {"200 terminators", Bytes(200, 127), 99, 0, false},
        {"200 one-letter messages",
         [] {
             Bytes b;
             for (int i = 0; i < 200; ++i) b.insert(b.end(), {'B', 127});
             return b;
         }(),
         99, 99, false},
        {"a terminator only past the 8,192 bytes read", run_then(message_bank_size, 'C', {127, 'D', 127}), 0,
         0, false},
        {"a colour code taking the bank's last byte, a terminator, as its colour",
         run_then(message_bank_size - 2, 'E', {27, 127}), 1, 1, true},
        {"a move code with one argument left in the bank", run_then(message_bank_size - 2, 'F', {31, 127}), 1,
         1, true},
        // Every terminator opens a message, arguments or not: message 1 moves and prints "H", message 2
        // is empty, message 3 is "H".
        {"a move code whose arguments are both terminators", Bytes{'G', 31, 127, 127, 'H', 127}, 3, 2, false},
        {"positions off the grid and newlines past the last row",
         Bytes{31, 255, 255, 'I', 13, 13, 13, 31, 0, 0, 'J', 31, 88, 104, 'K', 'L', 127}, 1, 1, false},
        {"colour codes outside both ranges", Bytes{27, 0, 'M', 27, 72, 'N', 27, 255, 'O', 27, 111, 127}, 1, 1,
         false},
        {"bytes without glyphs draw blank cells", Bytes{0, 1, 7, 12, 14, 26, 28, 30, 230, 255, 'P', 127}, 1,
         1, false, 11},
    };
    for (const Case& c : cases) {
        testing::TestRig rig;
        Game& g = *rig.game;
        set_graphics_mode(g);
        pointer_init(g);
        testing::write_new_file(rig.data, "texte0.bin", with_header(c.body));
        load_messages(g);
        EXPECT_EQ(g.messages.messages_loaded, c.messages) << c.what;

        int printing = 0;
        for (std::uint16_t n = 0; n <= message_table_entries + 1; ++n) {
            const testing::Planes before = testing::planes_of(rig.machine.ega);
            print_message(g, n);
            printing += testing::planes_of(rig.machine.ega) != before;
            EXPECT_TRUE(g.text.row <= 24 && g.text.column <= 39) << c.what << ", message " << n;
            EXPECT_TRUE(g.text.text_line <= 24 && g.text.text_margin <= 39) << c.what << ", message " << n;
            EXPECT_EQ(g.pointer.visible, 1) << c.what;
            if (n == 1 && c.fills_last_row) {
                EXPECT_EQ(g.text.row, 24) << c.what;
            }
            if (n == 1 && c.column_after >= 0) {
                EXPECT_EQ(g.text.column, c.column_after) << c.what;
            }
        }
        EXPECT_EQ(printing, c.printing) << c.what;
    }
}

}  // namespace
}  // namespace morvantis
