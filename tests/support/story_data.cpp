/*
 * Writes small data sets whose pictures and messages can be told by colour and position, and reads
 * the screen back to find them. The common files and one or more chapters go into a directory,
 * KeyPath supplies the key bytes that drive the game, and the colour and ink checks look at the
 * result. last_message_printed undoes message_cell, so the two must keep the same origin and row
 * width.
 */
#include "support/story_data.h"

#include <array>

#include "game/driver/sequences.h"
#include "kit/picture_encoder.h"

namespace morvantis::testing {

namespace {

// Colours 0, 1 and 9 are absent: 0 counts as no ink, and 1 and 9 belong to the frame and the
// panel, so a bank picture stands out from all three.
constexpr std::array<std::uint8_t, 13> picture_colours = {2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15, 12};
constexpr int message_count = 60;
constexpr int message_columns = 29;  // text area columns 10-38

kit::Bytes message_bytes(int k) {
    const Cell c = message_cell(k);
    // The row is stored plus 64 but the column plus 65: message 1, at cell (18, 11), becomes 31,
    // 82, 76, 'A'.
    return kit::Bytes{31, std::uint8_t(64 + c.row), std::uint8_t(65 + c.column), 'A'};
}

kit::Bytes message_file() {
    std::vector<kit::Bytes> messages;
    for (int k = 1; k <= message_count; ++k) messages.push_back(message_bytes(k));
    return kit::message_file(messages);
}

void write(const TempDir& dir, const std::string& name, const kit::Bytes& bytes) {
    dir.write(name, bytes);
}

std::string digit_name(const char* stem, int chapter, const char* extension) {
    // Adds a single character, so chapters must be 0 to 9; chapter 3 gives "prese3.bin".
    return std::string(stem) + char('0' + chapter) + extension;
}

}  // namespace

std::uint8_t picture_colour(int k) {
    // Colours repeat after 13 pictures: pictures 1 and 14 are both colour 2, so colour alone does
    // not tell them apart.
    return picture_colours[std::size_t((k - 1) % int(picture_colours.size()))];
}

Cell message_cell(int k) {
    // Message 29 starts the second row at (19, 10), and message 60 lands on (20, 12).
    return Cell{18 + k / message_columns, 10 + k % message_columns};
}

int last_message_printed(const Game& g) {
    return (g.text.text_line - 18) * message_columns + (g.text.text_margin - 10);
}

kit::Bytes solid_picture(int columns, int rows, std::uint8_t colour) {
    const kit::EncodedPicture encoded = kit::encode_picture(kit::make_source_picture(columns, rows, colour));
    return encoded.bytes;
}

std::vector<kit::Bytes> default_bank_pictures() {
    std::vector<kit::Bytes> pictures;
    for (int k = 1; k <= bank_pictures; ++k) pictures.push_back(solid_picture(2, 8, picture_colour(k)));
    return pictures;
}

void write_common_files(const TempDir& dir) {
    kit::PaletteTable identity{};
    for (std::uint8_t s = 0; s < 16; ++s) identity[s] = {s, s};
    kit::PaletteTable second = identity;
    second[title_picture_colour] = {title_screen_colour, title_screen_colour};
    second[final_picture_colour] = {final_screen_colour, final_screen_colour};
    write(dir, "Palette.dat", kit::palette_file(identity, second));
    write(dir, "garde0.bin", kit::single_picture_file(solid_picture(40, 200, title_picture_colour)));
    write(dir, "final1.bin", kit::single_picture_file(solid_picture(4, 16, final_picture_colour)));
    write(dir, "texte5.bin", message_file());
}

void write_chapter_files(const TempDir& dir, int chapter, const StoryData* story,
                         const std::vector<kit::Bytes>* pictures) {
    // The frame's 144 rows and the panel's 56 add up to the screen's 200.
    write(dir, digit_name("prese", chapter, ".bin"),
          kit::table_bank_file({solid_picture(40, 144, frame_colour), solid_picture(40, 56, panel_colour)}));
    write(dir, digit_name("image", chapter, ".bin"),
          kit::table_bank_file(pictures != nullptr ? *pictures : default_bank_pictures()));
    write(dir, digit_name("texte", chapter, ".bin"), message_file());
    write(dir, digit_name("music", chapter, ".bin"), kit::score_file({}));
    // Without a story nothing is written or removed, so a story file from an earlier call stays in
    // place.
    if (story != nullptr)
        write(dir, digit_name("str", chapter, ".dat"),
              kit::story_file(story->actors, story->image_sets, story->hotspots, story->scenes));
}

bool cell_has_ink(const Game& g, Cell cell) {
    for (int y = 8 * cell.row; y < 8 * cell.row + 8; ++y)
        for (int x = 16 * cell.column; x < 16 * cell.column + 16; ++x)
            if (g.machine.ega.pixel(x, y) != 0) return true;
    return false;
}

int area_colour(const Game& g, int x, int y, int width, int height) {
    const int first = g.machine.ega.pixel(x, y);
    for (int yy = y; yy < y + height; ++yy)
        for (int xx = x; xx < x + width; ++xx)
            if (g.machine.ega.pixel(xx, yy) != first) return -1;
    return first;
}

KeyPath& KeyPath::to(int row, int column) {
    // A cursor key is two bytes, a 0 and then its scan code: 0x50 is Down, 0x48 Up, 0x4D Right and
    // 0x4B Left. Going from row 1 to row 3 adds 0, 0x50, 0, 0x50.
    for (; row_ < row; ++row_) bytes_.insert(bytes_.end(), {0, 0x50});
    for (; row_ > row; --row_) bytes_.insert(bytes_.end(), {0, 0x48});
    for (; column_ < column; ++column_) bytes_.insert(bytes_.end(), {0, 0x4D});
    for (; column_ > column; --column_) bytes_.insert(bytes_.end(), {0, 0x4B});
    return *this;
}

KeyPath& KeyPath::press(std::initializer_list<std::uint8_t> keys) {
    // The remembered cell stays as it was, so cursor keys sent this way are not seen by the next
    // to().
    bytes_.insert(bytes_.end(), keys.begin(), keys.end());
    return *this;
}

KeyPath& KeyPath::text(const char* keys) {
    // Stops at the first zero byte, so keys that begin with 0 have to go through press.
    for (const char* p = keys; *p != '\0'; ++p) bytes_.push_back(std::uint8_t(*p));
    return *this;
}

void start_game(TestRig& rig) {
    // Must be queued before the sequence runs: an empty QueueHost reports exhausted keys instead
    // of waiting.
    rig.host.push({32});
    run_start_sequence(*rig.game);
}

}  // namespace morvantis::testing
