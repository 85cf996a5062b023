// The commands for pictures and banks.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "game/display/dithered_drawing.h"
#include "host/png_file.h"
#include "kit/output_files.h"
#include "kit/picture_files.h"
#include "kit/quantiser.h"
#include "kit/tool_actions_support.h"

namespace morvantis::kit {

namespace {

// The colours a command compares and writes pictures in, from its options.
struct PictureColours {
    DitherTable table{};
    SourcePalette palette{};
};

Result<PictureColours> picture_colours(const Invocation& in) {
    std::array<DitherTable, 2> tables = make_builtin_dither_tables();
    if (in.has("palette")) {
        const std::string& file = in.options.at("palette");
        auto bytes = read_input(file, palette_file_limit);
        if (!bytes.ok()) return bytes.problem();
        auto palette = read_palette_file(bytes.value(), file);
        if (!palette.ok()) return palette.problem();
        tables = dither_tables_from(palette.value());
    }
    const int chapter = in.has("chapter") ? in.options.at("chapter")[0] - '0' : 0;
    PictureColours colours;
    colours.table = dither_table_for_chapter(tables, chapter);
    colours.palette = source_palette_for(colours.table);
    if (in.has("colours")) {
        const std::string& file = in.options.at("colours");
        auto bytes = read_input(file);
        if (!bytes.ok()) return bytes.problem();
        auto palette = parse_source_palette(as_text(bytes.value()), file);
        if (!palette.ok()) return palette.problem();
        colours.palette = palette.value();
    }
    return colours;
}

Result<Bytes> encode_png(const std::string& path, const SourcePalette& palette) {
    host::RgbaImage image;
    std::string error;
    // Nothing larger than the screen's 320 x 200 grid is a picture: a header claiming more is refused
    // before anything is allocated for it.
    if (!host::read_png_rgba(path, image, error, host::PngLimits{320, 200})) {
        // The reader names the file itself.
        if (error.rfind(path + ": ", 0) == 0) error.erase(0, path.size() + 2);
        return file_problem(path, error);
    }
    auto picture = quantise_picture(image, palette, path);
    if (!picture.ok()) return picture.problem();
    return encode_source_picture(picture.value(), path);
}

std::optional<Problem> write_png(const std::string& path, const SourcePicture& picture,
                                 const PictureColours& colours, bool screen) {
    std::string error;
    const bool ok = screen ? write_screen_png(path, picture, colours.table, error)
                           : write_source_png(path, picture, colours.palette, error);
    if (!ok) return file_problem(path, error);
    return std::nullopt;
}

std::string size_of(const SourcePicture& p) {
    return std::to_string(p.width_pixels()) + " x " + std::to_string(p.rows);
}

}  // namespace

int picture_encode(const Invocation& in) {
    auto colours = picture_colours(in);
    if (!colours.ok()) return fail(in, colours.problem());
    auto picture = encode_png(in.arguments[0], colours.value().palette);
    if (!picture.ok()) return fail(in, picture.problem());
    auto file = build_single_picture_file(picture.value(), in.arguments[0]);
    if (!file.ok()) return fail(in, file.problem());
    if (auto problem = write_output(in.arguments[1], file.value())) return fail(in, *problem);
    return written(in, in.arguments[1], std::to_string(file.value().size()) + " bytes");
}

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

int bank_build(const Invocation& in) {
    auto colours = picture_colours(in);
    if (!colours.ok()) return fail(in, colours.problem());
    std::vector<Bytes> pictures;
    for (std::size_t k = 1; k < in.arguments.size(); ++k) {
        auto picture = encode_png(in.arguments[k], colours.value().palette);
        if (!picture.ok()) return fail(in, picture.problem());
        pictures.push_back(std::move(picture).value());
    }
    auto file = build_bank_file(pictures, in.arguments[0]);
    if (!file.ok()) return fail(in, file.problem());
    if (auto problem = write_output(in.arguments[0], file.value())) return fail(in, *problem);
    return written(
        in, in.arguments[0],
        std::to_string(pictures.size()) + " pictures, " + std::to_string(file.value().size()) + " bytes");
}

int bank_extract(const Invocation& in) {
    auto colours = picture_colours(in);
    if (!colours.ok()) return fail(in, colours.problem());
    const std::string& file = in.arguments[0];
    auto bytes = read_input(file, picture_file_limit);
    if (!bytes.ok()) return fail(in, bytes.problem());
    const auto body = picture_file_body(bytes.value());
    if (body.size() < picture_bank_data_offset + 3)
        return fail(in,
                    file_problem(file, "too short for a table bank: " + std::to_string(bytes.value().size()) +
                                           " bytes, with a 256-byte offset table after the 5-byte header"));
    // A chapter-opening bank is read as the game reads it: the frame at the start of the pictures
    // whatever the first entry says, the panel through the second; nothing else of it is drawn.
    std::string name = std::filesystem::path(file).filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const bool opening = name.rfind("prese", 0) == 0;
    const int count = opening ? 2 : std::max(1, bank_picture_count(body));

    const std::filesystem::path directory = in.arguments[1];
    std::error_code ec;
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
        if (!picture.ok()) {
            *in.err << picture.problem().describe() << " (not written)\n";
            ++left_out;
            continue;
        }
        char png[32];
        std::snprintf(png, sizeof png, "picture%03d.png", n);
        const std::string path = (directory / png).string();
        if (auto problem = write_png(path, picture.value(), colours.value(), in.has("screen"))) {
            for (const std::string& earlier : done) std::remove(earlier.c_str());
            return fail(in, *problem);
        }
        done.push_back(path);
    }
    if (done.empty()) return fail(in, file_problem(file, "no picture of the bank decodes"));
    return written(in, directory.string(),
                   std::to_string(done.size()) + " pictures" +
                       (left_out ? ", " + std::to_string(left_out) + " left out" : std::string()));
}

}  // namespace morvantis::kit
