/*
 * Turns short plans of hotspot numbers into pointer walks, and reads the results of a run back
 * from its state JSON and its screen. play appends its picks to the Walk it is given, so the
 * chapter walks are built by stacking plans on started(), each continuing from the cell and story
 * position the one before left.
 */
#include "support/headless_story.h"

#include <sstream>

namespace morvantis::testing {

// Steps are split at spaces, and a step's choices at commas. "7 5:2,6" picks 7, 5, 2 and 6 in that
// order, the last two marked as choice loop picks in the script's comments. Hotspots must be
// numbers from 0 to 8, as they index hotspot_cells unchecked.
Walk& play(Walk& walk, const std::string& plan) {
    auto pick = [&walk](const std::string& hotspot, const char* where) {
        const Cell c = hotspot_cells[std::stoi(hotspot)];
        walk.pick(c.row, c.column, where + hotspot);
    };
    std::istringstream steps(plan);
    std::string step;
    while (steps >> step) {
        const std::size_t colon = step.find(':');
        // Without a colon, find gives npos and substr takes the whole step; a step such as ":1"
        // has no hotspot before its choices, and stoi would throw on the empty text.
        if (colon != 0) pick(step.substr(0, colon), "hotspot ");
        if (colon == std::string::npos) continue;
        std::istringstream choices(step.substr(colon + 1));
        std::string choice;
        while (std::getline(choices, choice, ',')) pick(choice, "choice loop: hotspot ");
    }
    return walk;
}

Walk started() {
    return Walk().keys("Space  # the title");
}

Walk chapter0_to_last_page() {
    Walk w = started();
    play(w, actors_1_and_2);
    play(w, actors_3_and_4);
    play(w, to_actor_1_last_choice);
    return play(w, to_actor_2_last_page);
}

Walk chapter0_complete() {
    Walk w = chapter0_to_last_page();
    return play(w, "5");
}

Walk& play_fixture_chapter(Walk& w) {
    return play(w, "7 5 5:6");
}

Names opening_of(int chapter) {
    // One character holds the chapter, so it must be 0 to 9.
    const std::string d(1, char('0' + chapter));
    Names names = {"prese" + d + ".bin", "texte5.bin", "texte" + d + ".bin", "image" + d + ".bin",
                   "music" + d + ".bin"};
    if (chapter != 0) names.push_back("str" + d + ".dat");
    return names;
}
Names operator+(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Actor> actors(const RunResult& r) {
    std::vector<Actor> out;
    const Json state = r.state();  // kept: a loop over r.state().at(...) would read a destroyed temporary
    for (const Json& a : state.at("actors"))
        out.push_back({integer(a.at("first_scene")), integer(a.at("started")), integer(a.at("page"))});
    return out;
}
std::ostream& operator<<(std::ostream& os, const Actor& a) {
    return os << "{" << a.first_scene << "," << a.started << "," << a.page << "}";
}
std::vector<Actor> chapter0_actors(std::vector<long> started, std::vector<long> pages) {
    const long first[] = {0, 14, 22, 30, 40, 43};
    std::vector<Actor> out(20, Actor{0, 0, 0});
    // Both vectors must hold at least six entries, since they are indexed unchecked.
    for (std::size_t i = 0; i < 6; ++i) out[i] = {first[i], started[i], pages[i]};
    return out;
}

Numbers flags(const RunResult& r) {
    Numbers out;
    const Json state = r.state();
    for (const Json& f : state.at("flags")) out.push_back(integer(f));
    return out;
}
Names files(const RunResult& r) {
    return r.state().at("files_opened").get<Names>();
}
std::string end(const RunResult& r) {
    return r.state().at("end").get<std::string>();
}
long field(const RunResult& r, const char* key) {
    return integer(r.state().at(key));
}
long field(const RunResult& r, const char* object, const char* key) {
    return integer(r.state().at(object).at(key));
}
Numbers range(long first, long last) {
    Numbers out;
    for (long f = first; f <= last; ++f) out.push_back(f);
    return out;
}

int source_pixel(const RunResult& r, int x, int y) {
    // Source pixel 10 covers screen pixels 20 and 21; the left one is read.
    return r.pixel(2 * x, y);
}

std::vector<std::uint8_t> text_area(const RunResult& r) {
    std::vector<std::uint8_t> pixels;
    // Text rows of 8 pixels and columns of 16: 144 / 8 = 18 and 160 / 16 = 10, with both ends
    // exclusive, so 48 rows of 464 pixels.
    for (int y = 144; y < 192; ++y)
        for (int x = 160; x < 624; ++x) pixels.push_back(std::uint8_t(r.pixel(x, y)));
    return pixels;
}

std::set<int> cell_colours(const RunResult& r, int row, int column) {
    std::set<int> colours;
    for (int y = 8 * row; y < 8 * row + 8; ++y)
        for (int x = 16 * column; x < 16 * column + 16; ++x) colours.insert(r.pixel(x, y));
    return colours;
}

}  // namespace morvantis::testing
