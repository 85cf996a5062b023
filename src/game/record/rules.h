#pragma once
// The game's rules that the engine and the authoring kit both stand on: what each hotspot does, where
// the portrait goes, the chapters and their order, the picture numbers, which chapters are shown through
// which dithering table, and which chapters a saved game may hold. The kit checks a comic against these,
// so what it approves is what the engine reads.
#include <array>
#include <cstdint>

#include "game/record/story_records.h"

namespace morvantis {

// The panel's hotspots 1-6 work the choices, the actors and the pages; 7-12 start actors' threads.
inline constexpr std::uint16_t hotspot_previous_choice = 1;
inline constexpr std::uint16_t hotspot_next_choice = 2;
inline constexpr std::uint16_t hotspot_previous_actor = 3;
inline constexpr std::uint16_t hotspot_next_actor = 4;
inline constexpr std::uint16_t hotspot_continue = 5;
inline constexpr std::uint16_t hotspot_confirm_choice = 6;
inline constexpr std::uint16_t first_actor_hotspot = 7;
inline constexpr std::uint16_t last_actor_hotspot = 12;

// Actor k's portrait is picture k of the chapter's bank, drawn at the panel's left edge.
inline constexpr std::int16_t portrait_x = 6;
inline constexpr std::int16_t portrait_y = 144;

// Picture numbers: 1-49 are single pictures of the chapter's bank, 50-54 its image sets. Image set 50 of
// the last chapter is the picture shown before the ending.
inline constexpr std::uint16_t last_single_picture = first_image_set - 1;
inline constexpr std::uint16_t last_picture_number = first_image_set + image_set_count - 1;
inline constexpr std::uint16_t final_image_set = first_image_set;

// Chapters run 0-4, then 6-9: 5 is the digit of the chapter-title file ("texte5.bin"), never a chapter.
// The next confirmation in the last chapter leads to the ending.
inline constexpr std::uint16_t chapter_titles_digit = 5;
inline constexpr std::uint16_t last_chapter = 9;
inline constexpr std::array<std::uint16_t, 9> played_chapters = {0, 1, 2, 3, 4, 6, 7, 8, 9};

constexpr bool is_played_chapter(std::uint16_t chapter) {
    return chapter <= last_chapter && chapter != chapter_titles_digit;
}

constexpr std::uint16_t chapter_after(std::uint16_t chapter) {
    const auto next = std::uint16_t(chapter + 1);
    return next == chapter_titles_digit ? std::uint16_t(next + 1) : next;
}

// Chapters 1, 2, 4 and 7 are shown through the second of Palette.dat's two dithering tables, the others
// through the first. The title and the ending are drawn as chapter 1 is.
constexpr int dither_table_of_chapter(std::uint16_t chapter) {
    return (chapter == 1 || chapter == 2 || chapter == 4 || chapter == 7) ? 1 : 0;
}
inline constexpr std::uint16_t chapter_of_second_dither_table = 1;

}  // namespace morvantis
