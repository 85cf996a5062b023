#pragma once
// The studio's own page (studio_page.html, built into the program).
#include <string_view>

namespace morvantis::studio {

std::string_view studio_page_html();

}  // namespace morvantis::studio
