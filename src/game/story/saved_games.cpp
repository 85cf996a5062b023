// A save never destroys the slot it replaces: the bytes go to a temporary file that is renamed over the
// slot only when all of them were written. A slot that is short or whose values break the story's
// limits is refused like a missing one, so that nothing loaded can index outside a table.
#include "game/story/saved_games.h"

#include <cstring>

#include "game/files/data_files.h"
#include "game/input/keyboard.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/screen/disk_error.h"
#include "game/screen/text.h"

namespace morvantis {

namespace {

constexpr std::uint8_t key_escape = 27;
constexpr std::uint8_t glyph_code_offset = 32;

// The slot's fields in the order and sizes they are written and read.
constexpr std::size_t offset_actor_chosen = 256;
// Two bytes, low byte first, at 257 and 258, which is why the next field starts at 259.
constexpr std::size_t offset_chapter = 257;
constexpr std::size_t offset_current_actor = 259;
constexpr std::size_t offset_actors = 260;
// Each entry is one DOS call. The running sums 256, 257, 259 and 260 must match the offsets above,
// and the total, 340, must equal slot_file_size.
constexpr std::array<std::uint16_t, 5> field_sizes = {256, 1, 2, 1, 80};

// Pages count from 1, so a first_scene of 10 with page 3 gives scene index 12. Page 0 and the end
// marker name no scene and pass without the range test.
bool page_in_scene_table(const ActorRecord& actor) {
    if (actor.page == 0 || actor.page == page_end_marker) return true;
    return actor.first_scene + actor.page - 1 < scene_count;
}

// The digit is echoed where the prompt left the text cursor; Esc gives no slot.
std::optional<FileName> ask_slot_name(Game& g) {
    const std::uint8_t k = read_slot_key(g);
    if (k == key_escape) return std::nullopt;
    // Glyph codes start at the space character: '3' is 51 and becomes glyph 19, as in print_text.
    put_glyph(g, std::uint8_t(k - glyph_code_offset));
    return slot_file_name(char(k));
}

// Stops at the first field not written in full, so the caller can abandon the replacement and
// leave the old slot as it was.
bool write_slot(Game& g, int handle, const std::array<std::uint8_t, slot_file_size>& bytes) {
    std::size_t at = 0;
    for (const std::uint16_t size : field_sizes) {
        if (g.machine.dos.write(handle, bytes.data() + at, size) != int(size)) return false;
        at += size;
    }
    return true;
}

// Returns how many bytes arrived. If the first four fields are whole and only 50 bytes of the
// actors follow, the result is 310, which decode_slot refuses as too short.
std::size_t read_slot(Game& g, int handle, std::array<std::uint8_t, slot_file_size>& bytes) {
    std::size_t at = 0;
    for (const std::uint16_t size : field_sizes) {
        const int n = g.machine.dos.read(handle, bytes.data() + at, size);
        // A negative result is a failed read and adds nothing to the count.
        if (n != int(size)) return at + std::size_t(n > 0 ? n : 0);
        at += size;
    }
    return at;
}

}  // namespace

FileName slot_file_name(char digit) {
    // The digit takes the place of the character at index 4, so '7' gives "qavo7".
    return make_file_name("qavo0", 4, digit);
}

// Waits through every other key, so callers need to handle only Esc and the ten digits.
std::uint8_t read_slot_key(Game& g) {
    for (;;) {
        const std::uint8_t k = wait_key(g);
        if (k == key_escape || (k >= '0' && k <= '9')) return k;
    }
}

void save_game(Game& g) {
    const std::optional<FileName> name = ask_slot_name(g);
    if (!name) return;
    machine::Dos& dos = g.machine.dos;
    const int handle = dos.create_replacement(name->c_str());
    if (handle < 0) {
        show_disk_error(g);
        return;
    }
    if (!write_slot(g, handle, encode_slot(g.story))) {
        dos.abandon_replacement(handle);
        show_disk_error(g);
        return;
    }
    // The old slot is replaced only here, so a failure before this point costs the player nothing.
    if (dos.commit_replacement(handle) != 0) {
        show_disk_error(g);
        return;
    }
    clear_text_area(g);
}

void load_game(Game& g) {
    const std::optional<FileName> name = ask_slot_name(g);
    if (!name) return;
    machine::Dos& dos = g.machine.dos;
    const int handle = dos.open_read(name->c_str());
    if (handle < 0) {
        show_disk_error(g);
        return;
    }
    std::array<std::uint8_t, slot_file_size> bytes{};
    const std::size_t length = read_slot(g, handle, bytes);
    dos.close(handle);
    // Only the bytes that arrived are passed on; the whole array would hide a short file behind
    // its zero filling.
    const std::optional<StoryState> loaded = decode_slot(std::span<const std::uint8_t>(bytes.data(), length));
    if (!loaded) {
        show_disk_error(g);
        return;
    }
    // The running story is overwritten only after every check has passed, so a refused slot leaves
    // the game in progress unchanged.
    g.story = *loaded;
    clear_text_area(g);
}

std::array<std::uint8_t, slot_file_size> encode_slot(const StoryState& state) {
    std::array<std::uint8_t, slot_file_size> bytes{};
    std::memcpy(bytes.data(), state.flags.data(), state.flags.size());
    bytes[offset_actor_chosen] = state.actor_chosen;
    bytes[offset_chapter] = std::uint8_t(state.chapter & 0xFF);
    bytes[offset_chapter + 1] = std::uint8_t(state.chapter >> 8);
    bytes[offset_current_actor] = state.current_actor;
    const auto actors = record_bytes(state.actors);
    std::memcpy(bytes.data() + offset_actors, actors.data(), actors.size());
    return bytes;
}

std::optional<StoryState> read_slot_fields(std::span<const std::uint8_t> bytes) {
    // Bytes beyond slot_file_size are ignored; only a short span is refused.
    if (bytes.size() < slot_file_size) return std::nullopt;
    StoryState state;
    std::memcpy(state.flags.data(), bytes.data(), state.flags.size());
    state.actor_chosen = bytes[offset_actor_chosen];
    state.chapter = std::uint16_t(bytes[offset_chapter] | (bytes[offset_chapter + 1] << 8));
    state.current_actor = bytes[offset_current_actor];
    auto actors = record_bytes(state.actors);
    std::memcpy(actors.data(), bytes.data() + offset_actors, actors.size());
    return state;
}

std::optional<StoryState> decode_slot(std::span<const std::uint8_t> bytes) {
    const std::optional<StoryState> state = read_slot_fields(bytes);
    if (!state) return std::nullopt;
    // A current actor of 0 is valid and means that none is current.
    if (!is_played_chapter(state->chapter) || state->current_actor > actor_count) return std::nullopt;
    // One actor with a page out of range refuses the whole slot; nothing is repaired or partly
    // loaded.
    for (const ActorRecord& actor : state->actors)
        if (!page_in_scene_table(actor)) return std::nullopt;
    return state;
}

}  // namespace morvantis
