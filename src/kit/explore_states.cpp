// The explorer's states: packed from the game and back, one pick through the engine's steps, and the
// exact code a state is kept in.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "game/driver/new_game.h"
#include "game/record/rules.h"
#include "game/story/scene_progression.h"
#include "kit/explore_search.h"

namespace morvantis::kit {

// Turns story states between three forms: the live game, the packed bytes and the shorter code a
// graph stores. A pick unpacks a state over the explorer's one game, runs the engine's step on it
// and packs what results, so nothing carries over in the story fields it overwrites. StateCoding
// works out from the chapter's tables which bits can differ from the root, then encodes and
// decodes just those. The graph's two walks at the end follow parents back to state 0 and reverse
// what they gathered.
class Explorer::NoDisplay final : public StoryDisplay {
  public:
    void copy_picture_area(Game&) override {}
    void draw_bank_picture(Game&, std::int16_t, std::int16_t, std::int16_t) override {}
    void pointer_hide(Game&) override {}
    void pointer_show(Game&) override {}
    void clear_text_area(Game&) override {}
    void print_message(Game&, std::uint16_t) override {}
};

namespace {

// The choice loop's standing is not read from the game: unpack returns it, the pick passes it to
// the engine's step, and pack stores it beside the story.
struct Loop {
    bool open = false;
    int choice = 0;
};

// The flags are bytes of 0 or 1 (anything but 0 counts as set): eight of them become a byte of bits.
std::uint8_t flag_bits(const std::uint8_t* flags) {
    std::uint64_t v;
    std::memcpy(&v, flags, 8);
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    // Adding 0x7F to a byte's low seven bits carries into its top bit unless they are all 0, and
    // the sum is at most 0xFE, so no byte spills into the next. The "| v" catches a byte of 0x80,
    // whose low bits are 0.
    const std::uint64_t set = (((v & low7) + low7) | v) & ~low7;  // each byte's top bit: the byte is not 0
    // Byte i's mark stands at bit 8i, and the multiplier's bit 56 - 7i moves it to bit 56 + i. No
    // two partial products share a bit, so no carry disturbs the top byte. Flags 1,0,1,0,0,0,0,0
    // give 5.
    return std::uint8_t(((set >> 7) * 0x0102040810204080ull) >> 56);
}

// The way back from flag_bits, as a table: byte 5 has bits 0 and 2, so its entry is 0x10001, which
// lies in memory as flags 1,0,1 and then zeros, low byte first.
struct FlagBytes {
    std::array<std::uint64_t, 256> of{};
    FlagBytes() {
        for (std::size_t b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                if ((b >> i) & 1) of[b] |= std::uint64_t(1) << (8 * i);
    }
};
const FlagBytes flag_bytes_of;

Packed pack(const Game& g, Loop loop) {
    Packed p{};
    for (std::size_t i = 0; i < flag_bytes; ++i) p[i] = flag_bits(&g.story.flags[8 * i]);
    const auto actors = record_bytes(g.story.actors);
    std::copy(actors.begin(), actors.end(), p.begin() + actors_at);
    const std::uint16_t page = g.work.current_page;
    // A scene number left over while no page is current would make equal states pack differently,
    // and the search would count them twice.
    const std::uint16_t scene = page == 0 ? 0 : g.work.current_scene;
    p[actor_chosen_at] = g.story.actor_chosen;
    p[current_actor_at] = g.story.current_actor;
    p[page_at] = std::uint8_t(page & 0xFF);
    p[page_at + 1] = std::uint8_t(page >> 8);
    p[scene_at] = std::uint8_t(scene & 0xFF);
    p[scene_at + 1] = std::uint8_t(scene >> 8);
    p[loop_open_at] = loop.open ? 1 : 0;
    p[choice_at] = std::uint8_t(loop.choice);
    return p;
}

// Overwrites just the fields that pack reads; the tables and the chapter number stay as the
// constructor set them. A flag comes back as 0 or 1, whatever other value it was packed from.
Loop unpack(const Packed& p, Game& g) {
    for (std::size_t i = 0; i < flag_bytes; ++i)
        std::memcpy(&g.story.flags[8 * i], &flag_bytes_of.of[p[i]], 8);
    auto actors = record_bytes(g.story.actors);
    std::copy(p.begin() + actors_at, p.begin() + tail_at, actors.begin());
    g.story.actor_chosen = p[actor_chosen_at];
    g.story.current_actor = p[current_actor_at];
    g.work.current_page = std::uint16_t(page_of_state(p));
    g.work.current_scene = std::uint16_t(p[scene_at] | (p[scene_at + 1] << 8));
    return {loop_of(p), choice_of(p)};
}

}  // namespace

Explorer::Explorer(const ExploreChapter& chapter, const EntryState& entry)
    : display_(std::make_unique<NoDisplay>()), machine_(".", 0), game_(make_game(machine_)) {
    Game& g = *game_;
    g.story_display = display_.get();
    g.tables.image_sets = chapter.story.image_sets;
    g.tables.hotspots = chapter.story.hotspots;
    g.tables.scenes = chapter.story.scenes;
    g.story.actors = chapter.story.actors;
    g.story.flags.fill(0);
    g.story.actor_chosen = 0;
    g.story.chapter = std::uint16_t(chapter.chapter);
    g.story.current_actor = entry.current_actor;
    g.work.current_page = entry.current_page;
    g.work.current_scene = entry.current_scene;
    root_ = pack(g, {});
    // Hotspots that no pointer cell picks are left out. The rising order matters, since it settles
    // the order in which a search tries them.
    for (std::uint16_t h = 1; h <= hotspot_count; ++h)
        if (!cells_picking(chapter.story.hotspots, h).empty()) pickable_.push_back(h);
}

// Defined here because destroying the unique_ptr needs NoDisplay complete, and the header just
// declares it.
Explorer::~Explorer() = default;

// Starts from the root every time, whatever state the game was left in by earlier picks. The
// result can differ from the root, as the current page is taken anew.
Packed Explorer::after_load() {
    Game& g = *game_;
    unpack(root_, g);
    take_current_actor_page(g);
    return pack(g, {});
}

// With a loop open, the pick either moves the choice and leaves the loop open, or confirms it and
// finishes the loop. With none open, it begins the hotspot, which may open a loop at choice 0. The
// end of the chapter is tested just where no loop remains open, so a step that returns early has
// `ended` false.
Step Explorer::pick(const Packed& from, std::uint16_t h) {
    Game& g = *game_;
    const Loop loop = unpack(from, g);
    Step step;
    if (loop.open) {
        const ChoiceStep c = act_in_choice_loop(g, loop.choice, h);
        if (!c.confirmed) {
            step.after = pack(g, {true, c.choice});
            return step;
        }
        step.shown = finish_choice_loop(g, c.choice);
    } else if (begin_hotspot(g, h, step.shown)) {
        step.after = pack(g, {true, 0});
        return step;
    }
    step.ended = chapter_finished(g);
    step.after = pack(g, {});
    return step;
}

StateCoding StateCoding::of(const ExploreChapter& chapter, const Packed& root, bool every_bit) {
    StateCoding c;
    std::memcpy(c.root.data(), root.data(), packed_size);
    Packed kept{};
    auto keep = [&](std::size_t at, std::uint8_t bits) { kept[at] |= bits; };
    // Keeps each bit in which some value differs from the root's. With a root byte of 1 and values
    // 0, 1 and 2, the differences are 1, 0 and 3, so bits 0 and 1 are kept.
    auto keep_values = [&](std::size_t at, std::size_t bytes, const std::vector<unsigned>& values) {
        unsigned base = 0;
        for (std::size_t i = 0; i < bytes; ++i) base |= unsigned(root[at + i]) << (8 * i);
        for (const unsigned v : values)
            for (std::size_t i = 0; i < bytes; ++i)
                keep(at + i, std::uint8_t(((v ^ base) >> (8 * i)) & 0xFF));
    };
    // With every bit kept, each word is one run of 64 and encode cannot fail.
    if (every_bit) {
        kept.fill(0xFF);
    } else {
        const ChapterStory& story = chapter.story;
        // Flags a page or a choice sets; actors a hotspot starts or a choice moves, and their pages.
        std::vector<unsigned> pages = {0, 1};
        std::array<bool, actor_count + 1> moved{};
        for (const HotspotRecord& h : story.hotspots)
            for (const std::uint8_t a : h.actor_numbers)
                if (a >= 1 && a <= actor_count) moved[a] = true;
        for (const SceneRecord& scene : story.scenes) {
            for (const std::uint8_t f : scene.set_flags) keep(f / 8, std::uint8_t(1 << (f % 8)));
            for (const auto& flags : scene.choice_set_flags)
                for (const std::uint8_t f : flags) keep(f / 8, std::uint8_t(1 << (f % 8)));
            for (const auto* table : {&scene.choice_pass_pages, &scene.choice_fail_pages})
                for (const auto& pairs : *table)
                    for (const PagePair& pair : pairs)
                        if (pair.actor >= 1 && pair.actor <= actor_count) {
                            moved[pair.actor] = true;
                            pages.push_back(pair.page);
                        }
        }
        // Unused entries of 0 in the tables marked this bit in the loops above, so it is cleared
        // after them.
        kept[0] &= 0xFE;  // flag 0 is never set
        // The current actor: none, one a hotspot or a choice moves, or one with a page to select.
        std::vector<unsigned> scenes = {0}, actors = {0};
        for (int a = 1; a <= actor_count; ++a) {
            const std::size_t at = actors_at + sizeof(ActorRecord) * std::size_t(a - 1);
            const ActorRecord actor = actor_of(root, a);
            // Page 3 of an actor whose first scene is 10 is scene 12. The pages of all actors are
            // pooled, which may keep a few bits too many but loses none.
            for (const unsigned page : pages)
                if (page != 0) scenes.push_back((actor.first_scene + page - 1) & 0xFFFF);
            if (moved[std::size_t(a)] || actor.page != 0) actors.push_back(unsigned(a));
            // The record of an actor that nothing moves stays the root's and costs no bits.
            if (!moved[std::size_t(a)]) continue;
            keep_values(at + offsetof(ActorRecord, started), 1, {1});
            keep_values(at + offsetof(ActorRecord, page), 1, pages);
        }
        // The choice shown: up to the last of a scene's choices that the loop can reach.
        std::vector<unsigned> choices = {0};
        // Messages 5, 7, 0 add choice 1 and stop before choice 2; a first message alone adds
        // nothing to choice 0.
        for (const SceneRecord& scene : story.scenes)
            for (unsigned j = 1; j < 3 && scene.choice_messages[j - 1] != 0 && scene.choice_messages[j] != 0;
                 ++j)
                choices.push_back(j);
        keep_values(actor_chosen_at, 1, {0, 1});
        keep_values(current_actor_at, 1, actors);
        keep_values(page_at, 2, pages);
        keep_values(scene_at, 2, scenes);
        keep_values(loop_open_at, 1, {0, 1});
        keep_values(choice_at, 1, choices);
    }
    std::memcpy(c.kept.data(), kept.data(), packed_size);
    std::size_t bits = 0;
    // Splits each word's mask into runs of ones, lowest first: 0x6C gives a run of 2 at bit 2 and
    // another of 2 at bit 5. Encode and decode must walk the runs in this same order.
    for (std::size_t w = 0; w < packed_words; ++w) {
        std::uint64_t m = c.kept[w];
        while (m != 0) {
            const int shift = std::countr_zero(m);
            const int length = std::countr_one(m >> shift);
            c.runs.push_back({std::uint8_t(w), std::uint8_t(shift), std::uint8_t(length)});
            bits += std::size_t(length);
            // A run that reaches the top bit is the word's last. Stopping there also avoids
            // shifting by 64, which is undefined, when the run is the whole word.
            m = length + shift >= 64 ? 0 : m & ~(((std::uint64_t(1) << length) - 1) << shift);
        }
    }
    // At least one word even when no bit is kept, so that each state has its place in the codes;
    // 65 bits take two.
    c.words = std::max<std::size_t>(1, (bits + 63) / 64);
    return c;
}

bool StateCoding::encode(const Packed& p, std::uint64_t* code) const {
    std::array<std::uint64_t, packed_words> w;
    std::memcpy(w.data(), p.data(), packed_size);
    // Checked before anything is written, so a refused state leaves `code` untouched.
    for (std::size_t i = 0; i < packed_words; ++i)
        if (((w[i] ^ root[i]) & ~kept[i]) != 0) return false;
    std::fill(code, code + words, 0);
    std::size_t at = 0;
    for (const Run& r : runs) {
        const std::uint64_t mask = r.length == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << r.length) - 1;
        const std::uint64_t v = (w[r.word] >> r.shift) & mask;
        code[at / 64] |= v << (at % 64);
        // A run may straddle two words: 10 bits placed at 60 leave 4 in this word and 6, v >> 4,
        // in the next. The shift stays below 64, because a run that starts at a word's first bit
        // always fits.
        if (at % 64 + r.length > 64) code[at / 64 + 1] |= v >> (64 - at % 64);
        at += r.length;
    }
    return true;
}

Packed StateCoding::decode(const std::uint64_t* code) const {
    // Starting from the root supplies the bits the code leaves out.
    std::array<std::uint64_t, packed_words> w = root;
    std::size_t at = 0;
    for (const Run& r : runs) {
        const std::uint64_t mask = r.length == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << r.length) - 1;
        std::uint64_t v = code[at / 64] >> (at % 64);
        if (at % 64 + r.length > 64) v |= code[at / 64 + 1] << (64 - at % 64);
        // The root may have ones in the kept bits, so they are cleared before the code's are put
        // in.
        w[r.word] = (w[r.word] & ~(mask << r.shift)) | ((v & mask) << r.shift);
        at += r.length;
    }
    Packed p;
    std::memcpy(p.data(), w.data(), packed_size);
    return p;
}

std::vector<std::uint16_t> Graph::path_to(std::uint32_t s) const {
    std::vector<std::uint16_t> path;
    // A state was found by the first of its parent's edges that leads to it.
    for (; s != 0; s = parent[s]) {
        // The scan has no bound of its own: it relies on the parent having an edge to `s`. State 0
        // never gets here, and its path is empty.
        std::uint32_t e = edge_begin[parent[s]];
        while (edge_to[e] != s) ++e;
        path.push_back(std::uint16_t(edge_code[e] >> 8));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// Holds one more entry than path_to has picks; for state 0 it is just that state.
std::vector<std::uint32_t> Graph::states_to(std::uint32_t s) const {
    std::vector<std::uint32_t> states = {s};
    for (; s != 0; s = parent[s]) states.push_back(parent[s]);
    std::reverse(states.begin(), states.end());
    return states;
}

}  // namespace morvantis::kit
