#pragma once
// Graphviz's dot, run on a graph the kit made. The DOT text goes to dot's standard input and the drawing
// comes back on its standard output: dot never opens a file by a name of ours, so no name is taken for
// one of its options and no FIFO or device is opened behind the kit's writer, which then puts the
// drawing in place as it writes every output (whole or not at all).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace morvantis::kit {

// The most bytes a drawing may take; dot giving more is stopped.
inline constexpr std::size_t most_drawing_bytes = std::size_t(256) << 20;

// The graph drawn as `format` ("png", "svg") into `drawing`; the problem when dot is not there, fails,
// or draws more than most_drawing_bytes.
std::optional<std::string> draw_graph(std::string_view dot_text, const std::string& format,
                                      std::string& drawing);

}  // namespace morvantis::kit
