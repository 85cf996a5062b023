#pragma once
// The known name nearest a mistyped one, for an answer that says how to mend it.
#include <string>
#include <string_view>
#include <vector>

namespace morvantis {

// "; did you mean harbour?" for the known name nearest `name` (at most a third of it differs), or "".
std::string did_you_mean(std::string_view name, const std::vector<std::string>& known);

}  // namespace morvantis
