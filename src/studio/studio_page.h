#pragma once
// The studio's own page (studio_page.html) and the scripts of its panels (studio_panels.js), its story
// map (studio_map.js) and the findings marked in its editor (studio_marks.js), built into the program.
#include <string_view>

namespace morvantis::studio {

std::string_view studio_page_html();
std::string_view studio_panels_js();
std::string_view studio_map_js();
std::string_view studio_marks_js();

}  // namespace morvantis::studio
