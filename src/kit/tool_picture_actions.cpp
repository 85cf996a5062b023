// The commands for pictures and banks.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "common/quote_input.h"
#include "game/display/dithered_drawing.h"
#include "host/display_palette.h"
#include "host/png_file.h"
#include "kit/decompile_names.h"
#include "kit/hotspot_map.h"
#include "kit/name_record.h"
#include "kit/output_files.h"
#include "kit/page_preview.h"
#include "kit/picture_files.h"
#include "kit/quantiser.h"
#include "kit/story_context.h"
#include "kit/tool_actions_support.h"
#include "machine/ega.h"

namespace morvantis::kit {

namespace {

// The colours a command compares and writes pictures in, from its options.
struct PictureColours {
    // Used for --screen output; encoding takes only the palette.
    DitherTable table{};
    // Follows from the table unless --colours replaces it, so the two can differ.
    SourcePalette palette{};
};

// Settles the colours in steps, each building on the one before: the built-in tables, or those of
// --palette; the one table for the chapter; the source palette derived from it; last, the palette
// of --colours.
Result<PictureColours> picture_colours(const Invocation& in) {
    std::array<DitherTable, 2> tables = make_builtin_dither_tables();
    if (in.has("palette")) {
        const std::string& file = in.options.at("palette");
        auto bytes = read_input(in, file, palette_file_limit);
        if (!bytes.ok()) return bytes.problem();
        auto palette = read_palette_file(bytes.value(), file);
        if (!palette.ok()) return palette.problem();
        tables = dither_tables_from(palette.value());
    }
    // Only the first character counts: "3" gives 3. Without the option the table is the one for
    // chapter 0.
    const int chapter = in.has("chapter") ? in.options.at("chapter")[0] - '0' : 0;
    PictureColours colours;
    colours.table = dither_table_for_chapter(tables, chapter);
    colours.palette = source_palette_for(colours.table);
    // Replaces the palette alone. The table stays, so --colours has no effect on what --screen
    // writes.
    if (in.has("colours")) {
        const std::string& file = in.options.at("colours");
        auto bytes = read_input(in, file);
        if (!bytes.ok()) return bytes.problem();
        auto palette = parse_source_palette(as_text(bytes.value()), file);
        if (!palette.ok()) return palette.problem();
        colours.palette = palette.value();
    }
    return colours;
}

// The cells (8 x 1 pixels) whose pixels are not all the source colours' own RGB values after the
// quantiser, and the one furthest from the PNG.
struct ColourChanges {
    std::size_t cells = 0;
    // Cells with at least one pixel that differs; never more than `cells`.
    std::size_t changed = 0;
    // The left edge and the row of the worst cell; they mean something only when `changed` is
    // above 0.
    int worst_x = 0, worst_y = 0;
    // The sum of the colour distances over the cell's eight pixels, not the largest single one.
    std::uint64_t worst = 0;
};

// Compares the PNG with the quantised picture pixel by pixel. Both are indexed by y * width + x,
// so they must have the same size, and the width must be a multiple of 8 or the last cell would
// run into the next row. At width 320, the pixel at x 9, y 2 has index 649 and belongs to the cell
// that starts at x 8.
ColourChanges colour_changes(const host::RgbaImage& image, const SourcePicture& picture,
                             const SourcePalette& palette) {
    ColourChanges changes;
    const std::size_t width = std::size_t(image.width);
    for (std::size_t y = 0; y < std::size_t(image.height); ++y)
        for (std::size_t x0 = 0; x0 < width; x0 += 8) {
            ++changes.cells;
            std::uint64_t off = 0;
            for (std::size_t x = x0; x < x0 + 8; ++x) {
                const std::uint32_t rgb = opaque_rgb(image.pixels[y * width + x]);
                off += colour_distance(rgb, palette[picture.pixels[y * width + x]]);
            }
            if (off == 0) continue;
            ++changes.changed;
            // Strictly greater, so of equally bad cells the first in reading order is kept.
            // `worst` starts at 0, so the first changed cell is always taken.
            if (off > changes.worst) {
                changes.worst = off;
                changes.worst_x = int(x0);
                changes.worst_y = int(y);
            }
        }
    return changes;
}

// Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xFF8000 gives (255,128,0).
std::string rgb_text(std::uint32_t rgb) {
    return "(" + std::to_string((rgb >> 16) & 0xFF) + "," + std::to_string((rgb >> 8) & 0xFF) + "," +
           std::to_string(rgb & 0xFF) + ")";
}

// Writes a cell as "x 8-15, y 2" and a pixel as "(9, 2)". `places` may be only the first few of
// `of` places in all.
std::string places_text(const std::vector<std::pair<int, int>>& places, std::size_t of, bool cells) {
    std::string text;
    for (const auto& [x, y] : places)
        text += (text.empty() ? "" : ", ") +
                (cells ? "x " + std::to_string(x) + "-" + std::to_string(x + 7) + ", y " + std::to_string(y)
                       : "(" + std::to_string(x) + ", " + std::to_string(y) + ")");
    // The dots tell that places were left out: three listed of seven end in ", ...".
    return text + (of > places.size() ? ", ..." : "");
}

// What to mend where the quantiser changed a PNG: each colour that is none of the source colours'
// values, with the nearest of them and where it is first drawn, and the cells that hold more than two
// colours. One line each, in the order they first come in the picture.
std::vector<std::string> colour_mends(const host::RgbaImage& image, const SourcePalette& palette) {
    // These limit what is told and not what is counted: the numbers in the lines cover the whole
    // picture.
    constexpr std::size_t shown_places = 3, shown_colours = 5;
    struct Stray {
        std::uint32_t rgb = 0;
        // Every pixel of this colour, also those past the places kept in `first`.
        std::size_t pixels = 0;
        std::vector<std::pair<int, int>> first;
    };
    std::vector<Stray> strays;
    std::size_t crowded = 0;
    std::vector<std::pair<int, int>> first_crowded;
    const std::size_t width = std::size_t(image.width);
    for (std::size_t y = 0; y < std::size_t(image.height); ++y)
        for (std::size_t x0 = 0; x0 < width; x0 += 8) {
            // The different colours of this cell, strays among them; eight at most.
            std::vector<std::uint32_t> in_cell;
            bool stray_in_cell = false;
            for (std::size_t x = x0; x < x0 + 8; ++x) {
                const std::uint32_t rgb = opaque_rgb(image.pixels[y * width + x]);
                // Has to come before the palette test, whose continue would otherwise keep the
                // source colours out of the count.
                if (std::find(in_cell.begin(), in_cell.end(), rgb) == in_cell.end()) in_cell.push_back(rgb);
                if (std::find(palette.begin(), palette.end(), rgb) != palette.end()) continue;
                stray_in_cell = true;
                auto found = std::find_if(strays.begin(), strays.end(),
                                          [rgb](const Stray& s) { return s.rgb == rgb; });
                // New colours go to the end, which keeps them in the order they are first met.
                // insert returns a valid iterator even when the vector moves its elements, so
                // `found` can be used below.
                if (found == strays.end()) found = strays.insert(strays.end(), Stray{rgb, 0, {}});
                ++found->pixels;
                if (found->first.size() < shown_places) found->first.emplace_back(int(x), int(y));
            }
            // A cell with a stray colour is not counted here: its stray has a line of its own, and
            // mending it may bring the cell down to two colours. A cell of three source colours is
            // counted.
            if (!stray_in_cell && in_cell.size() > 2) {
                if (first_crowded.size() < shown_places) first_crowded.emplace_back(int(x0), int(y));
                ++crowded;
            }
        }
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < strays.size() && k < shown_colours; ++k) {
        const Stray& s = strays[k];
        // A linear search from colour 0; on a tie the lower number stays, because the comparison
        // is strict.
        std::size_t nearest = 0;
        for (std::size_t c = 1; c < palette.size(); ++c)
            if (colour_distance(s.rgb, palette[c]) < colour_distance(s.rgb, palette[nearest])) nearest = c;
        lines.push_back("colour " + rgb_text(s.rgb) + " is none the table shows; the nearest is " +
                        rgb_text(palette[nearest]) + ", source colour " + std::to_string(nearest) + "; " +
                        std::to_string(s.pixels) + (s.pixels == 1 ? " pixel" : " pixels") + ", at " +
                        places_text(s.first, s.pixels, false));
    }
    // With eight stray colours, five get their own line and this one tells of 3 more.
    if (strays.size() > shown_colours)
        lines.push_back("and " + std::to_string(strays.size() - shown_colours) +
                        " more colours the table does not show");
    if (crowded > 0)
        lines.push_back(std::to_string(crowded) + (crowded == 1 ? " cell holds" : " cells hold") +
                        " more than the two colours a cell can show, at " +
                        places_text(first_crowded, crowded, true));
    return lines;
}

// The picture's bytes; what the quantiser changed is told on `out`, and is the problem with `strict`.
Result<Bytes> encode_png(const Invocation& in, const std::string& path, const SourcePalette& palette,
                         bool strict) {
    host::RgbaImage image;
    std::string error;
    // Nothing larger than the screen's 320 x 200 grid is a picture: a header claiming more is refused
    // before anything is allocated for it.
    const host::PngLimits limits{320, 200};
    // Reads through the invocation, which may hold bytes a build has already read, and passes on
    // the PNG reader's own limit on the file's size.
    const FileRead file = read_command_input(in, path, limits.max_file_bytes);
    if (!file.bytes) error = path + ": " + file.problem;
    // The test of file.bytes comes first, so the reader is not called, nor the bytes dereferenced,
    // when the read failed. Both failures then share the return below.
    if (!file.bytes || !host::read_png_rgba_bytes(*file.bytes, path, image, error, limits)) {
        // The reader names the file itself.
        if (error.rfind(path + ": ", 0) == 0) error.erase(0, path.size() + 2);
        return file_problem(path, error);
    }
    auto picture = quantise_picture(image, palette, path);
    if (!picture.ok()) return picture.problem();
    // The quantiser's result is measured against the PNG here, so a picture that quantises can
    // still have lost colours.
    const ColourChanges changes = colour_changes(image, picture.value(), palette);
    if (changes.changed > 0) {
        std::string text = std::to_string(changes.changed) + " of " + std::to_string(changes.cells) +
                           " cells (8 x 1 pixels) cannot keep their colours through the chapter's "
                           "dithering table; the furthest from the PNG is at x " +
                           std::to_string(changes.worst_x) + "-" + std::to_string(changes.worst_x + 7) +
                           ", y " + std::to_string(changes.worst_y);
        // Each mend goes on a line of its own with the path in front, so that it can be read apart
        // from the first line.
        for (const std::string& mend : colour_mends(image, palette)) text += "\n" + path + ": " + mend;
        // With strict the text becomes the problem and no bytes are returned. Otherwise it is only
        // reported, and the picture is encoded with the changed colours.
        if (strict) return file_problem(path, text);
        *in.out << path << ": " << text << "\n";
    }
    return encode_source_picture(picture.value(), path);
}

std::optional<Problem> write_png(const std::string& path, const SourcePicture& picture,
                                 const PictureColours& colours, bool screen) {
    std::string error;
    // The two forms take different colours: the screen form goes through the dithering table, the
    // source form through the source palette.
    const bool ok = screen ? write_screen_png(path, picture, colours.table, error)
                           : write_source_png(path, picture, colours.palette, error);
    if (!ok) return file_problem(path, error);
    return std::nullopt;
}

std::string size_of(const SourcePicture& p) {
    return std::to_string(p.width_pixels()) + " x " + std::to_string(p.rows);
}

}  // namespace

