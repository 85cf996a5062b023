/*
 * Turns picture files into source pixels and back, and lists a folder of PNG files as the pictures
 * of a bank. The readers cut a file down to the body the game loads, find where the picture starts
 * (offset 0 in a single file, the table's entry in a bank) and go through decode_into, which the
 * pixel readers and the size readers share, so both fail with the same problems. On the way out,
 * encode_source_picture makes one picture's bytes and the builders check the load limit before a
 * file is laid out. list_picture_folder sets declared numbers against those in file names, and
 * bank_arguments relies on the order it leaves.
 */
#include "kit/picture_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "common/quote_input.h"
#include "game/display/dithered_drawing.h"
#include "game/display/picture_decoder.h"
#include "game/record/rules.h"
#include "host/display_palette.h"
#include "kit/picture_numbers.h"
#include "kit/story_context.h"
#include "machine/ega.h"

namespace morvantis::kit {

namespace {

// Each offset takes two bytes, so a 256-byte table has room for 128 pictures.
constexpr int bank_entries = int(picture_bank_data_offset / 2);
// Eight source pixels at two to a byte.
constexpr std::size_t cell_row_bytes = 4;

// What the decoder wrote into the strip layout, back to one byte per source pixel.
SourcePicture from_strips(const DecodeBuffer& strips, int width, int height) {
    // The strips stand one cell column after another, each holding its full height in rows of four
    // bytes, so consecutive bytes run down a column and not across the picture. In a picture 8
    // rows high, column 1, row 2 starts at byte (1 x 8 + 2) x 4 = 40.
    const int columns = width / 8;
    SourcePicture picture = make_source_picture(columns, height);
    for (int s = 0; s < columns; ++s)
        for (int j = 0; j < height; ++j) {
            const std::uint8_t* row =
                strips.data() + (std::size_t(s) * std::size_t(height) + std::size_t(j)) * cell_row_bytes;
            for (int i = 0; i < 4; ++i) {
                // The high four bits are the left pixel of the pair; screen_view packs its cells
                // the same way.
                picture.at(8 * s + 2 * i, j) = std::uint8_t(row[i] >> 4);
                picture.at(8 * s + 2 * i + 1, j) = std::uint8_t(row[i] & 15);
            }
        }
    return picture;
}

}  // namespace

// Table t starts at byte 32 x t and holds a pair of bytes for each source colour: the second
// colour for source colour 3 in the second table is byte 32 + 6 + 1 = 39. The shift and the cast
// to eight bits drop the byte's own high four bits, so 0x13 becomes 0x30.
std::array<DitherTable, 2> dither_tables_from(const PaletteBytes& palette) {
    std::array<DitherTable, 2> tables{};
    for (std::size_t t = 0; t < 2; ++t)
        for (std::size_t s = 0; s < 16; ++s)
            for (std::size_t k = 0; k < 2; ++k)
                tables[t][s][k] = std::uint8_t(palette[t * 32 + 2 * s + k] << 4);
    return tables;
}

// The result refers into `tables`, so the caller's array must outlive it.
const DitherTable& dither_table_for_chapter(const std::array<DitherTable, 2>& tables, int chapter) {
    return tables[std::size_t(dither_table_of_chapter(std::uint16_t(chapter)))];
}

// The result is a view of `bytes`, not a copy, and must not outlive them. A file with nothing
// after its header gives an empty body, which the callers' length checks then refuse.
std::span<const std::uint8_t> picture_file_body(std::span<const std::uint8_t> bytes) {
    if (bytes.size() <= data_file_header_size) return {};
    return bytes.subspan(data_file_header_size,
                         std::min(bytes.size() - data_file_header_size, picture_bank_size));
}

namespace {

// The picture at `offset` of `body` decoded into `strips`: its width and height, or why it does not.
Result<std::pair<int, int>> decode_into(std::span<const std::uint8_t> body, std::size_t offset,
                                        const std::string& file, const std::string& what,
                                        DecodeBuffer& strips) {
    // Problems count bytes from the start of the file, not of the body, so the header's five are
    // added: a picture at body offset 256 is reported at 261.
    const long at = long(data_file_header_size + offset);
    // The picture's three leading bytes must be there before anything else, since the failure path
    // below reads the second and third of them to tell the size.
    if (offset + 3 > body.size())
        return byte_problem(file, at, what + " would start beyond the bytes the game loads");
    const DecodedPicture decoded = decode_picture(body, offset, strips);
    if (!decoded.ok) {
        // The size bytes are stored less one, columns in cells and rows in eights: 39 and 24 stand
        // for 40 columns and 200 rows. A size beyond those gets its own message, as it explains
        // the failure better than the run-length streams would.
        const int columns = body[offset + 1] + 1;
        const int rows = (body[offset + 2] + 1) * 8;
        if (columns > 40 || rows > 200)
            return byte_problem(file, at,
                                what + " claims " + std::to_string(columns) + " cell columns by " +
                                    std::to_string(rows) + " rows, larger than the screen");
        return byte_problem(file, at,
                            what + " does not decode: its run-length streams do not yield " +
                                std::to_string(columns) + " x " + std::to_string(rows) +
                                " bytes each within the bytes the game loads");
    }
    return std::pair<int, int>{decoded.width, decoded.height};
}

// The decoder gives the width in source pixels, PictureSize wants cell columns: 320 becomes 40.
// The height is in pixel rows on both sides.
Result<PictureSize> size_of(Result<std::pair<int, int>> decoded) {
    if (!decoded.ok()) return decoded.problem();
    return PictureSize{decoded.value().first / 8, decoded.value().second};
}

// Eight bytes at least: the header and the three that lead a picture. This runs before decoding so
// that a stub of a file is told by its length and not by an offset.
std::optional<Problem> single_picture_problem(std::span<const std::uint8_t> bytes, const std::string& file) {
    if (bytes.size() < data_file_header_size + 3)
        return file_problem(file, "too short for a picture file: " + std::to_string(bytes.size()) + " bytes");
    return std::nullopt;
}

// Where picture n of a bank starts in its body, or why it has none.
Result<std::size_t> bank_picture_start(std::span<const std::uint8_t> bytes, int n, const std::string& file) {
    // The body must hold the whole offset table and at least one picture's three leading bytes,
    // 259 in all. Only the table is consulted here; whether the offset found lies inside the body
    // is left to decode_into.
    const auto body = picture_file_body(bytes);
    if (body.size() < picture_bank_data_offset + 3)
        return file_problem(file, "too short for a table bank: " + std::to_string(bytes.size()) +
                                      " bytes, with a 256-byte offset table after the 5-byte header");
    const auto offset = bank_picture_offset(body, n);
    if (!offset) return file_problem(file, "a bank has pictures 1 to 128, not " + std::to_string(n));
    return *offset;
}

}  // namespace

Result<SourcePicture> decode_picture_in(std::span<const std::uint8_t> body, std::size_t offset,
                                        const std::string& file, const std::string& what) {
    // The strips are needed only until from_strips has copied them out, so the buffer goes with
    // this call.
    auto strips = std::make_unique<DecodeBuffer>();
    const auto decoded = decode_into(body, offset, file, what, *strips);
    if (!decoded.ok()) return decoded.problem();
    return from_strips(*strips, decoded.value().first, decoded.value().second);
}

Result<PictureSize> picture_size_in(std::span<const std::uint8_t> body, std::size_t offset,
                                    const std::string& file, const std::string& what) {
    // The picture is decoded whole and the strips thrown away: the size bytes alone would not show
    // whether its streams are sound.
    auto strips = std::make_unique<DecodeBuffer>();
    return size_of(decode_into(body, offset, file, what, *strips));
}

Result<SourcePicture> read_single_picture_file(std::span<const std::uint8_t> bytes, const std::string& file) {
    if (auto problem = single_picture_problem(bytes, file)) return *problem;
    return decode_picture_in(picture_file_body(bytes), 0, file, "the picture");
}

Result<PictureSize> read_single_picture_size(std::span<const std::uint8_t> bytes, const std::string& file) {
    if (auto problem = single_picture_problem(bytes, file)) return *problem;
    return picture_size_in(picture_file_body(bytes), 0, file, "the picture");
}

// Takes the body, not the file, as its offsets count from the table's first byte. Picture 1 counts
// even when its entry is 0, and a zero between used entries does not end the count: with entries 1
// and 5 set and the rest 0, the answer is 5. A body too short for the table has none.
int bank_picture_count(std::span<const std::uint8_t> body) {
    if (body.size() < picture_bank_data_offset) return 0;
    int count = 1;
    // Entry n is the two bytes from 2 x (n - 1), so picture 5 is looked up at bytes 8 and 9.
    // Either byte being set is enough, so their order does not matter here.
    for (int n = 2; n <= bank_entries; ++n)
        if (body[std::size_t(2 * (n - 1))] != 0 || body[std::size_t(2 * (n - 1) + 1)] != 0) count = n;
    return count;
}

Result<SourcePicture> read_bank_picture(std::span<const std::uint8_t> bytes, int n, const std::string& file) {
    const auto start = bank_picture_start(bytes, n, file);
    if (!start.ok()) return start.problem();
    return decode_picture_in(picture_file_body(bytes), start.value(), file, "picture " + std::to_string(n));
}

Result<PictureSize> read_bank_picture_size(std::span<const std::uint8_t> bytes, int n,
                                           const std::string& file) {
    const auto start = bank_picture_start(bytes, n, file);
    if (!start.ok()) return start.problem();
    return picture_size_in(picture_file_body(bytes), start.value(), file, "picture " + std::to_string(n));
}

Result<std::vector<SourcePicture>> read_bank_file(std::span<const std::uint8_t> bytes,
                                                  const std::string& file) {
    std::vector<SourcePicture> pictures;
    // At least one picture is tried even when the count is 0, so that a file too short for a bank
    // comes back as a problem and not as an empty list.
    const int count = std::max(1, bank_picture_count(picture_file_body(bytes)));
    for (int n = 1; n <= count; ++n) {
        auto picture = read_bank_picture(bytes, n, file);
        // One bad picture refuses the whole bank; those read before it are dropped.
        if (!picture.ok()) return picture.problem();
        pictures.push_back(std::move(picture).value());
    }
    return pictures;
}

Result<Bytes> encode_source_picture(const SourcePicture& picture, const std::string& file) {
    EncodedPicture encoded = encode_picture(picture);
    if (encoded.error != PictureError::none)
        return file_problem(file, std::string(describe(encoded.error)) + " (at pixel " +
                                      std::to_string(encoded.error_x) + "," +
                                      std::to_string(encoded.error_y) + ")");
    // The bytes are a member of a local, which a return does not move by itself; without the move
    // they would be copied.
    return std::move(encoded.bytes);
}

Result<Bytes> build_single_picture_file(const Bytes& picture, const std::string& file) {
    // The limit is on the bytes after the header, which `picture` does not include, so a picture
    // that fills it exactly is still accepted.
    if (picture.size() > picture_bank_size)
        return file_problem(file, "the picture takes " + std::to_string(picture.size()) +
                                      " bytes; the game loads only 26000 of a picture file");
    return single_picture_file(picture);
}

Result<Bytes> build_bank_file(const std::vector<Bytes>& pictures, const std::string& file) {
    if (pictures.empty()) return file_problem(file, "a bank needs at least one picture");
    if (pictures.size() > std::size_t(bank_entries))
        return file_problem(file,
                            "a bank holds 128 pictures at most, not " + std::to_string(pictures.size()));
    // The sum starts with the offset table, which shares the game's 26,000 bytes with the
    // pictures. Pictures of 15,000 and 12,000 bytes give 15,256 and then 27,256, so the problem
    // names pictures 1 to 2, the first run that does not fit.
    std::size_t body = picture_bank_data_offset;
    for (std::size_t n = 0; n < pictures.size(); ++n) {
        body += pictures[n].size();
        if (body > picture_bank_size)
            return file_problem(file, "the bank's pictures 1 to " + std::to_string(n + 1) + " take " +
                                          std::to_string(body) +
                                          " bytes with the offset table; the game loads only 26000");
    }
    return table_bank_file(pictures);
}

namespace {

// The first number in a file name, with the name it leaves when it begins the name.
std::optional<std::pair<long, std::string>> number_in_name(const std::string& stem) {
    // "07-owl" gives 7 and "owl"; "owl7" gives 7 and an empty rest, since a name is taken only
    // from what follows a leading number. At most six digits are read, which keeps std::stol and
    // the later casts to int in range.
    const std::size_t first = stem.find_first_of("0123456789");
    if (first == std::string::npos) return std::nullopt;
    std::size_t end = first;
    while (end < stem.size() && std::isdigit(static_cast<unsigned char>(stem[end])) && end - first < 6) ++end;
    const long n = std::stol(stem.substr(first, end - first));
    std::string rest;
    if (first == 0) {
        rest = stem.substr(end);
        while (!rest.empty() && (rest[0] == '-' || rest[0] == '_' || rest[0] == ' ' || rest[0] == '.'))
            rest.erase(0, 1);
    }
    return std::pair{n, rest};
}

bool ends_with_png(std::string name) {
    // Works on its own copy, so "OWL.PNG" counts too. A file called just ".png" does not, as
    // something must stand before the ending.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

// Why a picture's path cannot be read as a file, or nothing.
std::optional<std::string> unreadable(const std::filesystem::directory_entry& entry) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // status follows a symbolic link, so a link to a regular file is accepted and one to nothing
    // looks missing; is_symlink then tells it from a file removed since the folder was listed.
    const fs::file_status target = entry.status(ec);
    if (!fs::exists(target)) {
        if (entry.is_symlink(ec)) return "a symbolic link to nothing";
        return "not there any more";
    }
    if (fs::is_directory(target)) return "a folder, not a picture file";
    // The FIFO must be refused before the fopen below, which would wait there for a writer.
    if (fs::is_fifo(target)) return "a FIFO, not a picture file";
    if (!fs::is_regular_file(target)) return "not a regular file";
    // Opening the file is the test of whether it can be read; its contents are not looked at.
    std::FILE* f = std::fopen(entry.path().c_str(), "rb");
    if (!f) return "cannot be read";
    std::fclose(f);
    return std::nullopt;
}

}  // namespace

// Each file that cannot be used adds a problem and is skipped, so one call tells of them all. The
// pictures are complete only when `problems` is empty, and a caller must look there first.
PictureFolder list_picture_folder(const std::string& directory) {
    namespace fs = std::filesystem;
    PictureFolder folder;
    std::error_code ec;
    // symlink_status does not follow a link, so only a name that is truly absent counts as a
    // missing folder. A link to nothing goes on to the iterator, fails there and is reported.
    if (!fs::exists(fs::symlink_status(directory, ec))) return folder;
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(directory, ec))
        if (ends_with_png(e.path().filename().string())) entries.push_back(e);
    if (ec) {
        folder.problems.push_back(file_problem(directory, "cannot list the pictures: " + ec.message()));
        return folder;
    }
    // A directory lists its entries in no set order. Sorting by path fixes which of two files
    // keeps a number they both claim: "07-a.png" comes before "7-b.png" and gets 7.
    std::sort(entries.begin(), entries.end());
    const PictureNumbers declared = read_picture_numbers(directory, folder.problems);
    std::map<int, const DeclaredNumber*> declared_numbers;
    // The same declarations looked up by number. The pointers lead into `declared`, which stays
    // unchanged to the end of the function.
    for (const auto& [name, number] : declared.by_name) declared_numbers[number.number] = &number;
    std::set<std::string> named;  // the declared names that a file has
    for (const fs::directory_entry& e : entries) {
        const std::string path = e.path().string();
        const std::string name = e.path().filename().string();
        const std::string stem = e.path().stem().string();
        if (const auto why = unreadable(e)) {
            folder.problems.push_back(file_problem(path, *why));
            continue;
        }
        auto number = number_in_name(stem);
        const auto own = declared.by_name.find(name);
        if (own != declared.by_name.end()) {
            named.insert(name);
            // A declared number beats the one in the file name, but the short name is still taken
            // from the file name: "07-owl.png" declared as 12 is picture 12 and is also found as
            // "owl".
            number = std::pair{long(own->second.number), number ? number->second : std::string()};
        } else if (!number) {
            folder.problems.push_back(file_problem(
                path, "a picture's file name gives its number, as 07-owl.png is picture 7, or a line of " +
                          std::string(picture_numbers_name) + " beside it, as \"" + name + " 7\""));
            continue;
        } else if (const auto clash = declared_numbers.find(int(number->first));
                   clash != declared_numbers.end()) {
            // The declaration is told, at its line: the file's own number was there first.
            const DeclaredNumber& d = *clash->second;
            folder.problems.push_back(
                source_problem(declared.file, d.line, d.number_column,
                               "picture " + std::to_string(d.number) + " is " + path +
                                   " already, by the number in its file name; give this one another number"));
            continue;
        }
        // Declared numbers were held to this range when they were read, so this catches those from
        // file names, such as 0 from "00.png" or 200 from "200.png".
        if (number->first < 1 || number->first > bank_entries) {
            folder.problems.push_back(
                file_problem(path, "picture numbers are 1 to 128, not " + std::to_string(number->first)));
            continue;
        }
        // Only two files numbered by their own names can meet here: declared numbers are unique
        // among themselves, and a file name's number that matches one was turned away above.
        if (const PictureSource* taken = folder.find(int(number->first))) {
            folder.problems.push_back(file_problem(
                path, "picture " + std::to_string(number->first) + " is " + taken->path + " already"));
            continue;
        }
        PictureSource source{int(number->first), path, {name, stem}};
        if (!number->second.empty() && number->second != stem) source.names.push_back(number->second);
        folder.pictures.push_back(std::move(source));
    }
    std::vector<std::string> files;
    for (const fs::directory_entry& e : entries) files.push_back(e.path().filename().string());
    for (const auto& [name, d] : declared.by_name)
        if (!named.count(name))
            folder.problems.push_back(source_problem(
                declared.file, d.line, d.column,
                "no picture file " + quote_input(name) + " in " + directory + did_you_mean(name, files)));
    // Path order is not number order, as "10-a.png" sorts before "2-b.png", and bank_arguments
    // needs the numbers rising.
    std::sort(folder.pictures.begin(), folder.pictures.end(),
              [](const PictureSource& a, const PictureSource& b) { return a.number < b.number; });
    return folder;
}

