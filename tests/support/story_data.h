#pragma once
// Small data sets for the story, command-reader and driver tests, and ways to look at what they show.
//
// Colours: "Palette.dat" maps every source colour to itself (solid, no checkerboard), so a picture of
// source colour c shows as screen colour c, but for the two colours of the title and final pictures in
// the second table. Every chapter's frame is colour 1 and its panel colour 9;
// picture k of the default image bank is 2 cell columns by 8 rows of picture_colour(k). Messages:
// message k puts one "A" at a cell of its own in the text area (message_cell), so the screen and the
// text cursor tell which messages were printed.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/record/game.h"
#include "game/record/story_records.h"
#include "kit/data_file_writers.h"
#include "support/test_rig.h"

namespace morvantis::testing {

inline constexpr std::uint8_t frame_colour = 1;
inline constexpr std::uint8_t panel_colour = 9;
inline constexpr std::uint8_t title_picture_colour = 4;
inline constexpr std::uint8_t final_picture_colour = 12;
// The second dithering table (chapters 1, 2, 4 and 7, the title and the ending) differs from the first
// only in these two colours, so the title and the final picture show which table drew them.
inline constexpr std::uint8_t title_screen_colour = 5;
inline constexpr std::uint8_t final_screen_colour = 13;
inline constexpr int bank_pictures = 54;

// Picture k (1-54) of every image bank: 2 cell columns by 8 rows of one colour, never the frame's.
std::uint8_t picture_colour(int k);

struct Cell {
    int row = 0;
    int column = 0;
};
// Where message k (1-60) puts its "A".
Cell message_cell(int k);
// The message the text cursor was left by: the last one printed.
int last_message_printed(const Game& g);

kit::Bytes solid_picture(int columns, int rows, std::uint8_t colour);

struct StoryData {
    ActorTable actors{};
    ImageSetTable image_sets{};
    HotspotTable hotspots{};
    SceneTable scenes{};
};

// "Palette.dat", "garde0.bin", "final1.bin" and "texte5.bin".
void write_common_files(const TempDir& dir);
// preseN.bin, imageN.bin (the default bank unless `pictures` is given), texteN.bin, musicN.bin, and
// strN.dat when a story is given.
void write_chapter_files(const TempDir& dir, int chapter, const StoryData* story = nullptr,
                         const std::vector<kit::Bytes>* pictures = nullptr);
std::vector<kit::Bytes> default_bank_pictures();

// True when any pixel of the 16 x 8 text cell is not colour 0.
bool cell_has_ink(const Game& g, Cell cell);
// The colour of every pixel of a rectangle, or -1 when they differ.
int area_colour(const Game& g, int x, int y, int width, int height);

// Key bytes that walk the pointer by cursor keys from a known cell.
class KeyPath {
  public:
    explicit KeyPath(int row = 1, int column = 1) : row_(row), column_(column) {}
    KeyPath& to(int row, int column);
    KeyPath& press(std::initializer_list<std::uint8_t> keys);
    KeyPath& text(const char* keys);
    // Walk to the cell, then Enter.
    KeyPath& pick(int row, int column) { return to(row, column).press({13}); }
    KeyPath& to(Cell c) { return to(c.row, c.column); }
    KeyPath& pick(Cell c) { return pick(c.row, c.column); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    void push_to(QueueHost& host) const { host.keys.insert(host.keys.end(), bytes_.begin(), bytes_.end()); }

  private:
    int row_;
    int column_;
    std::vector<std::uint8_t> bytes_;
};

// Chapter 0's control panel and actor hotspots as pointer cells.
namespace cells {
inline constexpr Cell nowhere{1, 1};
inline constexpr Cell previous_choice{19, 9};  // hotspot 1
inline constexpr Cell next_choice{22, 9};      // hotspot 2
inline constexpr Cell previous_actor{19, 7};   // hotspot 3
inline constexpr Cell next_actor{22, 7};       // hotspot 4
inline constexpr Cell continue_story{20, 3};   // hotspot 5
inline constexpr Cell confirm_choice{23, 38};  // hotspot 6
inline constexpr Cell actors_1_2{12, 35};      // hotspot 7
inline constexpr Cell actors_3_4{8, 30};       // hotspot 8
}  // namespace cells

// Runs the game's own start sequence up to the opening of chapter 0 (a Space at the title).
void start_game(TestRig& rig);

}  // namespace morvantis::testing
