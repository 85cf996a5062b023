#pragma once
// The player's choices of how the game is shown, heard and played, in one table. A row says how the
// command line writes a choice (the option, its value and its help, from which the help and the manual
// page are made), the key the settings file keeps it under (host/window_settings.h), the page's URL
// parameter for it (host/web/page.js), and the field of WindowOptions it sets, whose initial value is
// its default. The command line, the settings file and the page read them all from here, so a new
// choice is a row and its use where it acts.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/options.h"
#include "host/window.h"

namespace morvantis::host {

struct PlayerOption {
    options::Option option;  // its name on the command line, kind, value, range or words, and help
    // The settings file's name for it and the place of its line there; empty: the file does not keep it.
    std::string_view settings_key = {};
    int settings_line = 0;
    // The highest number the settings file takes, when lower than the command line's; 0: the same.
    std::uint32_t settings_high = 0;
    // The page's URL parameter (?name=value, or ?name alone for a flag); empty: the page has none.
    std::string_view url_parameter = {};
    // The choice in WindowOptions: a number, a choice's word, 1 for a flag that is set, 0 for one
    // that is not; a text option's text is `text`.
    std::uint32_t (*get)(const WindowOptions&) = nullptr;
    void (*set)(WindowOptions&, std::uint32_t value, std::string_view text) = nullptr;
};

// In the order the help lists them.
std::span<const PlayerOption> player_options();

// The command line's words for the page's URL parameters, given as one "name=value" a line (as the
// page's query decodes them), in the table's order: a flag's option when its parameter is there, an
// option and its value when the value is one the option takes. Parameters the table does not name,
// and values it does not take, are left out, as the page leaves them; of a repeated one the first
// counts, as the page's query reads it.
std::vector<std::string> url_arguments(std::string_view parameters);

}  // namespace morvantis::host