// Takes the PNG to a picture file in steps: colours, quantised and encoded picture, the file
// around it, the output. Each step hands its problem to fail, and the output comes last, so a
// failed step before it leaves no output.
int picture_encode(const Invocation& in) {
    auto colours = picture_colours(in);
    if (!colours.ok()) return fail(in, colours.problem());
    auto picture = encode_png(in, in.arguments[0], colours.value().palette, in.has("strict"));
    if (!picture.ok()) return fail(in, picture.problem());
    auto file = build_single_picture_file(picture.value(), in.arguments[0]);
    if (!file.ok()) return fail(in, file.problem());
    if (auto problem = write_command_output(in, in.arguments[1], file.value())) return fail(in, *problem);
    return written(in, in.arguments[1], std::to_string(file.value().size()) + " bytes");
}

// The way back from picture_encode: reads a file with one picture and writes it as a PNG, in
// source colours or, with --screen, as the dithering table shows it.
int picture_decode(const Invocation& in) {
    auto colours = picture_colours(in);
    if (!colours.ok()) return fail(in, colours.problem());
    auto bytes = read_input(in.arguments[0], picture_file_limit);
    if (!bytes.ok()) return fail(in, bytes.problem());
    auto picture = read_single_picture_file(bytes.value(), in.arguments[0]);
    if (!picture.ok()) return fail(in, picture.problem());
    if (auto problem = write_png(in.arguments[1], picture.value(), colours.value(), in.has("screen")))
        return fail(in, *problem);
    return written(in, in.arguments[1], size_of(picture.value()) + " source pixels");
}

