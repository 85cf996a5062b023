#pragma once
// The first problem of the last build of the comic being played (--reload), over the bottom of the
// game in the window's overlay (host/overlay.h) for as long as the build leaves it. The line is the
// build's, read from a file anyone may write: any bytes are shown as the window's font can draw them,
// and a long line is wrapped and, past a few lines, cut.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/overlay.h"

namespace morvantis::host {

// The problem as lines of at most `columns` characters of printable ASCII, at most `most_lines` of
// them: its place (what comes before the first ": ") on the first line, the message wrapped at spaces
// below it; a byte the font lacks is a '?' (one for each UTF-8 sequence), a tab a space, and a cut
// line ends in "...".
std::vector<std::string> build_problem_lines(std::string_view problem, std::size_t columns,
                                             std::size_t most_lines);

// The panel at the bottom of the layer; nothing for an empty problem.
void draw_build_problem(OverlayLayer& layer, std::string_view problem);

}  // namespace morvantis::host
