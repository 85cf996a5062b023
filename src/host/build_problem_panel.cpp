#include "host/build_problem_panel.h"

#include <algorithm>

namespace morvantis::host {

namespace {

constexpr std::size_t most_problem_lines = 6;  // the heading and five of the problem's
constexpr int panel_inset = 4;                 // from the layer's edges, as the notice's
constexpr int panel_padding = 8;               // the panel's margins, both sides

// What the font can draw: printable ASCII; any other character one '?'.
std::string drawable(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xC0) continue;  // the rest of a UTF-8 sequence
        if (byte == '\t')
            text += ' ';
        else if (byte == '\r' || byte == '\0')
            continue;
        else
            text += byte >= 0x20 && byte < 0x7F ? c : '?';
    }
    return text;
}

// `text` in lines of at most `columns`, broken at a space where there is one in the line.
std::vector<std::string> wrapped(std::string_view text, std::size_t columns) {
    std::vector<std::string> lines;
    while (text.size() > columns) {
        std::size_t cut = text.rfind(' ', columns);
        if (cut == std::string_view::npos || cut == 0) cut = columns;
        lines.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
        if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    if (!text.empty()) lines.emplace_back(text);
    return lines;
}

}  // namespace

std::vector<std::string> build_problem_lines(std::string_view problem, std::size_t columns,
                                             std::size_t most_lines) {
    if (columns < 4 || most_lines == 0) return {};
    const std::string text = drawable(problem);
    const std::size_t split = text.find(": ");
    std::vector<std::string> lines =
        wrapped(std::string_view(text).substr(0, split == std::string::npos ? text.size() : split), columns);
    if (split != std::string::npos)
        for (std::string& line : wrapped(std::string_view(text).substr(split + 2), columns))
            lines.push_back(std::move(line));
    if (lines.size() > most_lines) {
        lines.resize(most_lines);
        std::string& last = lines.back();
        last = last.substr(0, std::min(last.size(), columns - 3)) + "...";
    }
    return lines;
}

void draw_build_problem(OverlayLayer& layer, std::string_view problem) {
    if (problem.empty()) return;
    const int width = layer.width() - 2 * panel_inset;
    const auto columns = std::size_t((width - panel_padding) / OverlayLayer::text_width("x") - 2);
    std::vector<std::string> lines = {"The build has a problem (the game keeps the last good files):"};
    for (std::string& line : build_problem_lines(problem, columns, most_problem_lines - 1))
        lines.push_back("  " + line);
    if (lines.size() == 1) return;  // nothing the font could show
    const int height = OverlayLayer::panel_height(int(lines.size()));
    layer.panel(panel_inset, layer.height() - panel_inset - height, lines, width);
}

}  // namespace morvantis::host