// The bank comes first among the arguments and its pictures after it, the reverse of
// picture_encode. Every picture is encoded before the bank is put together, so one that fails
// leaves no bank written.
int bank_build(const Invocation& in) {
    auto colours = picture_colours(in);
    if (!colours.ok()) return fail(in, colours.problem());
    std::vector<std::string> pngs(in.arguments.begin() + 1, in.arguments.end());
    std::error_code ec;
    // A folder is taken only as the sole picture argument; among several arguments each one but
    // "-" is read as a PNG.
    if (pngs.size() == 1 && std::filesystem::is_directory(pngs[0], ec)) {
        // A folder: each picture by the number in its file name, so that none moves when another goes.
        const PictureFolder folder = list_picture_folder(pngs[0]);
        // All the problems of the folder are told: the last through fail, which also gives the
        // status, and those before it here.
        if (!folder.problems.empty()) {
            for (std::size_t i = 0; i + 1 < folder.problems.size(); ++i)
                *in.err << folder.problems[i].describe() << "\n";
            return fail(in, folder.problems.back());
        }
        pngs = folder.bank_arguments();
    }
    // The place in this vector is the picture's number, counted from 1. With the arguments a.png -
    // b.png, b.png is picture 3 because the blank holds place 2.
    std::vector<Bytes> pictures;
    for (const std::string& png : pngs) {
        if (png == "-") {  // a number no picture has: it keeps the others' numbers
            pictures.push_back(blank_bank_picture());
            continue;
        }
        auto picture = encode_png(in, png, colours.value().palette, in.has("strict"));
        if (!picture.ok()) return fail(in, picture.problem());
        pictures.push_back(std::move(picture).value());
    }
    auto file = build_bank_file(pictures, in.arguments[0]);
    if (!file.ok()) return fail(in, file.problem());
    if (auto problem = write_command_output(in, in.arguments[0], file.value())) return fail(in, *problem);
    return written(
        in, in.arguments[0],
        std::to_string(pictures.size()) + " pictures, " + std::to_string(file.value().size()) + " bytes");
}

