#pragma once
// What the studio's page view asks the server for, answered from the sources and the last build without
// any knowledge of HTTP (the server turns an Answer into its response):
// - a page of a chapter drawn by the kit's page preview, as a PNG of the 640 x 200 screen;
// - the page's places: the chapter's hotspots and the scene's pictures with their source lines, the
//   flags the scene requires, the chapter's scenes, and the hotspot each pointer cell picks;
// - a move of one of those places written back into the story source, over the version the page read;
// - a message source as it is being typed, fitted by the engine's printer.
// Page preview, the cell map and the fit use kit code with state of its own: the caller holds one lock
// over them and over the build.
#include <string>
#include <string_view>

#include "studio/source_tree.h"

namespace morvantis::studio {

struct Answer {
    int status = 200;
    std::string body;
    std::string type = "application/json";
};

Answer error_answer(int status, const std::string& reason);

struct PageQuery {
    int chapter = 1;
    int scene = 0;
    int alternative = 0;  // 0: the page with the flags it requires, 1: without them
    int choice = 1;
};

// What a layout move or a fit request may send at most.
inline constexpr std::size_t most_view_request_bytes = std::size_t(256) << 10;

Answer page_picture(const std::string& data_directory, const PageQuery& page);
Answer page_places(const SourceTree& tree, const std::string& data_directory, const PageQuery& page);
// `request`: {"path", "version", "target", "x", "y", and for a hotspot "x2", "y2"}.
Answer move_place(const SourceTree& tree, std::string_view request);
// Findings of a message source, or of the texts a story source writes (read with the messages.txt
// beside it in `tree`): {"findings": [{"line", "column", "text"}]}.
Answer fit_messages(const SourceTree& tree, std::string_view source, const std::string& file);

}  // namespace morvantis::studio
