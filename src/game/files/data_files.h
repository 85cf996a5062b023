#pragma once
// The data files' names and the one way the game opens them: retried behind the disk-error prompt
// (screen/disk_error.h).
#include <array>
#include <cstdint>

namespace morvantis {

struct Game;

// A file name made from a template by putting `digit` at `index`: ("texte0.bin", 5, '3') -> "texte3.bin".
struct FileName {
    std::array<char, 16> text{};
    const char* c_str() const { return text.data(); }
};
FileName make_file_name(const char* name_template, int index, char digit);
// The chapter's file for a template: the chapter digit at the template's own index.
FileName chapter_file_name(const Game& g, const char* name_template);

int open_data_file(Game& g, const char* name);

}  // namespace morvantis