// The bank's own comic: the Palette.dat of its data directory and the chapter its name gives, unless the
// options say otherwise, so that the PNGs show as the game shows them.
Invocation with_comic_colours(const Invocation& in) {
    // A copy to add options to; its stream pointers still lead to the caller's streams.
    Invocation own = in;
    const std::filesystem::path bank = in.arguments[0];
    std::error_code ec;
    // Either option settles the colours by itself, so the search is left out. A bank given by its
    // bare file name has an empty parent path, which stands for the current directory.
    if (!in.has("palette") && !in.has("colours"))
        for (const auto& entry :
             std::filesystem::directory_iterator(bank.parent_path().empty() ? "." : bank.parent_path(), ec)) {
            std::string name = entry.path().filename().string();
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            // The name was lowered above, so any case matches. A directory of that name is passed
            // over and the search goes on.
            if (name == "palette.dat" && entry.is_regular_file(ec)) {
                own.options["palette"] = entry.path().string();
                break;
            }
        }
    const std::string name = bank.filename().string();
    // The sixth character is the chapter in names such as image3.bin, where name[5] is '3'.
    // Without a digit there no option is added, and picture_colours falls back to chapter 0.
    if (!in.has("chapter") && name.size() >= 6 && std::isdigit(static_cast<unsigned char>(name[5])))
        own.options["chapter"] = name.substr(5, 1);
    return own;
}

