#include "game/files/data_files.h"

#include <algorithm>
#include <cstring>

#include "game/input/keyboard.h"
#include "game/record/game.h"
#include "game/screen/disk_error.h"
#include "game/screen/text.h"

namespace morvantis {

FileName make_file_name(const char* name_template, int index, char digit) {
    FileName name;
    const std::size_t length = std::min(std::strlen(name_template), name.text.size() - 1);
    std::memcpy(name.text.data(), name_template, length);
    if (index >= 0 && std::size_t(index) < length) name.text[std::size_t(index)] = digit;
    return name;
}

FileName chapter_file_name(const Game& g, const char* name_template) {
    // Every chapter template carries its digit as its last digit character: "str0.dat" at 3, the
    // ".bin" templates at 5.
    int index = -1;
    for (int i = 0; name_template[i] != '\0'; ++i)
        if (name_template[i] >= '0' && name_template[i] <= '9') index = i;
    return make_file_name(name_template, index, char('0' + g.story.chapter % 10));
}

int open_data_file(Game& g, const char* name) {
    bool reported = false;
    for (;;) {
        const int handle = g.machine.dos.open_read(name);
        if (handle >= 0) return handle;
        if (!reported) {
            g.machine.dos.report_missing_data_file(name);
            reported = true;
        }
        clear_text_area(g);
        show_disk_error(g);
        wait_key(g);  // the prompt takes two key bytes in all: one extended key, or two ordinary ones
    }
}

}  // namespace morvantis
