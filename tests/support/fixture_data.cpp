/*
 * Generates a complete small comic in code and writes it to a directory. Pictures are drawn as
 * source colours on a pixel grid, texts are assembled as control bytes plus characters, and the
 * story, tune and palettes are filled in as tables; the kit then turns each into file bytes.
 * Drawing keeps to the encoder's limit of two colours in a cell row, which decides many of the
 * coordinates. The panel and image bank are made once and shared by the chapters, while frames,
 * texts and tunes are made per chapter. The first failure stops the run with a message, leaving
 * files already written in place.
 */
#include "support/fixture_data.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "game/record/rules.h"
#include "game/story/chapter0_tables.h"
#include "kit/output_files.h"
#include "kit/picture_encoder.h"

namespace morvantis::testing {

namespace {

using kit::Bytes;
using kit::SourcePicture;

// Block letters and digits, 3 x 5, our own. A '#' is ink.
struct Glyph {
    char c;
    std::array<std::string_view, 5> rows;
};
// Holds just the characters that the fixture's drawn texts use, so a new caption may need new
// glyphs here. The characters <, >, ^ and v are drawn as the panel's arrows.
constexpr std::array<Glyph, 29> block_glyphs = {{
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", "###", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", "..#", "..#", "..#"}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'C', {"###", "#..", "#..", "#..", "###"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'M', {"#.#", "###", "###", "#.#", "#.#"}},
    {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}}, {'O', {"###", "#.#", "#.#", "#.#", "###"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}}, {'S', {"###", "#..", "###", "..#", "###"}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'<', {"..#", ".##", "###", ".##", "..#"}}, {'>', {"#..", "##.", "###", "##.", "#.."}},
    {'^', {"...", ".#.", "###", "###", "..."}}, {'v', {"...", "###", "###", ".#.", "..."}},
    {' ', {"...", "...", "...", "...", "..."}},
}};

const Glyph* find_glyph(char c) {
    for (const Glyph& g : block_glyphs)
        if (g.c == c) return &g;
    return nullptr;
}

// Clips to the picture on all four sides, so shapes may overhang an edge; a zero width or height
// paints nothing.
void fill_rect(SourcePicture& p, int x, int y, int width, int height, std::uint8_t colour) {
    for (int j = y; j < y + height && j < p.rows; ++j)
        for (int i = x; i < x + width && i < p.width_pixels(); ++i)
            if (i >= 0 && j >= 0) p.at(i, j) = colour;
}

void frame_rect(SourcePicture& p, int x, int y, int width, int height, std::uint8_t colour) {
    fill_rect(p, x, y, width, 1, colour);
    fill_rect(p, x, y + height - 1, width, 1, colour);
    fill_rect(p, x, y, 1, height, colour);
    fill_rect(p, x + width - 1, y, 1, height, colour);
}

// Each glyph pixel becomes a `scale` x `scale` block; letters stand `advance` source pixels apart.
void draw_text(SourcePicture& p, int x, int y, std::string_view text, int scale, int advance,
               std::uint8_t colour) {
    for (const char c : text) {
        if (const Glyph* g = find_glyph(c)) {
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (g->rows[std::size_t(row)][std::size_t(col)] == '#')
                        fill_rect(p, x + col * scale, y + row * scale, scale, scale, colour);
        }
        // Advances even when the character has no glyph, so an unknown one leaves a gap as wide as
        // a space.
        x += advance;
    }
}

// The encoder refuses what the format cannot hold; the fixture's own pictures are made to fit, so a
// refusal is a fault in this file.
bool encode(const SourcePicture& p, Bytes& out, std::string& error, const char* what) {
    // On refusal, out keeps its old contents and error names the picture, the reason and the
    // position, so callers can simply return false.
    kit::EncodedPicture e = kit::encode_picture(p);
    if (e.error != kit::PictureError::none) {
        error = std::string("fixture picture ") + what + ": " + kit::describe(e.error) + " at " +
                std::to_string(e.error_x) + "," + std::to_string(e.error_y);
        return false;
    }
    out = std::move(e.bytes);
    return true;
}

// Valid for 0 to 99; 7 gives "07", which keeps labels and message tags the same width.
std::string two_digits(int n) {
    return std::string(1, char('0' + n / 10)) + char('0' + n % 10);
}

SourcePicture title_picture() {
    SourcePicture p = kit::make_source_picture(40, 200, 1);
    // Bands of 40 rows; the lettering stays inside the second band, so every cell row holds two colours.
    const std::array<std::uint8_t, 5> bands = {1, 8, 5, 3, 1};
    for (int b = 0; b < 5; ++b) fill_rect(p, 0, 40 * b, 320, 40, bands[std::size_t(b)]);
    draw_text(p, 16, 48, "MORVANTIS", 5, 32, 14);
    // The box starts at x = 64 and is 192 wide, both multiples of 8, so its edges fall on cell
    // boundaries. Cells inside it then never mix the band's colour with the box and its frame.
    fill_rect(p, 64, 120, 192, 48, 7);
    frame_rect(p, 64, 120, 192, 48, 15);
    // Eleven characters 16 apart cover x = 74 to 245. The frame's uprights lie in cells 8 (64-71)
    // and 31 (248-255), so black ink never shares a cell row with the white frame and grey fill,
    // which would make three colours.
    draw_text(p, 74, 134, "PRESS SPACE", 4, 16, 0);
    return p;
}

// The lettering covers x = 24 to 131 and rows 28 to 47, clear of the cells that hold the border,
// so no cell row has to hold fill, border and ink at once.
SourcePicture final_picture() {
    SourcePicture p = kit::make_source_picture(20, 96, fixture_final_colour);
    frame_rect(p, 0, 0, 160, 96, fixture_border_colour);
    draw_text(p, 24, 28, "THE END", 4, 16, 14);
    return p;
}

// Needs a one-digit chapter, since the digit is made by adding to '0'. Painting order matters: the
// boxes come last because they overlap the grey band and, for the first box, the ground. Both
// boxes start and end on cell boundaries, so their cell rows hold just fill and frame colours.
SourcePicture frame_picture(int chapter) {
    SourcePicture p = kit::make_source_picture(40, 144, fixture_sky_colour(chapter));
    fill_rect(p, 0, 88, 320, 8, 7);
    fill_rect(p, 0, fixture_ground_row, 320, 144 - fixture_ground_row, fixture_ground_colour);
    // The chapter's digit, large, in the sky.
    draw_text(p, 16, 24, std::string(1, char('0' + chapter)), 8, 32, 15);
    // Boxes on the actor hotspots: cells 35-37 for hotspot 7, cells 29-34 for hotspot 8.
    fill_rect(p, 280, 92, 24, 32, 4);
    frame_rect(p, 280, 92, 24, 32, 15);
    fill_rect(p, 232, 43, 48, 66, 6);
    frame_rect(p, 232, 43, 48, 66, 15);
    return p;
}

SourcePicture panel_picture() {
    // Under the picture area: the portrait place (cells 1-6), previous and next actor (cell 7), previous
    // and next choice (cell 9) and the text area (cells 10-38), which the game clears to black.
    SourcePicture p = kit::make_source_picture(40, 56, 8);
    fill_rect(p, 0, 0, 8, 56, 7);
    fill_rect(p, 312, 0, 8, 56, 7);
    fill_rect(p, 0, 48, 320, 8, 7);
    fill_rect(p, 56, 0, 8, 48, 0);
    fill_rect(p, 72, 0, 8, 48, 0);
    // At scale 2 an arrow is 6 pixels wide, so x = 57 keeps it within cell 7 (56-63), and x = 73
    // within cell 9 (72-79). Each cell row there has black and one ink colour.
    draw_text(p, 57, 6, "<", 2, 8, 11);
    draw_text(p, 57, 30, ">", 2, 8, 11);
    draw_text(p, 73, 6, "^", 2, 8, 14);
    draw_text(p, 73, 30, "v", 2, 8, 14);
    fill_rect(p, 80, 0, 232, 48, 0);
    return p;
}

SourcePicture numbered_picture(int n, int columns, int rows) {
    SourcePicture p = kit::make_source_picture(columns, rows, fixture_picture_colour(n));
    frame_rect(p, 0, 0, 8 * columns, rows, fixture_border_colour);
    // The digits use the border's colour on purpose: the first one starts at x = 6, in the same
    // cell as the left border, and a different ink would put three colours into that cell row.
    draw_text(p, 6, 8, two_digits(n), 4, 16, fixture_border_colour);
    return p;
}

// Message bytes: 31 and a text cell, 27 and a colour, 13 for a new line, the rest glyphs.
Bytes at(int row, int column) {
    return Bytes{31, std::uint8_t(64 + row), std::uint8_t(65 + column)};
}
Bytes colour(int index) {
    return Bytes{27, std::uint8_t(56 + index)};
}
// These two operators let a message be written as a chain from left to right. The chain must start
// with Bytes, as at() does, because the left operand decides which operator applies.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes operator+(Bytes a, std::string_view text) {
    a.insert(a.end(), text.begin(), text.end());
    return a;
}