// Writes the pictures of a bank as PNGs into a directory. It completes the options first, so that
// picture_colours sees the comic's own palette and chapter as if they had been given. Then it
// checks the bank's size, settles the count and the names, and decodes and writes the pictures one
// by one.
int bank_extract(const Invocation& given) {
    const Invocation in = with_comic_colours(given);
    auto colours = picture_colours(in);
    if (!colours.ok()) return fail(in, colours.problem());
    const std::string& file = in.arguments[0];
    auto bytes = read_input(file, picture_file_limit);
    if (!bytes.ok()) return fail(in, bytes.problem());
    const auto body = picture_file_body(bytes.value());
    // At least three bytes must follow the offset table. The body is what is measured, while the
    // message gives the size of the file as read.
    if (body.size() < picture_bank_data_offset + 3)
        return fail(in,
                    file_problem(file, "too short for a table bank: " + std::to_string(bytes.value().size()) +
                                           " bytes, with a 256-byte offset table after the 5-byte header"));
    // A chapter-opening bank is read as the game reads it: the frame at the start of the pictures
    // whatever the first entry says, the panel through the second; nothing else of it is drawn.
    std::string name = std::filesystem::path(file).filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Tested on the lowered name, so the case of the file name does not matter.
    const bool opening = name.rfind("prese", 0) == 0;
    // An ordinary bank is tried for at least one picture: with a count of 0, the attempt at
    // picture 1 tells why nothing decodes.
    const int count = opening ? 2 : std::max(1, bank_picture_count(body));
    // A chapter's pictures by the names its story is decompiled with (07-owl.png is picture 7, owl);
    // with none, as picture007.png.
    const std::map<int, std::string> names =
        name.rfind("image", 0) == 0 ? names_for_data_file(file).pictures : std::map<int, std::string>{};

    const std::filesystem::path directory = in.arguments[1];
    std::error_code ec;
    // The error is not looked at here; the test that follows decides, and it also accepts a
    // directory that was already there.
    std::filesystem::create_directories(directory, ec);
    if (!std::filesystem::is_directory(directory, ec))
        return fail(in, file_problem(directory.string(), "cannot make this directory"));
    // Every picture that decodes is written; the others are named. A failed write takes the others back.
    std::vector<std::string> done;
    std::size_t left_out = 0;
    for (int n = 1; n <= count; ++n) {
        auto picture = opening && n == 1
                           ? decode_picture_in(body, picture_bank_data_offset, file, "picture 1, the frame,")
                           : read_bank_picture(bytes.value(), n, file);
        // A picture that does not decode is told and passed over, and its number is not given to
        // the next one: the files keep the numbers of the bank.
        if (!picture.ok()) {
            *in.err << picture.problem().describe() << " (not written)\n";
            ++left_out;
            continue;
        }
        char number[16];
        // With names, picture 7 called owl becomes 007-owl.png, and one without a name in the same
        // bank 008.png. A bank with no names at all gives picture007.png.
        std::snprintf(number, sizeof number, names.empty() ? "picture%03d" : "%03d", n);
        const auto picture_name = names.find(n);
        const std::string path =
            (directory / (number + (picture_name == names.end() ? "" : "-" + picture_name->second) + ".png"))
                .string();
        // Unlike a picture that does not decode, a failed write ends the command. `done` holds
        // just the files this run has written; they are removed and the directory stays.
        if (auto problem = write_png(path, picture.value(), colours.value(), in.has("screen"))) {
            for (const std::string& earlier : done) std::remove(earlier.c_str());
            return fail(in, *problem);
        }
        done.push_back(path);
    }
    // One decoded picture is enough for success; the others are then only counted as left out.
    // With none, the command fails although the directory has been made.
    if (done.empty()) return fail(in, file_problem(file, "no picture of the bank decodes"));
    return written(in, directory.string(),
                   std::to_string(done.size()) + " pictures" +
                       (left_out ? ", " + std::to_string(left_out) + " left out" : std::string()));
}

