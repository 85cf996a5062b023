#pragma once
// The build record, kept in the data directory (build_record_name): for each data file the build made,
// the key of the bytes its step read and a hash of the bytes it wrote. The files it names are the
// build's own; the build replaces or removes nothing else in the directory (the player's saved games,
// an author's notes), and a name in it that is not one of the build's data files is ignored. It also
// keeps the findings of the checks after the build, chapter by chapter, by the content of the files each
// was found in.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/content_hash.h"
#include "kit/data_dir_check.h"
#include "kit/source_checks.h"

namespace morvantis::kit {

inline constexpr const char* build_record_name = ".morvantis-build";

using BuildHash = std::uint64_t;

inline constexpr BuildHash build_hash_start = content_hash_start;
BuildHash build_hash(BuildHash h, std::string_view bytes);
// The text and a terminating zero, so that "ab" + "c" and "a" + "bc" differ.
BuildHash build_hash_field(BuildHash h, std::string_view text);

struct BuildRecordEntry {
    BuildHash key = 0;  // 0: the step did not make its file from the present sources, it runs again
    BuildHash output = 0;
    std::vector<std::string> warnings;  // what the step said of the file beside writing it
};
struct BuildRecord {
    std::string tool;  // which build of the kit made it (build_tool_identity)
    std::map<std::string, BuildRecordEntry> files;
    ChapterChecks checks;  // what the check after the build found of each chapter, by its files' key
    SourceChecks stories;  // what the story checks and the explorer found of each chapter, by its key
};

// Whether `name` is one the build gives a data file: Palette.dat, garde0.bin, texte4.bin, str9.dat...
bool is_build_output_name(const std::string& name);

BuildRecord read_build_record(const std::string& path);
// This program as the record names it: its release, and the size and time of its file on the disk, which
// change whenever it is built or installed anew.
std::string build_tool_identity();
// What a record made by another build of the kit still tells: each data file as it wrote it, so that
// nothing it made is taken for a stranger's, but no step and no check that may now make or find more.
BuildRecord for_this_tool(BuildRecord record);
std::string print_build_record(const BuildRecord& record);

}  // namespace morvantis::kit
