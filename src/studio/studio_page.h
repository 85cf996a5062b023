#pragma once
// The studio's own page (studio_page.html) and the script of its panels (studio_panels.js), built into
// the program.
#include <string_view>

namespace morvantis::studio {

std::string_view studio_page_html();
std::string_view studio_panels_js();

}  // namespace morvantis::studio
