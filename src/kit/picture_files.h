#pragma once
// Picture files as the kit reads and writes them: single-picture files (the title, the ending) and table
// banks (pictures 1..n behind a 256-byte big-endian offset table). Reading goes through the engine's
// own decoder over the bytes the game would load (the first 26,000 after the header), so a picture that
// reads here is a picture the game draws.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/record/display_state.h"
#include "kit/kit_result.h"
#include "kit/palette_source.h"
#include "kit/picture_encoder.h"
#include "kit/quantiser.h"

namespace morvantis::kit {

// The dithering tables of a Palette.dat (each colour in the high four bits, as the engine keeps them).
std::array<DitherTable, 2> dither_tables_from(const PaletteBytes& palette);
// The table a chapter draws with: the second for chapters 1, 2, 4 and 7 (and the title and ending,
// which use chapter 1's), the first for the others.
const DitherTable& dither_table_for_chapter(const std::array<DitherTable, 2>& tables, int chapter);

// The body the game loads from a picture file: the bytes after the header, at most 26,000.
std::span<const std::uint8_t> picture_file_body(std::span<const std::uint8_t> bytes);

// The picture at `offset` of `body`; the problem names its byte offset in the file.
Result<SourcePicture> decode_picture_in(std::span<const std::uint8_t> body, std::size_t offset,
                                        const std::string& file, const std::string& what);
Result<SourcePicture> read_single_picture_file(std::span<const std::uint8_t> bytes, const std::string& file);

// A bank's pictures run from 1 to the last offset-table entry that is not 0.
int bank_picture_count(std::span<const std::uint8_t> body);
Result<SourcePicture> read_bank_picture(std::span<const std::uint8_t> bytes, int n, const std::string& file);
Result<std::vector<SourcePicture>> read_bank_file(std::span<const std::uint8_t> bytes,
                                                  const std::string& file);

// What a check of where a picture is drawn needs: its size, found by decoding it whole, with the same
// problem when it does not decode, but without making its pixels.
struct PictureSize {
    int columns = 0;  // cell columns of 8 pixels
    int rows = 0;
};
Result<PictureSize> picture_size_in(std::span<const std::uint8_t> body, std::size_t offset,
                                    const std::string& file, const std::string& what);
Result<PictureSize> read_single_picture_size(std::span<const std::uint8_t> bytes, const std::string& file);
Result<PictureSize> read_bank_picture_size(std::span<const std::uint8_t> bytes, int n,
                                           const std::string& file);

// A quantised or decoded picture in the picture format; `file` names its source in a problem.
Result<Bytes> encode_source_picture(const SourcePicture& picture, const std::string& file);
// The files, refused when the game could not load them whole (more than 26,000 bytes after the header,
// more than 128 pictures in a bank).
Result<Bytes> build_single_picture_file(const Bytes& picture, const std::string& file);
Result<Bytes> build_bank_file(const std::vector<Bytes>& pictures, const std::string& file);

// A folder of a bank's pictures (chapterN/pictures): every "*.png" in it, each numbered by the first
// number in its file name ("07-owl.png" is picture 7, named "07-owl.png", "07-owl" and "owl"), so that
// taking one out never renumbers another. A name that is not a readable regular file (a FIFO, a folder,
// a broken link), one without a number, a number outside 1-128 or taken twice is a problem: no listing
// is better than a bank that leaves a picture out.
struct PictureSource {
    int number = 0;
    std::string path;
    std::vector<std::string> names;  // the file name, its stem, and the stem after its number
};
struct PictureFolder {
    std::vector<PictureSource> pictures;  // by number
    std::vector<Problem> problems;
    // The bank's arguments: the paths by number from 1 to the last, "-" for a number no file has.
    std::vector<std::string> bank_arguments() const;
    const PictureSource* find(int number) const;
    const PictureSource* find(std::string_view name) const;
};
// A folder that is not there has no pictures and no problems.
PictureFolder list_picture_folder(const std::string& directory);

// The picture that stands for a number no file gives: one cell of black, 8 x 8.
Bytes blank_bank_picture();

// PNG files of a picture: one pixel per source pixel in the palette's colours (index = source colour),
// or the screen's 640-wide view through a dithering table (index = EGA colour), drawn from an even
// screen row.
bool write_source_png(const std::string& path, const SourcePicture& picture, const SourcePalette& palette,
                      std::string& error);
bool write_screen_png(const std::string& path, const SourcePicture& picture, const DitherTable& table,
                      std::string& error);
// The screen view's EGA colours, row after row, 16 x columns across.
std::vector<std::uint8_t> screen_view(const SourcePicture& picture, const DitherTable& table);

}  // namespace morvantis::kit
