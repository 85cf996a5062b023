/*
 * Writes a complete small comic into an empty folder: palette, title and ending pictures, titles,
 * then a folder for each chapter. Pictures are drawn in memory from filled rectangles, and texts
 * are built as strings. The pieces depend on each other: the boxes drawn on the frame and panel
 * lie on the rectangles the story gives its hotspots, and the story uses the names that the
 * messages and picture files carry. A change to one of them has to be carried into the others. The
 * first problem met is kept and returned once everything has been tried.
 */
#include "kit/starter_comic.h"

#include <filesystem>
#include <set>

#include "game/display/dithered_drawing.h"
#include "game/story/chapter0_tables.h"
#include "kit/output_files.h"
#include "kit/palette_source.h"
#include "kit/picture_files.h"

namespace morvantis::kit {

namespace {

namespace fs = std::filesystem;

// There is no chapter 5 here, so no folder is written for it, though titles() still gives it a
// title.
constexpr int chapters[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};

// Clips to the picture on all four sides, so a rectangle may hang over an edge, and one wholly
// outside draws nothing.
void fill(SourcePicture& p, int x, int y, int width, int height, std::uint8_t colour) {
    for (int j = std::max(0, y); j < y + height && j < p.rows; ++j)
        for (int i = std::max(0, x); i < x + width && i < p.width_pixels(); ++i) p.at(i, j) = colour;
}

// The border lies inside the given size: the last column is x + width - 1, which is also how a
// hotspot's second corner counts.
void outline(SourcePicture& p, int x, int y, int width, int height, std::uint8_t colour) {
    fill(p, x, y, width, 1, colour);
    fill(p, x, y + height - 1, width, 1, colour);
    fill(p, x, y, 1, height, colour);
    fill(p, x + width - 1, y, 1, height, colour);
}

// The chapter's frame: a sky of its own colour over the ground, with a box on each actor hotspot.
SourcePicture frame_picture(int chapter) {
    // The colours repeat after six chapters: chapter 9 takes entry 3, as chapter 3 does.
    constexpr std::uint8_t skies[] = {1, 3, 5, 9, 11, 13};
    SourcePicture p = make_source_picture(40, 144, skies[chapter % 6]);
    fill(p, 0, 96, 320, 48, 2);
    // Covers 280,92 to 304,123 (280 + 25 - 1 and 92 + 32 - 1), the door hotspot in story_text();
    // the next box covers the nest hotspot, 232,43 to 278,108.
    outline(p, 280, 92, 25, 32, 15);
    outline(p, 232, 43, 47, 66, 14);
    return p;
}

// The panel, drawn at row 144: the portrait's place, the four arrows and the text area.
SourcePicture panel_picture() {
    SourcePicture p = make_source_picture(40, 56, 0);
    outline(p, 0, 0, 320, 56, 7);
    // Panel rows are screen rows less 144, so this box is 56,144 to 65,168 on the screen, the
    // previous_actor hotspot. The three below match the other arrows in the same way, and
    // neighbours share the line at row 24.
    outline(p, 56, 0, 10, 25, 15);
    outline(p, 56, 24, 10, 26, 15);
    outline(p, 70, 0, 9, 25, 15);
    outline(p, 70, 24, 9, 26, 15);
    return p;
}

// A portrait (actor k) or a scene picture: one colour with a white border.
SourcePicture plain_picture(int columns, int rows, std::uint8_t colour) {
    SourcePicture p = make_source_picture(columns, rows, colour);
    outline(p, 0, 0, 8 * columns, rows, 15);
    return p;
}

// Puts every name under one root and counts the files it was asked to write, whether or not the
// write succeeded; the count is meaningful only when no problem came back.
class Writer {
  public:
    explicit Writer(fs::path root) : root_(std::move(root)) {}
    std::optional<Problem> text(const std::string& name, const std::string& content) {
        ++written_;
        return write_output((root_ / name).string(), content);
    }
    // In the colours the source colours show as through `table`, so that the build keeps every pixel.
    std::optional<Problem> png(const std::string& name, const SourcePicture& picture,
                               const DitherTable& table) {
        std::error_code ec;
        // A failure here is not reported by itself: without the folder, the write below fails and
        // names the file.
        fs::create_directories((root_ / name).parent_path(), ec);
        std::string error;
        ++written_;
        if (!write_source_png((root_ / name).string(), picture, source_palette_for(table), error))
            return file_problem((root_ / name).string(), error);
        return std::nullopt;
    }
    std::size_t written() const { return written_; }

