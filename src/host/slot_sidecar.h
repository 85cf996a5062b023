#pragma once
// What the window keeps beside a saved game, in a file of its own next to the slot (the slot file
// stays the game's 340 bytes): when it was saved, a small picture of the screen then, and a digest of
// the slot's bytes, so a slot written since by anything else (a headless run, another program) is
// not shown with a picture that is not its own.
//
// The file is anybody's to change, so it is read as untrusted input: every line and every byte is
// checked, and anything that is not exactly this layout is no sidecar at all.
//
//   morvantis slot picture\n
//   saved SECONDS\n          seconds since 1970 (UTC), decimal
//   slot DIGEST\n            FNV-1a 64 of the slot file's bytes, 16 lower-case hex digits
//   80x50 rgb\n
//   12,000 bytes             the picture, red, green and blue of each pixel, rows from the top
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvantis::host {

// Each pixel the mean colour of a block of 8 x 4 of the 640 x 200 screen, so the game's dithered
// shades keep their tone: its shape at 4:3 is kept when it is drawn 80 x 60, with square pixels 80 x 50.
inline constexpr int slot_picture_width = 80;
inline constexpr int slot_picture_height = 50;
// The sidecar's name beside the slot file: the slot's own name and this.
inline constexpr std::string_view slot_sidecar_suffix = ".pic";
// No sidecar is longer; a longer file is not read.
inline constexpr std::size_t slot_sidecar_max_bytes = 12'100;

using SlotPicture =
    std::array<std::uint32_t, std::size_t(slot_picture_width) * slot_picture_height>;  // 0xRRGGBB

struct SlotSidecar {
    std::int64_t saved_seconds = 0;  // since 1970, UTC
    std::uint64_t slot_digest = 0;
    SlotPicture picture{};
    bool operator==(const SlotSidecar&) const = default;
};

// The picture of a screen given as 128,000 colour numbers (host/screen_dump.h); empty input gives black.
SlotPicture slot_picture_of(const std::vector<std::uint8_t>& screen);
std::uint64_t slot_digest(std::string_view slot_bytes);

std::string encode_slot_sidecar(const SlotSidecar& sidecar);
// nullopt for anything but a sidecar as encode_slot_sidecar writes one.
std::optional<SlotSidecar> decode_slot_sidecar(std::string_view bytes);

}  // namespace morvantis::host
