#pragma once
// Standard input line by line, as the game asks for keys: nothing is read before it is needed, so a
// program on the other end of a pipe can answer what the game has shown. Lines are bounded as a script
// is.
#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace morvantis::host {

class StandardInputLines final {
  public:
    // The next line without its newline; the last line even without one; nothing at the end.
    std::optional<std::string> next();

  private:
    std::array<char, 4096> buffer_{};
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace morvantis::host