// Indexed by chapter number. The entry for 5, which is not among the fixture's chapters, holds its
// place so that chapter 6 still gets message 7.
constexpr std::array<std::string_view, 10> chapter_names = {
    "THE LIGHT ON THE HILL", "THE NORTH ROAD", "A RIVER OF GLASS", "THE SLEEPING TOWN",
    "BELLS IN THE FOG",      "(NONE)",         "THE SALT MARSH",   "UNDER THE TOWER",
    "THE LAST FERRY",        "HOME AGAIN",
};

Bytes chapter_titles() {
    std::vector<Bytes> titles;
    for (int k = 0; k < 10; ++k)
        titles.push_back(at(19, 11) + colour(14) + ("CHAPTER " + std::to_string(k)) + Bytes{13} + colour(11) +
                         chapter_names[std::size_t(k)]);
    return kit::message_file(titles);
}

// Messages are numbered from 1, so message n lands at index n - 1 and none may be skipped. Each
// page and choice text carries a tag such as "3/07" for chapter 3, message 7, which lets a test
// tell from the screen which message was shown.
Bytes chapter_messages(int chapter) {
    std::vector<Bytes> messages;
    for (int n = 1; n <= 52; ++n) {
        const std::string tag = std::to_string(chapter) + "/" + two_digits(n);
        if (n == 2) {
            messages.push_back(at(21, 10) + "Done. Press a key.");
        } else if (n == 3) {
            messages.push_back(at(19, 10) + "Slot 0-9, Esc cancels: ");
        } else if (n >= 40 && n <= 50) {
            // Choices follow the page's text: they place themselves on the last lines.
            messages.push_back(at(22, 10) + colour(14) + "> choice " + tag);
        } else {
            messages.push_back(at(18, 10) + "Page " + tag + Bytes{13} + "The story goes on.");
        }
    }
    return kit::message_file(messages);
}

