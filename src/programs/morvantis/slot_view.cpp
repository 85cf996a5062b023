#include "programs/morvantis/slot_view.h"

#include "game/driver/command_reader.h"
#include "game/record/rules.h"
#include "game/story/saved_games.h"

namespace morvantis {

void SlotPromptWitness::shown(const Game& g, Shown what, std::uint16_t number, std::uint16_t) {
    // A chapter's opening prints its title from the titles' own file, where message 3 is chapter 2's.
    if (what == Shown::message && number == message_slot_prompt && g.story.chapter != chapter_titles_digit)
        asking_ = true;
}

void SlotPromptWitness::text_cleared(const Game&) {
    asking_ = false;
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
    return view;
}

}  // namespace morvantis
