/*
 * Ties each player choice to its command-line form, its settings-file place, its URL parameter and
 * its WindowOptions field, all in one table. A row's get and set turn the field into a 32-bit
 * number and back, so code that walks the table need not know the field's type. URL parameters go
 * through the same table: they are split into names and values, matched to rows, checked by the
 * command line's parser and given back as command-line words.
 */
#include "host/player_options.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace morvantis::host {

namespace {

using options::Kind;

// Indexed by the place of a word in the --aspect row, so the order here must follow that row's
// words: 0 is 4:3, 1 is square. Its get gives the same numbers back, and the value passed to its
// set must be 0 or 1.
constexpr WindowAspect aspects[] = {WindowAspect::four_three, WindowAspect::square};

}  // namespace

std::span<const PlayerOption> player_options() {
    // Static, so that the span returned and pointers to its rows stay good after the call. The
    // settings_line numbers give the file's own order, not this one: aspect is third here and
    // first there. --scale takes up to 16 on the command line but only 8 from the settings file.
    // --no-mouse is worded in the negative, so its get and set both invert the field: 1 means
    // mouse is false. --record carries text, so its number is always 0.
    static const PlayerOption table[] = {
        {.option = {.name = "--scale",
                    .kind = Kind::number,
                    .value_name = "N",
                    .low = 1,
                    .high = 16,
                    .help = "window: the starting size (1-16, default 3)."},
         .settings_key = "scale",
         .settings_line = 2,
         .settings_high = 8,
         .get = [](const WindowOptions& o) { return std::uint32_t(o.scale); },
         .set = [](WindowOptions& o, std::uint32_t v, std::string_view) { o.scale = int(v); }},
        {.option = {.name = "--fullscreen", .help = "window: start in fullscreen (Alt+Enter switches)."},
         .settings_key = "fullscreen",
         .settings_line = 4,
         .get = [](const WindowOptions& o) { return std::uint32_t(o.fullscreen); },
         .set = [](WindowOptions& o, std::uint32_t v, std::string_view) { o.fullscreen = v != 0; }},
        {.option = {.name = "--aspect",
                    .kind = Kind::choice,
                    .value_name = "A",
                    .words = {"4:3", "square"},
                    .help = "window: 4:3, the original display's shape (default), or square (rows doubled)."},
         .settings_key = "aspect",
         .settings_line = 1,
         .url_parameter = "aspect",
         .get = [](const WindowOptions& o) { return std::uint32_t(o.aspect == WindowAspect::square); },
         .set = [](WindowOptions& o, std::uint32_t v, std::string_view) { o.aspect = aspects[v]; }},
        {.option = {.name = "--integer-scaling", .help = "window: whole-number scale factors only."},
         .settings_key = "integer-scaling",
         .settings_line = 3,
         .get = [](const WindowOptions& o) { return std::uint32_t(o.integer_scaling); },
         .set = [](WindowOptions& o, std::uint32_t v, std::string_view) { o.integer_scaling = v != 0; }},
        {.option = {.name = "--volume",
                    .kind = Kind::number,
                    .value_name = "N",
                    .low = 0,
                    .high = 100,
                    .help = "window: the speaker's volume in percent (0-100, default 100)."},
         .settings_key = "volume",
         .settings_line = 5,
         .get = [](const WindowOptions& o) { return std::uint32_t(o.volume_percent); },
         .set = [](WindowOptions& o, std::uint32_t v, std::string_view) { o.volume_percent = int(v); }},
        {.option = {.name = "--mute", .help = "window: start with the sound off."},
         .settings_key = "mute",
         .settings_line = 6,
         .get = [](const WindowOptions& o) { return std::uint32_t(o.mute); },
         .set = [](WindowOptions& o, std::uint32_t v, std::string_view) { o.mute = v != 0; }},
        {.option = {.name = "--record",
                    .kind = Kind::text,
                    .value_name = "FILE",
                    .help = "write the session as a key script that --headless --keys FILE replays."},
         .get = [](const WindowOptions&) { return std::uint32_t(0); },
         .set = [](WindowOptions& o, std::uint32_t, std::string_view text) { o.record_path = text; }},
        {.option = {.name = "--reload",
                    .help = "window: when the data directory's files change (morvantis-tool build --watch "
                            "writing\n"
                            "them), read the chapter's files again and show the page; F5 does so by hand."},
         .get = [](const WindowOptions& o) { return std::uint32_t(o.reload); },
         .set = [](WindowOptions& o, std::uint32_t v, std::string_view) { o.reload = v != 0; }},
        {.option = {.name = "--no-mouse", .help = "window: the mouse does not walk the pointer."},
         .get = [](const WindowOptions& o) { return std::uint32_t(!o.mouse); },
         .set = [](WindowOptions& o, std::uint32_t v, std::string_view) { o.mouse = v == 0; }},
        {.option = {.name = "--hints", .help = "window: outline the hotspot under the pointer (H switches)."},
         .settings_key = "hints",
         .settings_line = 7,
         .get = [](const WindowOptions& o) { return std::uint32_t(o.hints); },
         .set = [](WindowOptions& o, std::uint32_t v, std::string_view) { o.hints = v != 0; }},
        {.option = {.name = "--speak",
                    .help = "window: read each message and prompt aloud as it is printed (espeak-ng);\n"
                            "headless: does nothing."},
         .settings_key = "speak",
         .settings_line = 8,
         .get = [](const WindowOptions& o) { return std::uint32_t(o.speak); },
         .set = [](WindowOptions& o, std::uint32_t v, std::string_view) { o.speak = v != 0; }},
        {.option = {.name = "--pause-on-focus-loss",
                    .help =
                        "window: the timer tick and the tune stop while the window is in the background."},
         .get = [](const WindowOptions& o) { return std::uint32_t(o.pause_on_focus_loss); },
         .set = [](WindowOptions& o, std::uint32_t v, std::string_view) { o.pause_on_focus_loss = v != 0; }},
    };
    return table;
}