// The pointer leads into `pictures` and is good only until that vector changes.
const PictureSource* PictureFolder::find(int number) const {
    for (const PictureSource& p : pictures)
        if (p.number == number) return &p;
    return nullptr;
}

// The match is exact, case included. When two pictures share a short name, as "01-owl.png" and
// "02-owl.png" share "owl", the lower number wins, because the list is in number order.
const PictureSource* PictureFolder::find(std::string_view name) const {
    for (const PictureSource& p : pictures)
        if (std::find(p.names.begin(), p.names.end(), name) != p.names.end()) return &p;
    return nullptr;
}

// Needs `pictures` sorted with no number twice. Before each path the list is filled up to number -
// 1 entries, so the path lands in its own place: pictures 1 and 4 give the first path, "-", "-"
// and the second path.
std::vector<std::string> PictureFolder::bank_arguments() const {
    std::vector<std::string> arguments;
    for (const PictureSource& p : pictures) {
        while (int(arguments.size()) < p.number - 1) arguments.push_back("-");
        arguments.push_back(p.path);
    }
    return arguments;
}

Bytes blank_bank_picture() {
    // The result is taken unchecked because one column by 8 rows of a single colour is within all
    // of the encoder's limits.
    return encode_source_picture(make_source_picture(1, 8), "blank").value();
}

