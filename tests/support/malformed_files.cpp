/*
 * Supplies tests of damaged files with sound bytes to spoil, and with ways to see the effect on
 * the screen. The disk-error prompt is recognised by drawing it once on a separate machine and
 * comparing the text area's planes with that image; PromptCountingHost does so at each key wait.
 * planes_of and same_outside go together: copy the planes before and after a step, then compare
 * the copies.
 */
#include "support/malformed_files.h"

#include <algorithm>
#include <filesystem>

#include "game/driver/new_game.h"
#include "game/files/data_files.h"
#include "game/screen/disk_error.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "machine/machine.h"
#include "support/fixture_data.h"
#include "support/test_rig.h"

namespace morvantis::testing {

namespace {

constexpr std::size_t bytes_per_row = 80;
constexpr std::size_t text_area_first_row = 144;
constexpr std::size_t text_area_end_row = 192;

// The text area's bytes in every plane.
std::vector<std::uint8_t> text_area(const machine::Ega& ega) {
    std::vector<std::uint8_t> bytes;
    for (int p = 0; p < 4; ++p)
        bytes.insert(bytes.end(), ega.plane(p).begin() + text_area_first_row * bytes_per_row,
                     ega.plane(p).begin() + text_area_end_row * bytes_per_row);
    return bytes;
}

std::vector<std::uint8_t> prompt_image() {
    QueueHost host;
    // One key is queued so that a wait while the prompt is drawn finds a byte instead of an
    // exhausted queue.
    host.push({' '});
    machine::Machine machine(".", 600u * 1024u, &host);
    const auto game = make_game(machine);
    set_graphics_mode(*game);
    set_colour(*game, 15);
    show_disk_error(*game);
    return text_area(machine.ega);
}

}  // namespace

FileBytes fixture_file(const std::string& name) {
    // The directory must be set up before the lambda below writes into it; both happen once per
    // process. If writing fails it is not tried again, and each request returns empty bytes.
    static const TempDir directory;
    static const bool written = [] {
        std::string error;
        return write_fixture_data(directory.path().string(), error);
    }();
    return written ? directory.read(name) : FileBytes{};
}

void write_new_file(const TempDir& dir, const std::string& name, const FileBytes& bytes) {
    std::error_code ignored;
    std::filesystem::remove(dir.path() / name, ignored);
    dir.write(name, bytes);
}

bool disk_error_prompt_showing(const Game& g) {
    static const std::vector<std::uint8_t> prompt = prompt_image();
    // Only the columns of the text area; the portrait and the arrows beside it are the panel's.
    const std::vector<std::uint8_t> now = text_area(g.machine.ega);
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Each plane contributes 48 whole rows of 80 bytes, so the remainder is the byte column
        // across plane boundaries too. Two bytes make a cell: bytes 20 to 77 are cells 10 to 38.
        const std::size_t column = i % bytes_per_row;
        if (column >= 20 && column < 78 && now[i] != prompt[i]) return false;
    }
    return true;
}

machine::KeyWait PromptCountingHost::wait_key_byte() {
    // Checked before the queue, so a wait that finds no key left is counted as well. Without a
    // game nothing is counted.
    if (game != nullptr && disk_error_prompt_showing(*game)) ++prompt_waits;
    if (keys.empty()) return machine::KeyWait{machine::KeyWait::Kind::exhausted, 0};
    const std::uint8_t b = keys.front();
    keys.pop_front();
    return machine::KeyWait{machine::KeyWait::Kind::byte, b};
}

Planes planes_of(const machine::Ega& ega) {
    Planes p;
    for (int i = 0; i < 4; ++i) p[std::size_t(i)] = ega.plane(i);
    return p;
}

bool same_outside(const Planes& a, const Planes& b, int top, int rows, int left, int columns) {
    for (std::size_t p = 0; p < 4; ++p)
        for (std::size_t offset = 0; offset < machine::Ega::plane_bytes; ++offset) {
            // Offset 1685 is row 21, byte 5, and so cell column 2.
            const int row = int(offset / bytes_per_row);
            const int column = int(offset % bytes_per_row) / 2;
            const bool inside = row >= top && row < top + rows && column >= left && column < left + columns;
            if (!inside && a[p][offset] != b[p][offset]) return false;
        }
    return true;
}

}  // namespace morvantis::testing
