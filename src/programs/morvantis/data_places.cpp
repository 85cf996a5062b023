#include "programs/morvantis/data_places.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "game/files/comic_files.h"

namespace morvantis {

namespace {

namespace fs = std::filesystem;

// Every comic has a Palette.dat; DOS names know no case.
bool holds_a_comic(const fs::path& directory) {
    std::error_code ec;
    // A directory that cannot be opened gives an empty walk, and so counts as holding no comic.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, ec))
        if (::strcasecmp(entry.path().filename().c_str(), "Palette.dat") == 0) return true;
    return false;
}

}  // namespace

std::string default_data_directory(const std::string& comic_from_binary) {
    if (holds_a_comic(".")) return ".";
    std::error_code ec;
    const fs::path binary = fs::read_symlink("/proc/self/exe", ec);
    if (ec || comic_from_binary.empty()) return ".";
    // Normalizing folds the steps upward: /usr/bin with ../share/demo becomes /usr/share/demo.
    const fs::path installed = (binary.parent_path() / comic_from_binary).lexically_normal();
    return holds_a_comic(installed) ? installed.string() : ".";
}

std::optional<std::string> save_directory_for(const std::string& data_directory) {
    if (::access(data_directory.c_str(), W_OK) == 0) return std::nullopt;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = fs::path(home) / ".local" / "share";
    else
        return std::nullopt;
    // Each comic its own folder, by the id its published page keys its saves with: two comics never
    // share slots, and a comic whose files change starts with none, as its page does.
    const fs::path saves = base / "morvantis" / comic_id(read_comic_files(data_directory).files);
    std::error_code ec;
    fs::create_directories(saves, ec);
    if (ec || ::access(saves.c_str(), W_OK) != 0) return std::nullopt;
    return saves.string();
}

}  // namespace morvantis
