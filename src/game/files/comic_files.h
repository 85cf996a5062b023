#pragma once
// The files a comic is made of: every data file the game opens, by the names it forms for them, and the
// comic's id over them. The id names the comic wherever its saved games are kept apart from another
// comic's: in the browser's storage of its published page and in the save folder of a comic whose
// directory cannot be written.
#include <cstdint>
#include <string>
#include <vector>

namespace morvantis {

// Palette.dat, the title and ending pictures (garde0.bin, final1.bin), the chapter titles (texte5.bin),
// then for each chapter played its opening bank, picture bank, messages and tune (preseN.bin,
// imageN.bin, texteN.bin, musicN.bin) and past chapter 0 its story tables (strN.dat). Saved games and
// any other file of the directory are not the comic's.
std::vector<std::string> comic_file_names();

struct ComicFile {
    std::string name;  // as it stands in the directory, which may differ in case from the game's name
    std::vector<std::uint8_t> bytes;
};

struct ComicFiles {
    std::vector<ComicFile> files;  // sorted by name
    struct Unreadable {
        std::string path;
        std::string why;  // "is a FIFO, not a regular file"
    };
    std::vector<Unreadable> unreadable;  // the comic's files that are there but cannot be read
};

// The comic's files in `directory`, each found as the game finds it (the name in any case) and read
// whole; a file that is not there is not in the list.
ComicFiles read_comic_files(const std::string& directory);

// 16 hex digits naming the comic by its files' names and contents.
std::string comic_id(const std::vector<ComicFile>& files);

}  // namespace morvantis
