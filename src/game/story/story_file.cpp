#include "game/story/story_file.h"

#include "game/files/data_files.h"
#include "game/record/game.h"
#include "game/story/chapter0_tables.h"

namespace morvantis {

namespace {

// A short file fills its tables only as far as it goes; the rest keeps what it held.
template <typename Table>
void read_table(Game& g, int handle, Table& table) {
    auto bytes = record_bytes(table);
    g.machine.dos.read(handle, bytes.data(), std::uint16_t(bytes.size()));
}

}  // namespace

void load_story_file(Game& g) {
    const bool keep_loaded_actors = g.work.loaded_chapter_changed == 1;
    if (g.story.chapter == 0) {
        // Chapter 0 has no story file; when a saved game brings it back after another chapter's
        // tables replaced the built-in ones, they are put back here.
        install_chapter0_tables(g.story, g.tables, /*with_actors=*/!keep_loaded_actors);
        return;
    }
    const FileName name = chapter_file_name(g, "str0.dat");
    const int handle = open_data_file(g, name.c_str());
    read_table(g, handle, keep_loaded_actors ? g.tables.actor_scratch : g.story.actors);
    read_table(g, handle, g.tables.image_sets);
    read_table(g, handle, g.tables.hotspots);
    read_table(g, handle, g.tables.scenes);
    g.machine.dos.close(handle);
}

}  // namespace morvantis