bool write_source_png(const std::string& path, const SourcePicture& picture, const SourcePalette& palette,
                      std::string& error) {
    return host::write_indexed_png(path, picture.width_pixels(), picture.rows, picture.pixels,
                                   std::vector<std::uint32_t>(palette.begin(), palette.end()), error);
}

std::vector<std::uint8_t> screen_view(const SourcePicture& picture, const DitherTable& table) {
    // Each source pixel becomes two screen pixels side by side, so a cell column is 16 wide and 40
    // columns fill 640. Rows are not doubled.
    const int width = 2 * picture.width_pixels();
    std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(picture.rows));
    for (int y = 0; y < picture.rows; ++y)
        for (int column = 0; column < picture.columns; ++column) {
            std::array<std::uint8_t, cell_row_bytes> cell{};
            for (int i = 0; i < 4; ++i)
                cell[std::size_t(i)] = std::uint8_t(picture.at(8 * column + 2 * i, y) << 4 |
                                                    picture.at(8 * column + 2 * i + 1, y));
            // The row's parity selects the line of the checkerboard, which is why the view holds
            // for a picture drawn from an even screen row.
            const std::array<std::uint16_t, 4> planes = convert_cell(cell.data(), y & 1, table);
            for (int q = 0; q < 16; ++q) {
                int colour = 0;
                // The four words are the EGA planes, with the leftmost pixel in bit 15. Plane p
                // gives bit p of the colour: a pixel set in planes 0 and 1 only is colour 3.
                for (int p = 0; p < 4; ++p) colour |= ((planes[std::size_t(p)] >> (15 - q)) & 1) << p;
                out[std::size_t(y) * std::size_t(width) + std::size_t(16 * column + q)] =
                    std::uint8_t(colour);
            }
        }
    return out;
}

bool write_screen_png(const std::string& path, const SourcePicture& picture, const DitherTable& table,
                      std::string& error) {
    // The width given must equal the row length of screen_view, twice the source width, or the
    // rows would be cut in the wrong places.
    return host::write_indexed_png(path, 2 * picture.width_pixels(), picture.rows,
                                   screen_view(picture, table), host::display_palette(), error);
}

}  // namespace morvantis::kit
