#pragma once
// A page of a comic as the game shows it, drawn by the engine itself without playing to it: the
// chapter's frame and panel, the actor's portrait, the page's picture and message and, on a page with
// choices, the choice offered. The pointer is not drawn: where it stands depends on how the page was
// reached.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/kit_result.h"

namespace morvantis {
struct Game;
namespace machine {
class Host;
class Machine;
}  // namespace machine
}  // namespace morvantis

namespace morvantis::kit {

struct PageChoice {
    int chapter = 0;
    int scene = 0;
    int alternative = 0;         // 0: the page with its flags, 1: without them
    int choice = 1;              // 1-3, on a page with choices
    std::optional<int> actor{};  // default: the actor whose thread holds the scene
};

// The 640 x 200 screen's colour numbers, rows from the top.
Result<std::vector<std::uint8_t>> preview_page(const std::string& data_directory, const PageChoice& page);

// The model PC a preview draws on, which never gets a key, and its game.
struct PreviewMachine {
    explicit PreviewMachine(const std::string& data_directory);
    ~PreviewMachine();
    std::unique_ptr<machine::Host> keys;
    std::unique_ptr<machine::Machine> machine;
    std::unique_ptr<Game> game;
};

// Opens the chapter as the game does before its first page (the screen, the pointer, the music, the
// chapter's files and its story tables); the problem when a data file is missing.
std::optional<Problem> open_chapter_for_preview(Game& g, const std::string& data_directory, int chapter);

// The screen as the window shows it: `scale` x 320 pixels across, 4:3 (rows 2.4 pixels tall for each
// pixel's width) or square (rows doubled), each pixel the screen pixel under its middle.
std::vector<std::uint8_t> scale_screen(const std::vector<std::uint8_t>& screen, int scale, bool four_three,
                                       int& width, int& height);

}  // namespace morvantis::kit
