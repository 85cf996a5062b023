#pragma once
// The fixture data set: a small, complete comic that the end-to-end tests play, and that
// morvantis-fixture-data writes out for a look outside them. Every file is made by the kit's own encoders.
//
// What it holds, so that a test (or a screenshot) can tell what is where:
// - "Palette.dat": both tables show every source colour as itself, solid, except source colour 6,
//   a checkerboard of 6 and 14; the second table (title, ending, chapters 1, 2, 4, 7) shows source
//   colour 0 as 1, so a black area turns dark blue there.
// - "garde0.bin": bands, a box and the word MORVANTIS in large block letters, 40 x 200.
// - "final1.bin": the words THE END on a box, 20 cell columns x 96 rows, drawn at (8, 8).
// - "texte5.bin": the chapter titles, message k + 1 for chapter k.
// - for every chapter 0-4 and 6-9: preseN.bin (the frame: sky in the chapter's own colour, a band and
//   the ground, the chapter digit in block letters, a box on each actor hotspot; and the panel with
//   arrows on the hotspots 1-4), imageN.bin (pictures 1-24: portraits 1-6 with their actor's number,
//   scene pictures 7-24 with their own number, each of one colour with a white border), texteN.bin
//   (messages 1-52; 2 is the "done" line after a save or load, 3 the slot prompt), musicN.bin (a
//   four-note loop), and but for chapter 0 strN.dat (a two-page story that ends on its first choice).
#include <array>
#include <cstdint>
#include <string>

#include "game/record/story_records.h"
#include "kit/data_file_writers.h"

namespace morvantis::testing {

inline constexpr std::array<int, 9> fixture_chapters = {0, 1, 2, 3, 4, 6, 7, 8, 9};

// Writes the whole set into `directory` (which must exist). False, with `error`, when a file cannot
// be made or written.
bool write_fixture_data(const std::string& directory, std::string& error);

// The source colour of a chapter frame's sky, and of the ground under it.
std::uint8_t fixture_sky_colour(int chapter);
inline constexpr std::uint8_t fixture_ground_colour = 2;
inline constexpr int fixture_ground_row = 96;  // first pixel row of the ground
// The source colour of picture n of every image bank (portraits 1-6, scene pictures 7-24).
std::uint8_t fixture_picture_colour(int n);
inline constexpr int fixture_portrait_columns = 5;
inline constexpr int fixture_portrait_rows = 48;
inline constexpr int fixture_scene_picture_columns = 5;
inline constexpr int fixture_scene_picture_rows = 40;
inline constexpr std::uint8_t fixture_border_colour = 15;  // every picture's one-pixel border
inline constexpr std::uint8_t fixture_final_colour = 4;    // the ending picture's box
// The screen colour source colour `s` shows as on a solid area in `chapter` (even pixel of an even row).
std::uint8_t fixture_screen_colour(int chapter, std::uint8_t s);

// The story of chapters 1-9. Actor 1 (hotspot 7, with actor 2) runs scenes 0 and 1; scene 1 offers two
// choices: the first ends the chapter (actor 1 page 99), the second sends actor 1 back to page 1.
// Actor 2 has one page, scene 2, that sets flag 1 and stays. Hotspot 8 starts actor 2 alone. Image set
// 50 is pictures 7 and 8 side by side.
kit::Bytes fixture_story_file();
ActorTable fixture_story_actors();

// The tune of `chapter`: length 4, tempo 10 (every note lasts two ticks), then four notes of which the
// third is a rest, then the end byte. Chapter 0's sounds the divisors 1976, 1760 and 1568.
kit::Bytes fixture_score(int chapter);

}  // namespace morvantis::testing