// Picture n must be the nth one appended, because its place in the bank is its number. The sizes
// change after picture 6, where portraits end and scene pictures begin.
bool image_bank(Bytes& out, std::string& error) {
    std::vector<Bytes> pictures;
    for (int n = 1; n <= 24; ++n) {
        const bool portrait = n <= 6;
        Bytes picture;
        if (!encode(numbered_picture(n, portrait ? fixture_portrait_columns : fixture_scene_picture_columns,
                                     portrait ? fixture_portrait_rows : fixture_scene_picture_rows),
                    picture, error, portrait ? "portrait" : "scene picture"))
            return false;
        pictures.push_back(std::move(picture));
    }
    out = kit::table_bank_file(pictures);
    return true;
}

// Fills the first alternative and first position of a scene; the remaining ones keep the zeros of
// the value-initialised table.
void show(SceneRecord& s, std::uint8_t message, std::uint8_t picture, std::uint16_t x, std::uint16_t y) {
    s.alternatives[0] = MessagePicture{message, picture};
    s.positions[0].x.set(x);
    s.positions[0].y.set(y);
}

}  // namespace

std::uint8_t fixture_sky_colour(int chapter) {
    constexpr std::array<std::uint8_t, 10> sky = {9, 0, 3, 11, 5, 0, 13, 0, 3, 11};
    // The remainder keeps the index in range, so chapter 10 would get chapter 0's colour.
    return sky[std::size_t(chapter) % sky.size()];
}

std::uint8_t fixture_picture_colour(int n) {
    // Never the border's white, the sky's or ground's colours of chapter 0, nor the dithered 6.
    constexpr std::array<std::uint8_t, 8> colours = {12, 10, 5, 13, 4, 1, 9, 3};
    // The colours repeat every eight pictures: 1 and 9 both get 10. Neighbouring numbers always
    // differ, as with 7 (colour 3) and 8 (colour 12), which the story's image set shows together.
    return colours[std::size_t(n) % colours.size()];
}

// Restates the palettes built in write_fixture_data, so the two must change together. Source
// colour 6 returns 6, the first of its checkerboard pair 6 and 14.
std::uint8_t fixture_screen_colour(int chapter, std::uint8_t s) {
    const bool second_table = dither_table_of_chapter(std::uint16_t(chapter)) == 1;
    if (second_table && s == 0) return 1;
    return s;
}

// An actor's page p is scene first_scene + p - 1. Actor 1 therefore has scenes 0 and 1 as pages 1
// and 2, and actor 2 has scene 2 as page 1. These starts must match the scene order in
// fixture_story_file.
ActorTable fixture_story_actors() {
    ActorTable actors{};
    actors[0].first_scene = 0;
    actors[1].first_scene = 2;
    return actors;
}

