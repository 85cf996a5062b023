#include "programs/morvantis/slot_view.h"

#include <algorithm>
#include <memory>

#include "game/display/messages.h"
#include "game/driver/command_reader.h"
#include "game/files/data_files.h"
#include "game/record/rules.h"
#include "game/story/saved_games.h"
#include "programs/morvantis/spoken_text.h"

namespace morvantis {

void SlotPromptWitness::shown(const Game& g, Shown what, std::uint16_t number, std::uint16_t) {
    // A chapter's opening prints its title from the titles' own file, where message 3 is chapter 2's.
    if (what == Shown::message && number == message_slot_prompt && g.story.chapter != chapter_titles_digit)
        asking_ = true;
}

void SlotPromptWitness::text_cleared(const Game&) {
    asking_ = false;
}

std::string chapter_title(std::string_view titles, int chapter) {
    if (chapter < 0 || titles.size() <= data_file_header_size) return {};
    // As the game loads it: the header passed over, as much of the rest as the bank holds.
    const auto bank = std::make_unique<MessageBank>();
    const std::string_view body = titles.substr(data_file_header_size);
    const std::size_t size = std::min(body.size(), bank->buffer.size());
    std::copy_n(body.begin(), size, bank->buffer.begin());
    scan_message_table(*bank, std::uint16_t(size));
    if (chapter >= max_messages) return {};
    return spoken_message(*bank, std::uint16_t(chapter + 1), true);  // the title its opening prints
}

host::SlotView slot_view(const SlotPromptWitness& witness) {
    host::SlotView view;
    view.asking = [&witness] { return witness.asking(); };
    view.file_name = [](int digit) { return std::string(slot_file_name(char('0' + digit)).c_str()); };
    view.chapter = [](std::string_view bytes) -> std::optional<int> {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const std::optional<StoryState> state =
            decode_slot(std::span<const std::uint8_t>(data, bytes.size()));
        if (!state) return std::nullopt;
        return int(state->chapter);
    };
    view.titles_file_name = make_file_name("texte0.bin", 5, char('0' + chapter_titles_digit)).c_str();
    view.chapter_title = chapter_title;
    return view;
}

}  // namespace morvantis
