/*
 * Loads the open chapter's data files again while the game runs and draws the current page anew.
 * reload_current_chapter first puts every file named by chapter_files through file_problem, which
 * reads into its own copy and decodes into a scratch buffer, and the first problem found comes
 * back as text. When all pass, it hides the pointer, replaces the dithering tables, the chapter
 * and the story tables in the game record, and redraws through show_current_page.
 * is_chapter_data_file answers from the same list, so a name it accepts is one a reload would
 * check.
 */
#include "game/driver/chapter_reload.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <span>
#include <vector>

#include "game/display/dithered_drawing.h"
#include "game/display/picture_decoder.h"
#include "game/driver/sequences.h"
#include "game/files/data_files.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/screen/pointer.h"
#include "game/screen/text.h"
#include "game/story/scene_progression.h"
#include "game/story/story_file.h"

namespace morvantis {

namespace {

// Two tables of 16 entries with 2 colours each, one byte a colour: 64 bytes.
constexpr std::size_t palette_file_size = 2 * sizeof(DitherTable);
constexpr int bank_table_entries = int(picture_bank_data_offset / 2);

enum class FileKind : std::uint8_t { palette, bank, messages, score, story };

struct ChapterFile {
    FileName name;
    FileKind kind = FileKind::bank;
    int least_pictures = 0;  // for banks
};

// Stops one place short of the array, so a longer text is cut and the last character stays as
// FileName set it up.
FileName fixed_name(const char* text) {
    FileName name;
    for (std::size_t i = 0; text[i] != '\0' && i + 1 < name.text.size(); ++i) name.text[i] = text[i];
    return name;
}

std::vector<ChapterFile> chapter_files(const Game& g) {
    std::vector<ChapterFile> files = {
        {fixed_name("Palette.dat"), FileKind::palette, 0},
        {make_file_name("texte0.bin", 5, char('0' + chapter_titles_digit)), FileKind::messages, 0},
        {chapter_file_name(g, "prese0.bin"), FileKind::bank, 2},
        {chapter_file_name(g, "image0.bin"), FileKind::bank, 1},
        {chapter_file_name(g, "texte0.bin"), FileKind::messages, 0},
        {chapter_file_name(g, "music0.bin"), FileKind::score, 0},
    };
    // Chapter 0 has no story file in the list, so none is asked for there.
    if (g.story.chapter != 0) files.push_back({chapter_file_name(g, "str0.dat"), FileKind::story, 0});
    return files;
}

// Compares without regard to case, so "PALETTE.DAT" matches "Palette.dat". The whole name has to
// match: a directory in front of it makes it a different name.
bool same_name(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both must end together, otherwise "texte1.bi" would pass for "texte1.bin".
    return i == a.size() && b[i] == '\0';
}

// The whole file, read as the game reads it, through DOS; nullopt when it does not open. One byte more
// than the largest the game takes is asked for, so that a file too long shows.
std::optional<std::vector<std::uint8_t>> read_whole(Game& g, const char* name, std::size_t most) {
    machine::Dos& dos = g.machine.dos;
    const int handle = dos.open_read(name);
    if (handle < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(most + 1);
    const int got = dos.read(handle, bytes.data(), std::uint16_t(bytes.size()));
    dos.close(handle);
    // A failed read gives an empty vector, not nullopt, so the caller reports it by its size and
    // not as a file that cannot be opened.
    bytes.resize(got < 0 ? 0 : std::size_t(got));
    return bytes;
}

// How large a file the game reads whole: a bank, a message file and a score have the 5-byte header
// before what the game keeps.
std::size_t largest_read(FileKind kind) {
    switch (kind) {
        case FileKind::palette:
            return palette_file_size;
        case FileKind::bank:
            return data_file_header_size + picture_bank_size;
        case FileKind::messages:
            return data_file_header_size + message_bank_size;
        case FileKind::score:
            return data_file_header_size + music_score_size;
        case FileKind::story:
            return story_file_size;
    }
    return 0;
}

std::optional<std::string> bank_problem(const std::string& name, std::span<const std::uint8_t> bank,
                                        int least_pictures, DecodeBuffer& scratch) {
    if (bank.size() <= picture_bank_data_offset) return name + ": no picture in it";
    // Picture 1 starts the data area; the others are as far as the offset table's last entry not 0.
    int pictures = 1;
    // Entries of 0 in the middle still count: with entries 2 and 5 set and 3 and 4 zero, pictures
    // is 5, and pictures 3 and 4 resolve to offset 256, the same as an entry of 0 for picture 1.
    for (int n = 2; n <= bank_table_entries; ++n)
        if (bank[std::size_t(2 * (n - 1))] != 0 || bank[std::size_t(2 * (n - 1) + 1)] != 0) pictures = n;
    for (int n = 1; n <= pictures; ++n) {
        const std::optional<std::size_t> offset = bank_picture_offset(bank, n);
        // The span ends where the file ends, so a stream running past it fails here. In the game's
        // own bank buffer the same stream could run on into bytes left by an earlier file.
        if (!offset || *offset >= bank.size() || !decode_picture(bank, *offset, scratch).ok)
            return name + ": picture " + std::to_string(n) + " does not decode";
    }
    if (pictures < least_pictures)
        return name + ": " + std::to_string(pictures) + " pictures, fewer than " +
               std::to_string(least_pictures);
    return std::nullopt;
}

std::optional<std::string> file_problem(Game& g, const ChapterFile& file, DecodeBuffer& scratch) {
    const std::string name = file.name.c_str();
    const std::size_t most = largest_read(file.kind);
    const auto bytes = read_whole(g, name.c_str(), most);
    if (!bytes) return name + ": cannot be opened";
    const std::size_t size = bytes->size();
    // read_whole stops at most + 1 bytes, so the true length is unknown here, hence "or more".
    if (size > most)
        return name + ": " + std::to_string(size) + " bytes or more, beyond the " + std::to_string(most) +
               " the game reads";
    const bool fixed_size = file.kind == FileKind::palette || file.kind == FileKind::story;
    // Stricter than load_dither_tables, which takes a short palette and leaves the remaining
    // colours as they were.
    if (fixed_size && size != most)
        return name + ": " + std::to_string(size) + " bytes, not " + std::to_string(most);
    if (fixed_size) return std::nullopt;
    if (size <= data_file_header_size) return name + ": nothing after the header";
    // Without the header, offsets count from the same place as in the bank buffer, where the body
    // overwrites the header.
    const std::span<const std::uint8_t> body(bytes->data() + data_file_header_size,
                                             size - data_file_header_size);
    if (file.kind == FileKind::messages &&
        std::find(body.begin(), body.end(), message_terminator) == body.end())
        return name + ": no message in it";
    if (file.kind == FileKind::bank) return bank_problem(name, body, file.least_pictures, scratch);
    return std::nullopt;
}

}  // namespace

void show_current_page(Game& g) {
    take_current_actor_page(g);
    const std::uint16_t page = g.work.current_page;
    // With no actor chosen or page 0 nothing is drawn, and the screen stays as it is.
    if (g.story.actor_chosen == 0 || page == 0) return;
    draw_picture_by_number(g, g.story.current_actor, portrait_x, portrait_y);
    clear_text_area(g);
    // The end marker or a scene number outside the table leaves the portrait with an empty text
    // area.
    if (page == page_end_marker || g.work.current_scene >= scene_count) return;
    const SceneRecord& scene = g.tables.scenes[g.work.current_scene];
    // One index serves both arrays: alternative k is drawn at position k.
    const std::size_t k = std::size_t(choose_scene_alternative(g));
    draw_picture_by_number(g, scene.alternatives[k].picture, scene.positions[k].x.get_signed(),
                           scene.positions[k].y.get_signed());
    clear_text_area(g);
    print_message(g, scene.alternatives[k].message);
}

bool is_chapter_data_file(const Game& g, std::string_view name) {
    for (const ChapterFile& file : chapter_files(g))
        if (same_name(name, file.name.c_str())) return true;
    return false;
}

std::optional<std::string> reload_current_chapter(Game& g) {
    if (!is_played_chapter(g.story.chapter)) return "no chapter is open";
    // Decoding for the check goes here, so the game's own DecodeBuffer is untouched if a file is
    // refused.
    const auto scratch = std::make_unique<DecodeBuffer>();
    for (const ChapterFile& file : chapter_files(g))
        if (auto problem = file_problem(g, file, *scratch)) return problem;

    // Every refusal returns above this point, with the pointer still shown and the loaded tables
    // unchanged.
    pointer_hide(g);
    load_dither_tables(g);
    // As a load into the chapter: its tables come from the file, the actors stay the story's own.
    const std::uint8_t loaded = g.work.loaded_chapter_changed;
    // Has to be set before both loads below, and the saved value goes back after them so the flag
    // does not outlast the reload.
    g.work.loaded_chapter_changed = 1;
    open_chapter(g);
    load_story_file(g);
    g.work.loaded_chapter_changed = loaded;
    // The frame was copied over every picture, the one last drawn too.
    g.work.last_picture = no_picture_shown;
    show_current_page(g);
    pointer_show(g);
    return std::nullopt;
}

}  // namespace morvantis
