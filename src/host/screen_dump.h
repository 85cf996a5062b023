#pragma once
// The screen as the four planes show it, written to a file: as an indexed PNG in the standard EGA
// colours, or raw, one byte per pixel holding its colour number 0-15 (640 x 200, rows from the top).
#include <cstdint>
#include <string>
#include <vector>

namespace morvantis::machine {
class Ega;
}  // namespace morvantis::machine

namespace morvantis::host {

// 128,000 colour numbers, rows from the top, each row left to right.
std::vector<std::uint8_t> screen_colour_numbers(const machine::Ega& ega);

bool write_screen_png(const machine::Ega& ega, const std::string& path, std::string& error);
bool write_screen_raw(const machine::Ega& ega, const std::string& path, std::string& error);

}  // namespace morvantis::host
