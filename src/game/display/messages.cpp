#include "game/display/messages.h"

#include <algorithm>

#include "game/files/data_files.h"
#include "game/record/game.h"

namespace morvantis {

void scan_message_table(MessageBank& bank, std::uint16_t bytes_read) {
    const std::size_t scanned = std::min<std::size_t>(bytes_read, bank.buffer.size());
    bank.message_table[0] = 0;
    // Each terminator opens the next entry. The table has room for 99 of them; terminators past the
    // 99th close no message that could be printed and are passed over.
    int k = 1;
    for (std::size_t i = 0; i < scanned && k <= max_messages; ++i)
        if (bank.buffer[i] == message_terminator) bank.message_table[std::size_t(k++)] = std::uint16_t(i + 1);
    bank.bytes_loaded = std::uint16_t(scanned);
    bank.messages_loaded = std::uint16_t(k - 1);
}

void load_messages(Game& g) {
    const FileName name = chapter_file_name(g, "texte0.bin");
    const int handle = open_data_file(g, name.c_str());
    auto& buffer = g.messages.buffer;
    // The header is read into the buffer and then overwritten by the messages; the buffer is not
    // cleared, so what a short file does not reach keeps an earlier load's bytes.
    g.machine.dos.read(handle, buffer.data(), std::uint16_t(data_file_header_size));
    const int read = g.machine.dos.read(handle, buffer.data(), std::uint16_t(buffer.size()));
    g.machine.dos.close(handle);
    scan_message_table(g.messages, std::uint16_t(read > 0 ? read : 0));
}

}  // namespace morvantis
