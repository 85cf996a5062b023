#include "studio/studio_command.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "common/quote_input.h"
#include "kit/web_publish.h"
#include "studio/studio_server.h"

extern char** environ;

namespace morvantis::studio {

namespace {

namespace fs = std::filesystem;

// The studio's own folder for what it makes (the data files, the page) when DATA is not given: beside
// the sources, hidden, so the sources' folder listing and the source tree never show it.
fs::path own_folder(const fs::path& source) {
    const fs::path absolute = fs::absolute(source).lexically_normal();
    const fs::path parent =
        absolute.has_filename() ? absolute.parent_path() : absolute.parent_path().parent_path();
    const std::string name =
        (absolute.has_filename() ? absolute : absolute.parent_path()).filename().string();
    return parent / ("." + name + ".studio");
}

// Whether `path` is `folder` or lies inside it, the two made absolute and their links followed as far as
// they exist.
bool lies_within(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
    const fs::path f = fs::weakly_canonical(fs::absolute(folder), ec);
    const auto [end, _] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return end == f.end() || (std::next(end) == f.end() && end->empty());
}

// Opens the address in the desktop's browser, when there is a desktop: the address goes to xdg-open as
// one argument, through no shell.
void open_in_browser(const std::string& address) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return;
    pid_t child = 0;
    const char* argv[] = {"xdg-open", address.c_str(), nullptr};
    if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
}

int studio_command(const kit::Invocation& in) {
    StudioOptions options;
    options.source = in.arguments[0];
    const fs::path own = own_folder(options.source);
    options.data = in.arguments.size() > 1 ? in.arguments[1] : (own / "data").string();
    options.play = (own / "page").string();
    options.engine_directory = in.has("engine") ? in.options.at("engine") : kit::default_engine_directory();
    if (in.has("port")) options.port = std::stoi(in.options.at("port"));
    if (in.has("publish-to")) {
        options.publish_to = in.options.at("publish-to");
        for (const std::string& folder : {options.source, options.data})
            if (lies_within(options.publish_to, folder) || lies_within(folder, options.publish_to)) {
                // The page's folder is written over as a whole: it may neither hold nor be held by them.
                *in.err << "morvantis-tool: --publish-to " << quote_input(options.publish_to) << ": overlaps "
                        << quote_input(folder) << "; give a folder outside the sources and the data\n";
                return kit::exit_usage;
            }
    }
    std::error_code ec;
    fs::create_directories(options.data, ec);
    if (ec) {
        *in.err << "morvantis-tool: " << quote_input(options.data) << ": " << ec.message() << "\n";
        return kit::exit_problems;
    }
    StudioServer server(options);
    std::string error;
    if (!server.start(error)) {
        *in.err << "morvantis-tool: " << quote_input(error) << "\n";
        return kit::exit_problems;
    }
    *in.out << "studio of " << quote_input(options.source) << ": " << server.address() << "\n"
            << "(only this machine can open it; Ctrl+C stops)" << std::endl;
    if (!in.has("no-open")) open_in_browser(server.address());
    server.run();
    return kit::exit_done;
}

const kit::Command commands[] = {
    {"studio",
     "",
     "SOURCE [DATA]",
     1,
     2,
     {"--port", "--no-open", "--engine", "--publish-to"},
     "the comic's sources built, watched and served to a browser to write them in",
     "Builds SOURCE into DATA (default: a folder of the studio's own beside SOURCE), watches it, and\n"
     "serves the studio on 127.0.0.1: the sources, any page of a chapter as the engine draws it with its\n"
     "hotspots and pictures to drag into place (the story source's numbers rewritten, undo and redo),\n"
     "the comic playing on the engine's own page rebuilt on every save, message sources fitted by the\n"
     "engine's printer as they are typed, and the build's problems. It prints the address to open, with\n"
     "the token that lets only the author in, and opens it in the desktop's browser unless --no-open.\n"
     "Playing needs the web build (make web). With --publish-to DIR, the studio's Publish writes the\n"
     "page that `publish DATA DIR` writes; DIR may neither lie inside SOURCE or DATA nor hold them.\n",
     studio_command},
};

}  // namespace

std::span<const kit::Command> studio_commands() {
    return commands;
}

}  // namespace morvantis::studio