Bytes fixture_story_file() {
    ImageSetTable sets{};
    sets[0].count = 2;
    sets[0].pictures[0] = 7;
    sets[0].pictures[1] = 8;
    sets[0].picture_x[0].set(96);
    sets[0].picture_y[0].set(40);
    sets[0].picture_x[1].set(160);
    sets[0].picture_y[1].set(40);

    // Chapter 0's control panel and its two actor hotspots in the same places: hotspot 7 as there
    // (actors 1 and 2), hotspot 8 for actor 2 alone.
    HotspotTable hotspots = chapter0_hotspots();
    // Index 7 is hotspot 8, since the table starts with hotspot 1.
    hotspots[7].actor_numbers = {2, 0, 0, 0, 0};

    SceneTable scenes{};
    show(scenes[0], 5, 7, 16, 16);
    // A page pair names an actor, then the page it goes to next: here actor 1 moves on to page 2,
    // which is scene 1.
    scenes[0].choice_pass_pages[0][0] = PagePair{1, 2};
    show(scenes[1], 6, 8, 16, 16);
    // Message numbers from the choice range 40 to 50 of chapter_messages; the 0 leaves the third
    // choice unused. The page pairs below follow the same order, so choice 40 leads to the end
    // marker and choice 41 back to page 1.
    scenes[1].choice_messages = {40, 41, 0};
    scenes[1].choice_pass_pages[0][0] = PagePair{1, page_end_marker};
    scenes[1].choice_pass_pages[1][0] = PagePair{1, 1};
    show(scenes[2], 7, 9, 50, 50);
    scenes[2].set_flags[0] = 1;
    // Actor 2 is sent to its own page 1 again, so this scene repeats.
    scenes[2].choice_pass_pages[0][0] = PagePair{2, 1};
    return kit::story_file(fixture_story_actors(), sets, hotspots, scenes);
}

Bytes fixture_score(int chapter) {
    // Runs from 1 to 8, so n + 4 is at most 12 and stays within the low four bits that are
    // combined with 0xC0. It is also never 0, the value that makes the third note a rest. Chapters
    // 0 and 8 share a tune, as do 1 and 9.
    const std::uint8_t n = std::uint8_t(1 + chapter % 8);
    return Bytes{0x04,
                 0xAA,
                 0x84,
                 std::uint8_t(0xC0 | n),
                 std::uint8_t(0xC0 | (n + 2)),
                 0xC0,
                 std::uint8_t(0xC0 | (n + 4)),
                 0xFF};
}

bool write_fixture_data(const std::string& directory, std::string& error) {
    const std::filesystem::path dir(directory);
    // Sets error itself, as encode does, so each failure below can return at once with the message
    // already in place.
    auto write = [&](const std::string& name, const Bytes& bytes) {
        if (kit::write_file((dir / name).string(), bytes)) return true;
        error = "cannot write " + (dir / name).string();
        return false;
    };

    kit::PaletteTable first{}, second{};
    for (std::uint8_t s = 0; s < 16; ++s) first[s] = second[s] = {s, s};
    // These exceptions must follow the loop, which would otherwise overwrite them with solid
    // colours.
    first[6] = second[6] = {6, 14};
    second[0] = {1, 1};
    if (!write("Palette.dat", kit::palette_file(first, second))) return false;

    Bytes picture;
    // The order in the condition matters: the file is written after encoding has succeeded, so a
    // refused picture never reaches the disk.
    if (!encode(title_picture(), picture, error, "title") ||
        !write("garde0.bin", kit::single_picture_file(picture)))
        return false;
    if (!encode(final_picture(), picture, error, "ending") ||
        !write("final1.bin", kit::single_picture_file(picture)))
        return false;
    if (!write("texte5.bin", chapter_titles())) return false;

    Bytes panel, images;
    // Made before the loop because neither depends on the chapter; the same bytes go into each
    // chapter's files.
    if (!encode(panel_picture(), panel, error, "panel") || !image_bank(images, error)) return false;
    for (const int chapter : fixture_chapters) {
        const std::string digit(1, char('0' + chapter));
        Bytes frame;
        if (!encode(frame_picture(chapter), frame, error, "frame")) return false;
        // The frame must come before the panel, as position in the bank tells the two pictures
        // apart.
        if (!write("prese" + digit + ".bin", kit::table_bank_file({frame, panel})) ||
            !write("image" + digit + ".bin", images) ||
            !write("texte" + digit + ".bin", chapter_messages(chapter)) ||
            !write("music" + digit + ".bin", kit::score_file(fixture_score(chapter))))
            return false;
        // The story is the same for each chapter that gets one, so tests can follow one script
        // through any of them.
        if (chapter != 0 && !write("str" + digit + ".dat", fixture_story_file())) return false;
    }
    return true;
}

}  // namespace morvantis::testing
