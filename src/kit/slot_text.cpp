/*
 * Lists the fields of a saved game as text and adds the game's verdict on it. The fields are read
 * without judging them and the verdict is asked for separately, so a refused slot is still shown
 * in full. The arrows in the text mark odd values but do not affect the verdict.
 */
#include "kit/slot_text.h"

#include "game/record/rules.h"
#include "game/record/story_records.h"
#include "game/story/saved_games.h"

namespace morvantis::kit {

Result<SlotReport> describe_slot(std::span<const std::uint8_t> bytes, const std::string& file) {
    // The problem points at the first missing byte. The fields are read below without a test for
    // failure, so this check must stay ahead of them.
    if (bytes.size() < slot_file_size)
        return byte_problem(file, long(bytes.size()),
                            "a slot file holds 340 bytes, this one only " + std::to_string(bytes.size()));
    const StoryState state = *read_slot_fields(bytes);

    SlotReport report;
    report.accepted = decode_slot(bytes).has_value();
    std::string& out = report.text;
    out += file + ": " + std::to_string(bytes.size()) + " bytes";
    if (bytes.size() > slot_file_size) out += " (the game reads the first 340)";
    out += "\nchapter " + std::to_string(state.chapter) +
           (is_played_chapter(state.chapter) ? "" : "   <- not a chapter the game plays") +
           "\nactor_chosen " + std::to_string(state.actor_chosen) + "\ncurrent_actor " +
           std::to_string(state.current_actor) + (state.current_actor > actor_count ? "   <- not 0-20" : "") +
           "\nflags set:";
    int set = 0;
    for (int f = 0; f < flag_count; ++f)
        if (const int value = state.flags[std::size_t(f)]; value != 0) {
            // A flag of value 1 is shown by its number alone, any other with its value: "7" or
            // "7=3".
            out += " " + std::to_string(f) + (value != 1 ? "=" + std::to_string(value) : "");
            ++set;
        }
    if (set == 0) out += " none";
    out += "\n";
    // Actors are numbered from 1 but stored from 0. Those whose four fields are all zero are left
    // out.
    for (int a = 1; a <= actor_count; ++a) {
        const ActorRecord& r = state.actors[std::size_t(a - 1)];
        if (r.first_scene == 0 && r.started == 0 && r.page == 0 && r.spare == 0) continue;
        out += "actor " + std::to_string(a) + ": first_scene " + std::to_string(r.first_scene) +
               ", started " + std::to_string(r.started) + ", page " + std::to_string(r.page);
        if (r.page == page_end_marker) {
            out += " (end marker)";
        } else if (r.page != 0) {
            // Page 1 is the first scene itself: first_scene 12 and page 3 give scene 14.
            const int scene = r.first_scene + r.page - 1;
            out += " (scene " + std::to_string(scene) +
                   (scene >= scene_count ? ", outside the scene table)" : ")");
        }
        if (r.spare != 0) out += ", spare " + std::to_string(r.spare);
        out += "\n";
    }
    out += report.accepted ? "the game accepts this slot\n"
                           : "the game refuses this slot: its values break the story's limits\n";
    return report;
}

}  // namespace morvantis::kit