  private:
    fs::path root_;
    std::size_t written_ = 0;
};

// Messages 2 and 3, shared by the prologue and the other chapters.
const std::string prompts =
    "[2 done]\n{at 20,10}Press a key to go on.\n\n"
    "[3 slot]\n{at 20,10}Save or load: which slot?{nl}Type 0-9, Esc cancels >\n";

// The two threads meet in one flag: the nest scene sets gull_fed, and light_it, the only choice
// leading to the end, requires it. The gull's own thread just returns to its nest. Scene, message
// and picture names must agree with chapter_messages() and the picture file names.
std::string story_text() {
    return R"(# The story: two threads. The keeper climbs from the quay to the lamp room and lights the lamp once
# the gull on its nest is fed, which ends the chapter. Pages are counted from an actor's first scene.
flag gull_fed

actor 1 keeper first-scene quay
actor 2 gull first-scene nest

image-set 50
  picture harbour at 96,40
  picture lamp at 160,40

hotspot 1 previous_choice at 70,144 to 78,168
hotspot 2 next_choice at 70,168 to 78,193
hotspot 3 previous_actor at 56,144 to 65,168
hotspot 4 next_actor at 56,168 to 65,193
hotspot 5 continue at 8,144 to 65,193
hotspot 6 confirm at 78,144 to 311,193
hotspot 7 door at 280,92 to 304,123 actors keeper gull  # the lighthouse door
hotspot 8 nest at 232,43 to 278,108 actors gull         # the gull's nest

scene 0 quay
  show message quay picture harbour at 16,16
  choice pass keeper:lamp_room

scene 1 lamp_room
  show message lamp_room picture lamp at 16,16
  choice message light_it requires gull_fed pass keeper:end
  choice message go_down pass keeper:quay

scene 2 nest
  show message nest picture nest at 50,50
  sets gull_fed
  choice pass gull:nest
)";
}

// The scene texts start at row 18 and the two choices sit at rows 21 and 22, so both can be shown
// below the lamp room's text.
std::string chapter_messages(int chapter) {
    return "# Chapter " + std::to_string(chapter) +
           "'s texts: [N name] begins message N, the story shows them by name (the\n"
           "# chapter's title is in titles.txt).\n" +
           prompts +
           "\n[5 quay]\n{wrap}{at 18,10}The keeper stands on the quay. The lighthouse waits above.\n"
           "\n[lamp_room]\n{wrap}{at 18,10}Up in the lamp room the wick is dry and cold.\n"
           "\n[nest]\n{wrap}{at 18,10}A gull sits on its nest and watches the sea.\n"
           "\n[40 light_it]\n{at 21,10}{colour 14}> Light the lamp\n"
           "\n[go_down]\n{at 22,10}{colour 14}> Go back down\n";
}

// Chapter 0 plays on the game's built-in tables: a stand-in for every message they show, in its place
// (a scene's text from row 18, its choices below it), and for every picture.
std::string prologue_messages() {
    // Holds message and choice position in one number, message * 4 + position: message 10 as a
    // second choice is 41. Positions stop at 2, so two pairs never share a number.
    std::set<int> choice_texts;
    for (const SceneRecord& scene : chapter0_scenes())
        for (std::size_t j = 0; j < 3; ++j)
            if (scene.choice_messages[j] != 0) choice_texts.insert(scene.choice_messages[j] * 4 + int(j));
    std::string out =
        "# The prologue's stand-ins: chapter 0 plays the game's own tables, which show these.\n";
    for (int n = 1; n <= 52; ++n) {
        // `prompts` carries both messages, so it goes in at 2 and 3 adds nothing.
        if (n == 2 || n == 3) {
            if (n == 2) out += "\n" + prompts;
            continue;
        }
        // Stays -1 for a message that no scene uses as a choice. One used in several positions
        // takes the lowest row of them on the screen, since later matches overwrite earlier ones.
        int row = -1;
        for (std::size_t j = 0; j < 3; ++j)
            if (choice_texts.count(n * 4 + int(j))) row = 21 + int(j);
        out += "\n[" + std::to_string(n) + "]\n";
        out += row < 0 ? "{at 18,10}Prologue, page " + std::to_string(n) + ".\n"
                       : "{at " + std::to_string(row) + ",10}{colour 14}> Choice " + std::to_string(n) + "\n";
    }
    return out;
}

std::string titles() {
    std::string out = "# The chapter titles: message k + 1 is chapter k's.\n";
    for (int k = 0; k <= 9; ++k)
        out += "\n[" + std::to_string(k + 1) + "]\n{at 19,12}" +
               (k == 0 ? std::string("Prologue") : "Chapter " + std::to_string(k)) + "\n";
    return out;
}

}  // namespace

