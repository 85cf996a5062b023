/*
 * Checks how a message bank's buffer is divided into messages, and how a chapter's text file gets
 * into that buffer. The scan tests fill the buffer directly through put_messages and pass its byte
 * count to scan_message_table, which sets the start offsets and both load counts. The load tests
 * write a texte file into the rig's data directory and run load_messages, so file choice, header,
 * size limit and read failure are covered too.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/display/messages.h"
#include "game/record/game.h"
#include "kit/data_file_writers.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using kit::Bytes;

// The bank's buffer as a message file of `messages` would leave it; returns the bytes put there.
std::uint16_t put_messages(MessageBank& bank, const std::vector<Bytes>& messages) {
    const Bytes file = kit::message_file(messages);
    std::copy(file.begin() + data_file_header_size, file.end(), bank.buffer.begin());
    // The count leaves out the header, so it is also the offset just past the last terminator.
    return std::uint16_t(file.size() - data_file_header_size);
}

TEST(ScanMessageTable, EachTerminatorStartsTheNextEntry) {
    MessageBank bank;
    bank.message_table.fill(4321);
    // With terminators the messages take 3, 1 and 4 bytes: they start at 0, 3 and 4, and size is
    // 8.
    const std::uint16_t size = put_messages(bank, {{'a', 'b'}, {}, {'c', 'd', 'e'}});
    bank.buffer[size] = message_terminator;  // beyond the bytes read: not a terminator of this load
    scan_message_table(bank, size);
    EXPECT_EQ(bank.message_table[0], 0);
    EXPECT_EQ(bank.message_table[1], 3);
    EXPECT_EQ(bank.message_table[2], 4);
    EXPECT_EQ(bank.message_table[3], 8) << "just past the third terminator";
    EXPECT_EQ(bank.message_table[4], 4321) << "entries beyond keep their values";
    EXPECT_EQ(bank.messages_loaded, 3);
    EXPECT_EQ(bank.bytes_loaded, size);
}

TEST(ScanMessageTable, TerminatorsPastThe99thAreIgnored) {
    MessageBank bank;
    std::vector<Bytes> messages;
    // One letter and its terminator make two bytes, so message i starts at 2 * i.
    for (int i = 0; i < 120; ++i) messages.push_back({std::uint8_t('A' + i % 26)});
    scan_message_table(bank, put_messages(bank, messages));
    EXPECT_EQ(bank.messages_loaded, 99);
    EXPECT_EQ(bank.message_table[98], 2 * 98);
    EXPECT_EQ(bank.message_table[99], 2 * 99);
}

TEST(ScanMessageTable, AnEmptyLoadHasNoMessages) {
    MessageBank bank;
    // A scan that looked at even one byte despite the zero size would count a message here.
    bank.buffer.fill(message_terminator);
    scan_message_table(bank, 0);
    EXPECT_EQ(bank.messages_loaded, 0);
    EXPECT_EQ(bank.message_table[0], 0);
}

TEST(LoadMessages, ReadsTheChaptersFileAfterItsHeader) {
    testing::TestRig rig;
    Game& g = *rig.game;
    g.story.chapter = 4;
    g.messages.buffer.fill(0xEE);
    rig.data.write("texte4.bin", kit::message_file({{'h', 'i'}, {'y', 'o'}}));
    load_messages(g);
    EXPECT_EQ(rig.machine.dos.files_opened(), std::vector<std::string>{"texte4.bin"});
    EXPECT_EQ(Bytes(g.messages.buffer.begin(), g.messages.buffer.begin() + 7),
              (Bytes{'h', 'i', 127, 'y', 'o', 127, 0xEE}));
    EXPECT_EQ(g.messages.messages_loaded, 2);
    EXPECT_EQ(g.messages.message_table[1], 3);
}

TEST(LoadMessages, UsesOnlyTheFirst8192BytesAfterTheHeader) {
    testing::TestRig rig;
    Game& g = *rig.game;
    Bytes file = kit::bin_header('T');
    // The header is counted in the new size, so the text fills the bank exactly and its closing
    // terminator lands at offset 8191.
    file.resize(data_file_header_size + message_bank_size, 'x');
    file.back() = message_terminator;
    file.push_back(message_terminator);  // byte 8193: never read
    rig.data.write("texte0.bin", file);
    load_messages(g);
    EXPECT_EQ(g.messages.bytes_loaded, 8192);
    EXPECT_EQ(g.messages.messages_loaded, 1);
    EXPECT_EQ(g.messages.message_table[1], 8192);
}

TEST(LoadMessages, AFailedReadLoadsNoMessages) {
    testing::TestRig rig;
    Game& g = *rig.game;
    g.story.chapter = 6;
    // A count left from an earlier load, which the failed one must clear.
    g.messages.messages_loaded = 7;
    rig.data.write("texte6.bin", Bytes(100, 1));
    rig.machine.dos.set_fault_hook([](machine::FileStep step) {
        return step == machine::FileStep::read ? machine::StepFault::fail : machine::StepFault::none;
    });
    load_messages(g);
    EXPECT_EQ(g.messages.messages_loaded, 0);
    EXPECT_EQ(g.messages.bytes_loaded, 0);
}

}  // namespace
}  // namespace morvantis
