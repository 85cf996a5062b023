#pragma once
// Score sources and tunes (musicN.bin).
//
// A score source is a run of events separated by spaces or line breaks, one event byte each:
//   tempo T (0-31)   length L (0-127)   octave O (0-4, four octaves up at most)   octave-code C (0-8)
//   c c# d d# e f f# g g# a a# b  and  c' c#' d' (the three notes above b); flats db eb gb ab bb
//   r (a rest as long as a note)   pause (silent until the next tick)   loop (the end: back to the start)
// A note or rest lasts 1 + ceil(length x tempo / 40) ticks of the timer (18.2 a second). A "*" after a
// note or rest is the same note with bit 4 set; "pause N" is pause byte 0xE0 + N; "|" is a bar line and
// means nothing; "#" begins a comment. "header" with five bytes keeps a file's own 5-byte header.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kit/data_file_writers.h"
#include "kit/kit_result.h"

namespace morvantis::kit {

struct Score {
    Bytes events;
    std::optional<std::array<std::uint8_t, 5>> header;  // kept from a file whose header is not the kit's
};

// A score that plays: at most 4608 event bytes, a note, rest or pause among them, loop as the last.
Result<Score> parse_score_source(std::string_view source, const std::string& file);
Bytes score_set_file(const Score& score);
Result<Score> read_score_file(std::span<const std::uint8_t> bytes, const std::string& file);
std::string print_score_source(const Score& score);

}  // namespace morvantis::kit