namespace {

// The number of a scene or an actor that `option` gives by name, from the chapter's names in the
// record the build writes into DATA; nothing, with the complaint told, when it has no such name.
std::optional<int> named_number(const Invocation& in, const std::string& option, const char* kind,
                                int chapter, std::map<int, std::string> StoryNames::*kind_names) {
    const std::string& name = in.options.at(option);
    const std::string record = (std::filesystem::path(in.arguments[0]) / name_record_name).string();
    const std::optional<StoryNames> names = read_name_record(in.arguments[0], chapter);
    std::vector<std::string> known;
    // Without a record for the chapter `known` stays empty, and the complaint below is told all
    // the same.
    if (names)
        for (const auto& [n, given] : (*names).*kind_names) {
            // The map is walked by rising number, so when two entries share a name the lowest
            // number is the answer.
            if (given == name) return n;
            // Gathered for did_you_mean, which picks its suggestion from the chapter's names of
            // this kind.
            known.push_back(given);
        }
    *in.err << "morvantis-tool: --" << option << ": chapter " << chapter << " has no " << kind << " named \""
            << quote_input(name) << "\" in " << record
            << (std::filesystem::exists(record) ? did_you_mean(name, known)
                                                : std::string(" (morvantis-tool build writes it)"))
            << "\n";
    // The complaint is already out, so callers return the usage status without a message of their
    // own.
    return std::nullopt;
}

}  // namespace

// Builds the page choice from the options, draws the screen in memory, scales it if asked and
// writes it as an indexed PNG. The data directory is the first argument and the PNG the second.
int preview_command(const Invocation& in) {
    const auto number = [&in](const char* name, int otherwise) {
        return in.has(name) ? std::stoi(in.options.at(name)) : otherwise;
    };
    PageChoice page;
    // Must be set before a scene or an actor is looked up: the function below reads page.chapter
    // when it is called, and names belong to a chapter. With --chapter 3, the scene name owl is
    // sought in chapter 3 only.
    page.chapter = number("chapter", 0);
    // A scene and an actor may be given by the story's names.
    const auto scene_or_actor =
        [&](const std::string& option, const char* kind,
            std::map<int, std::string> StoryNames::*kind_names) -> std::optional<int> {
        const std::string& text = in.options.at(option);
        // A number is used as it stands and the name record is not read, so numbers also work in a
        // directory without one.
        if (!options::is_name_value(text)) return std::stoi(text);
        return named_number(in, option, kind, page.chapter, kind_names);
    };
    if (in.has("scene")) {
        const auto scene = scene_or_actor("scene", "scene", &StoryNames::scenes);
        if (!scene) return exit_usage;
        page.scene = *scene;
    }
    page.alternative = number("alternative", 0);
    page.choice = number("choice", 1);
    if (in.has("actor")) {
        // page.actor is optional itself: without the option it keeps its initial value, and after
        // a failed lookup it is empty, which the next line tests.
        page.actor = scene_or_actor("actor", "actor", &StoryNames::actors);
        if (!page.actor) return exit_usage;
    }
    // The hotspot view depends on the chapter alone. A scene, actor, alternative or choice given
    // with it does not change it, though a name that is unknown has already ended the command
    // above.
    auto screen = in.has("hotspots") ? preview_hotspots(in.arguments[0], page.chapter)
                                     : preview_page(in.arguments[0], page);
    if (!screen.ok()) return fail(in, screen.problem());
    // The PNG writer takes these with the pixels, so they have to agree with them after scaling as
    // well.
    int width = machine::Ega::width_pixels, height = machine::Ega::height_pixels;
    std::vector<std::uint8_t> pixels = std::move(screen).value();
    // --aspect matters only together with --scale. Left out, it counts as 4:3; any other value
    // turns the correction off.
    if (in.has("scale"))
        pixels = scale_screen(pixels, number("scale", 1),
                              !in.has("aspect") || in.options.at("aspect") == "4:3", width, height);
    // The pixels are colour numbers and not RGB values, so the PNG needs this palette beside them.
    const std::vector<std::uint32_t> palette = host::display_palette();
    std::string error;
    const std::string& out = in.arguments[1];
    if (!host::write_indexed_png(out, width, height, pixels, palette, error))
        return fail(in, file_problem(out, error));
    return written(in, out, std::to_string(width) + " x " + std::to_string(height) + " pixels");
}

}  // namespace morvantis::kit