Result<std::size_t> write_starter_comic(const std::string& directory) {
    std::error_code ec;
    // Nothing is written before this test, so an author's existing files are not overwritten.
    if (fs::exists(directory, ec) && !fs::is_empty(directory, ec))
        return file_problem(directory, "is not empty: a new comic is written into an empty folder");
    fs::create_directories(directory, ec);
    // create_directories also returns false for a folder that was already there, so the result is
    // judged by whether a folder now exists.
    if (!fs::is_directory(directory, ec)) return file_problem(directory, "cannot make this folder");
    Writer w{fs::path(directory)};
    const std::array<DitherTable, 2> tables = make_builtin_dither_tables();
    // Laid out as table, colour, byte, with 32 bytes to a table: table 1, colour 3, byte 1 is at
    // 32 + 6 + 1 = 39. Each value drops its low four bits.
    PaletteBytes palette{};
    for (std::size_t t = 0; t < 2; ++t)
        for (std::size_t s = 0; s < 16; ++s)
            for (std::size_t k = 0; k < 2; ++k)
                palette[t * 32 + 2 * s + k] = std::uint8_t(tables[t][s][k] >> 4);
    const DitherTable& second = dither_table_for_chapter(tables, 1);

    std::optional<Problem> p;
    // Keeps the first problem only. The argument is evaluated before the call, so later files are
    // still written after a failure.
    const auto add = [&p](std::optional<Problem> q) {
        if (!p) p = std::move(q);
    };
    add(w.text("palette.txt", "# The dithering tables: the game's own.\n" + print_palette_source(palette)));
    SourcePicture title = plain_picture(40, 200, 1);
    fill(title, 96, 80, 128, 40, 14);
    add(w.png("title.png", title, second));
    add(w.png("ending.png", plain_picture(20, 96, 4), second));
    add(w.text("titles.txt", titles()));
    for (const int n : chapters) {
        const std::string folder = "chapter" + std::to_string(n) + "/";
        const DitherTable& table = dither_table_for_chapter(tables, n);
        add(w.png(folder + "frame.png", frame_picture(n), table));
        add(w.png(folder + "panel.png", panel_picture(), table));
        add(w.text(folder + "music.txt",
                   "# The chapter's tune, round and round.\ntempo 10 octave 1\n"
                   "length 8 c e g e | f a c' a\nloop\n"));
        // Chapter 0 gets no story.txt, because it plays the built-in tables; it needs a picture
        // for each of their 24 numbers instead.
        if (n == 0) {
            for (int k = 1; k <= 24; ++k) {
                char name[32];
                std::snprintf(name, sizeof name, "pictures/%02d.png", k);
                add(w.png(folder + name,
                          k <= 6 ? plain_picture(5, 48, std::uint8_t(k))
                                 : plain_picture(5, 40, std::uint8_t(k % 16)),
                          table));
            }
            add(w.text(folder + "messages.txt", prologue_messages()));
            continue;
        }
        // Pictures 1 and 2 are the portraits of actors 1 and 2, 48 rows high; the scene pictures
        // after them have 40.
        add(w.png(folder + "pictures/01-keeper.png", plain_picture(5, 48, 9), table));
        add(w.png(folder + "pictures/02-gull.png", plain_picture(5, 48, 7), table));
        add(w.png(folder + "pictures/03-harbour.png", plain_picture(5, 40, 3), table));
        add(w.png(folder + "pictures/04-lamp.png", plain_picture(5, 40, 14), table));
        add(w.png(folder + "pictures/05-nest.png", plain_picture(5, 40, 6), table));
        add(w.text(folder + "messages.txt", chapter_messages(n)));
        add(w.text(folder + "story.txt", story_text()));
    }
    if (p) return *p;
    return w.written();
}

}  // namespace morvantis::kit
