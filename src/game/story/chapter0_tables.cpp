// Chapter 0 is the one chapter whose story tables live in the program instead of a story file.
#include "game/story/chapter0_tables.h"

#include <initializer_list>

namespace morvantis {

namespace {

// Builds chapter 0's four story tables from brace-written literals and hands them out. The Content
// structs serve only as arguments: make_scene and the fill helpers copy what was listed into
// fixed-size records, and the scene code takes a 0 there as no flag, no picture or no actor. An
// actor's page p is scene first_scene + p - 1, so the actor list and the order of the scenes must
// change together. Each accessor builds its table once, and install_chapter0_tables puts them into
// the game's state.
struct Pair {
    std::uint8_t actor = 0;
    std::uint8_t page = 0;
};

// apply_choice takes the pass pages when every required flag is set and the fail pages otherwise,
// so an empty required list always passes. The flags in set are raised in both cases, after the
// pages have moved.
struct ChoiceContent {
    std::initializer_list<std::uint8_t> required{};
    std::initializer_list<Pair> pass{};
    std::initializer_list<Pair> fail{};
    std::initializer_list<std::uint8_t> set{};
};

// Picture 0 leaves the picture area as it is, and x and y then have no effect. They are also
// ignored for an image set, which brings its own places.
struct AlternativeContent {
    std::uint8_t message = 0;
    std::uint8_t picture = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};

// alt0 is shown when every required flag is set, alt1 while one is missing. With alt1,
// open_current_scene stops before set and choices, so the actor waits on the page. Without
// choice_messages, the first choice is applied as soon as alt0 has been shown.
struct SceneContent {
    std::initializer_list<std::uint8_t> required{};
    AlternativeContent alt0{};
    AlternativeContent alt1{};
    std::initializer_list<std::uint8_t> set{};
    std::initializer_list<std::uint8_t> choice_messages{};
    std::initializer_list<ChoiceContent> choices{};
};

// Elements beyond the end of the list keep the value they had. A list longer than the array makes
// at() throw std::out_of_range instead of writing past the end.
template <std::size_t N>
void fill(std::array<std::uint8_t, N>& out, std::initializer_list<std::uint8_t> values) {
    std::size_t i = 0;
    for (const std::uint8_t v : values) out.at(i++) = v;
}

// apply_choice works through the pairs in this order, so if an actor were listed twice, the later
// page would win.
void fill_pairs(std::array<PagePair, 4>& out, std::initializer_list<Pair> pairs) {
    std::size_t i = 0;
    for (const Pair p : pairs) out.at(i++) = PagePair{p.actor, p.page};
}

void fill_alternative(SceneRecord& s, std::size_t k, const AlternativeContent& a) {
    s.alternatives[k] = MessagePicture{a.message, a.picture};
    s.positions[k].x.set(a.x);
    s.positions[k].y.set(a.y);
}

SceneRecord make_scene(const SceneContent& c) {
    SceneRecord s;
    fill(s.required_flags, c.required);
    fill_alternative(s, 0, c.alt0);
    fill_alternative(s, 1, c.alt1);
    fill(s.set_flags, c.set);
    fill(s.choice_messages, c.choice_messages);
    // j ties a choice to the same index in choice_messages, so choices must be listed in the order
    // of their messages: in scene 12, message 43 belongs to the choice that sets flag 10 and
    // message 42 to the one leading to page 14.
    std::size_t j = 0;
    for (const ChoiceContent& choice : c.choices) {
        fill(s.choice_required_flags.at(j), choice.required);
        fill_pairs(s.choice_pass_pages.at(j), choice.pass);
        fill_pairs(s.choice_fail_pages.at(j), choice.fail);
        fill(s.choice_set_flags.at(j), choice.set);
        ++j;
    }
    return s;
}

// Actor n is stored at index n - 1. The gaps between the values give each actor's number of pages:
// actor 2 has scenes 14 to 21, so its page 3 is 14 + 3 - 1 = 16. The sixth value, 43, lies just
// past the last scene filled by make_scenes. Adding a scene in the middle shifts every later start
// and the scenes behind it.
ActorTable make_actors() {
    ActorTable actors{};
    constexpr std::array<std::uint8_t, 6> first_scenes = {0, 14, 22, 30, 40, 43};
    for (std::size_t i = 0; i < first_scenes.size(); ++i) actors[i].first_scene = first_scenes[i];
    return actors;
}

// The count comes from pictures alone, so places needs one entry for each picture.
// draw_picture_by_number continues on top of a single picture when the set starts with that
// picture at the same place, and restores the clean frame otherwise. The first set, for instance,
// starts with picture 10 at (112, 56), just as scene 7 shows it.
ImageSetRecord make_image_set(std::initializer_list<std::uint8_t> pictures,
                              std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> places) {
    ImageSetRecord set;
    set.count = std::uint8_t(pictures.size());
    fill(set.pictures, pictures);
    std::size_t i = 0;
    for (const auto& [x, y] : places) {
        set.picture_x.at(i).set(x);
        set.picture_y.at(i).set(y);
        ++i;
    }
    return set;
}

ImageSetTable make_image_sets() {
    return ImageSetTable{
        make_image_set({10, 14}, {{112, 56}, {112, 56}}),
        make_image_set({15, 16}, {{144, 16}, {144, 16}}),
        make_image_set({17, 18, 17, 18}, {{232, 64}, {232, 64}, {232, 64}, {232, 64}}),
        make_image_set({13, 11}, {{280, 88}, {112, 80}}),
        ImageSetRecord{},
    };
}

// All four edges are inclusive, in pixels. hotspot_at_cell tests one point for each text cell, (8
// * column + 3, 8 * row + 5): row 18, column 9 gives (75, 149), which lies in the first hotspot.
HotspotRecord make_hotspot(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                           std::initializer_list<std::uint8_t> actors = {}) {
    HotspotRecord h;
    h.x1.set(std::uint16_t(x1));
    h.y1.set(std::uint16_t(y1));
    h.x2.set(std::uint16_t(x2));
    h.y2.set(std::uint16_t(y2));
    fill(h.actor_numbers, actors);
    return h;
}

HotspotTable make_hotspots() {
    HotspotTable table{};
    // The control panel under the picture area: 1 and 2 browse choices, 3 and 4 step through the
    // actors, 5 continues the thread, 6 confirms a choice.
    table[0] = make_hotspot(70, 144, 78, 168);
    table[1] = make_hotspot(70, 168, 78, 193);
    // This hotspot and the next lie inside the fifth one, and hotspot_at_cell returns the first
    // match, so they must come before it. Row 18, column 7 tests (59, 149) and gives 3; with the
    // larger area first it would give 5.
    table[2] = make_hotspot(56, 144, 65, 168);
    table[3] = make_hotspot(56, 168, 65, 193);
    table[4] = make_hotspot(8, 144, 65, 193);
    table[5] = make_hotspot(78, 144, 311, 193);
    // The actor hotspots in the picture.
    table[6] = make_hotspot(280, 92, 304, 123, {1, 2});
    // The order of the actors counts: start_hotspot_actors puts both on page 1 but makes only the
    // first one listed, here 3, the current actor.
    table[7] = make_hotspot(232, 43, 278, 108, {3, 4});
    return table;
}

SceneTable make_scenes() {
    SceneTable t{};
    t[0] = make_scene({.alt0 = {5}, .choices = {{.pass = {{1, 2}}}}});
    // Flag 1 comes from scene 14, actor 2's first page. The first choice leads actor 1 on to page
    // 4; the second puts actors 1 to 4 on page 3, which is scenes 2, 16, 24 and 32. Those show the
    // same message and picture, and none of them moves an actor off page 3.
    t[1] = make_scene(
        {.required = {1},
         .alt0 = {9, 20, 16, 16},
         .alt1 = {5},
         .choice_messages = {40, 41},
         .choices = {{.pass = {{1, 4}}, .set = {11}}, {.pass = {{1, 3}, {2, 3}, {3, 3}, {4, 3}}}}});
    t[2] = make_scene({.alt0 = {10, 9, 50, 50}, .choices = {{.pass = {{1, 3}}}}});
    t[3] = make_scene({.alt0 = {14, 0, 100, 100}, .choices = {{.pass = {{1, 5}}}}});
    t[4] = make_scene({.alt0 = {17}, .set = {2}, .choices = {{.pass = {{1, 6}}}}});
    t[5] = make_scene(
        {.required = {3}, .alt0 = {18}, .alt1 = {17}, .set = {4}, .choices = {{.pass = {{1, 7}}}}});
    t[6] = make_scene({.required = {5}, .alt0 = {20}, .alt1 = {14}, .choices = {{.pass = {{1, 8}}}}});
    // Flags 6 and 18 come from scenes 38 and 39 of actor 4. The choice applies itself, and flag 4
    // decides its outcome: with it actor 1 goes on to page 10, without it to page 9, while actors
    // 2 to 4 lose their pages.
    t[7] = make_scene(
        {.required = {6, 18},
         .alt0 = {0, 10, 112, 56},
         .alt1 = {20},
         .set = {20},
         .choices = {
             {.required = {4}, .pass = {{4, 0}, {1, 10}}, .fail = {{1, 9}, {2, 0}, {3, 0}, {4, 0}}}}});
    // Actor 1 stays on this page and the others get page 0, which select_actor passes over, so the
    // thread goes no further. Scenes 13 and 28 close off their threads in the same way.
    t[8] = make_scene({.alt0 = {30, 50}, .choices = {{.pass = {{1, 9}, {2, 0}, {3, 0}, {4, 0}}}}});
    // With no alt1 the waiting page has message 0 and picture 0, so the picture on the screen
    // stays until flag 7 is set.
    t[9] = make_scene({.required = {7}, .alt0 = {32}, .choices = {{.pass = {{1, 11}}}}});
    t[10] = make_scene({.alt0 = {33, 12, 176, 16}, .choices = {{.pass = {{1, 12}}}}});
    t[11] = make_scene({.alt0 = {34}, .set = {8}, .choices = {{.pass = {{1, 13}}}}});
    t[12] = make_scene({.required = {9},
                        .alt0 = {38},
                        .alt1 = {34},
                        .choice_messages = {43, 42},
                        .choices = {{.pass = {{1, 0}}, .set = {10}}, {.pass = {{1, 14}}}}});
    t[13] = make_scene({.alt0 = {51, 0, 100, 100}, .choices = {{.pass = {{1, 14}, {2, 0}, {3, 0}, {5, 0}}}}});
    t[14] = make_scene({.alt0 = {7, 7, 88, 56}, .set = {1}, .choices = {{.pass = {{2, 2}}}}});
    t[15] = make_scene({.required = {11},
                        .alt0 = {11},
                        .alt1 = {7, 7, 88, 56},
                        .choices = {{.pass = {{2, 4}}, .set = {11}}}});
    t[16] = make_scene({.alt0 = {10, 9, 50, 50}, .choices = {{.pass = {{1, 3}}}}});
    t[17] = make_scene({.alt0 = {16}, .set = {3}, .choices = {{.pass = {{2, 5}}}}});
    // This also moves actor 1 to page 7, possibly past scene 5, the only one that sets flag 4.
    // Scene 7 then takes its fail pages.
    t[18] = make_scene({.alt0 = {19, 11, 112, 80}, .set = {5}, .choices = {{.pass = {{2, 6}, {1, 7}}}}});
    // No hotspot lists actor 5; the pair {5, 1} is what brings that actor into the story, at scene
    // 40.
    t[19] = make_scene({.required = {20, 21},
                        .alt0 = {31, 24, 112, 80},
                        .alt1 = {19, 11, 112, 80},
                        .set = {7},
                        .choices = {{.pass = {{2, 7}, {5, 1}}}}});
    t[20] = make_scene({.required = {8, 22}, .alt0 = {36}, .set = {9}, .choices = {{.pass = {{2, 8}}}}});
    // Page 99 is the end marker, not a scene: 14 + 99 - 1 = 112 is never meant as an index.
    t[21] = make_scene({.required = {12, 10},
                        .alt0 = {39},
                        .alt1 = {36},
                        .choices = {{.pass = {{2, 99}}, .fail = {{1, 9}}}}});
    t[22] = make_scene({.alt0 = {6, 8, 152, 24}, .choices = {{.pass = {{3, 2}}}}});
    t[23] = make_scene(
        {.required = {13},
         .alt0 = {12, 19, 16, 16},
         .alt1 = {6},
         .choice_messages = {44, 45},
         .choices = {{.pass = {{3, 4}}, .set = {14}}, {.pass = {{3, 3}, {2, 3}, {4, 3}, {1, 3}}}}});
    t[24] = make_scene({.alt0 = {10, 9, 50, 50}, .choices = {{.pass = {{3, 3}}}}});
    t[25] = make_scene({.alt0 = {15}, .choices = {{.pass = {{3, 5}}}}});
    t[26] = make_scene({.required = {15}, .alt0 = {22}, .alt1 = {15}, .choices = {{.pass = {{3, 6}}}}});
    t[27] = make_scene(
        {.required = {16, 19},
         .alt0 = {25, 0, 100, 100},
         .alt1 = {22},
         .choice_messages = {47, 46},
         .choices = {{.pass = {{3, 8}}, .set = {17}}, {.pass = {{3, 7}, {1, 0}, {2, 0}, {4, 0}}}}});
    t[28] = make_scene({.alt0 = {4, 22, 16, 16}, .choices = {{.pass = {{3, 7}, {1, 0}, {2, 0}, {4, 0}}}}});
    t[29] = make_scene(
        {.required = {18}, .alt0 = {29, 10, 112, 56}, .set = {21}, .choices = {{.pass = {{3, 0}}}}});
    t[30] = make_scene({.alt0 = {8, 6, 128, 32}, .set = {13}, .choices = {{.pass = {{4, 2}}}}});
    t[31] = make_scene(
        {.required = {14}, .alt0 = {13}, .alt1 = {8, 6, 128, 32}, .choices = {{.pass = {{4, 4}}}}});
    t[32] = make_scene({.alt0 = {10, 9, 50, 50}, .choices = {{.pass = {{4, 3}}}}});
    t[33] = make_scene({.alt0 = {21}, .set = {15}, .choices = {{.pass = {{4, 5}}}}});
    t[34] = make_scene({.alt0 = {0, 15, 144, 16}, .choices = {{.pass = {{4, 6}}}}});
    // Three is the most choices a scene can offer, as apply_choice accepts only 0 to 2. The last
    // two differ in their message but have the same result.
    t[35] = make_scene({.alt0 = {23, 15, 144, 16},
                        .choice_messages = {48, 49, 50},
                        .choices = {{.pass = {{4, 8}}, .set = {16}},
                                    {.pass = {{4, 7}, {1, 0}, {2, 0}, {3, 0}}},
                                    {.pass = {{4, 7}, {1, 0}, {2, 0}, {3, 0}}}}});
    t[36] = make_scene({.alt0 = {24, 21, 16, 16}, .choices = {{.pass = {{4, 7}}}}});
    t[37] = make_scene({.alt0 = {26, 51, 100, 100}, .choices = {{.pass = {{4, 9}}}}});
    // Flag 6 helps to open scene 7 and flag 19 scene 27, so this page releases two other actors at
    // once.
    t[38] = make_scene({.alt0 = {27, 52, 100, 100}, .set = {6, 19}, .choices = {{.pass = {{4, 10}}}}});
    t[39] = make_scene({.required = {17}, .alt0 = {28}, .set = {18}, .choices = {{.pass = {{4, 0}}}}});
    t[40] = make_scene({.required = {8}, .alt0 = {52}, .set = {7}, .choices = {{.pass = {{5, 2}}}}});
    t[41] = make_scene(
        {.required = {8}, .alt0 = {35}, .alt1 = {30}, .set = {22}, .choices = {{.pass = {{5, 3}}}}});
    t[42] = make_scene(
        {.required = {10}, .alt0 = {37}, .alt1 = {35}, .set = {12}, .choices = {{.pass = {{5, 0}}}}});
    return t;
}

}  // namespace

// Built on the first call and shared by every later one. It is const because the pages that change
// during play belong in StoryState's own actors.
const ActorTable& chapter0_actors() {
    static const ActorTable table = make_actors();
    return table;
}

const ImageSetTable& chapter0_image_sets() {
    static const ImageSetTable table = make_image_sets();
    return table;
}

const HotspotTable& chapter0_hotspots() {
    static const HotspotTable table = make_hotspots();
    return table;
}

const SceneTable& chapter0_scenes() {
    static const SceneTable table = make_scenes();
    return table;
}

// Setting the actors overwrites their pages and started marks, and with them the progress made.
// Pass false when story.actors already holds progress to keep, such as that of a loaded slot.
void install_chapter0_tables(StoryState& story, StoryTables& tables, bool with_actors) {
    tables.image_sets = chapter0_image_sets();
    tables.hotspots = chapter0_hotspots();
    tables.scenes = chapter0_scenes();
    if (with_actors) story.actors = chapter0_actors();
}

}  // namespace morvantis