std::vector<std::string> url_arguments(std::string_view parameters) {
    // These are views into the caller's text, kept in the order given, repeated names included.
    std::vector<std::pair<std::string_view, std::string_view>> given;
    while (!parameters.empty()) {
        const std::size_t end = parameters.find('\n');
        const std::string_view line = parameters.substr(0, end);
        // No newline means this was the last line, and the empty view ends the loop. Adding 1 to
        // npos would wrap to 0 and read the same text again without end.
        parameters = end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
        const std::size_t equals = line.find('=');
        // Without an equals sign the whole line is the name and the value is empty. Only the first
        // sign splits, so "aspect=a=b" has the value "a=b".
        given.emplace_back(line.substr(0, equals),
                           equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1));
    }
    std::vector<std::string> words;
    for (const PlayerOption& row : player_options()) {
        // Must come before the search: an empty line in the parameters has an empty name, which
        // would otherwise match every row that has no URL parameter.
        if (row.url_parameter.empty()) continue;
        // Takes the first of a repeated name. If its value is then refused, the choice is left
        // out; a later value is not tried.
        const auto found = std::find_if(given.begin(), given.end(),
                                        [&](const auto& p) { return p.first == row.url_parameter; });
        if (found == given.end()) continue;
        std::vector<std::string_view> option = {row.option.name};
        // A flag is one word, and a value given with it is ignored; other kinds are two, so
        // "aspect=square" becomes "--aspect", "square".
        if (row.option.kind != Kind::flag) option.push_back(found->second);
        // Read as the command line reads it, so that only a value it takes is passed on.
        if (!std::holds_alternative<options::Parsed>(options::parse(option, std::span(&row.option, 1))))
            continue;
        // Copied into strings here, so the result does not depend on the caller's text.
        words.insert(words.end(), option.begin(), option.end());
    }
    return words;
}

}  // namespace morvantis::host
