// The command that builds a whole comic, once or on every save.
#include <chrono>
#include <ctime>
#include <optional>
#include <sstream>

#include "common/directory_watch.h"
#include "kit/comic_build.h"
#include "kit/starter_comic.h"
#include "kit/tool_actions_support.h"

namespace morvantis::kit {

namespace {

// Appends a bare "s", so it suits only nouns that form their plural that way: 0 gives "0
// problems", 1 gives "1 problem", 2 gives "2 problems".
std::string plural(std::size_t n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// What the files a build put back were: their source has a problem.
std::string was(std::size_t n) {
    return n == 1 ? "it was" : "they were";
}

// Counts the same lines() that print_problems writes, so the number in the summary agrees with the
// problems listed.
std::string outcome(const BuildSummary& s) {
    const std::size_t problems = s.lines().size();
    return problems == 0 ? "no problems" : plural(problems, "problem");
}

void print_problems(const Invocation& in, const BuildSummary& s) {
    for (const std::string& line : s.lines()) *in.err << line << "\n";
}

// Each part brings its own leading comma and drops out when its count is zero, so the result can
// follow the counts directly. With 1 held, 0 not made and 2 removed it gives ", 1 kept as it was,
// 2 removed".
std::string removed(const BuildSummary& s) {
    return (s.held == 0 ? "" : ", " + std::to_string(s.held) + " kept as " + was(s.held)) +
           (s.not_made == 0 ? "" : ", " + std::to_string(s.not_made) + " not made") +
           (s.removed.empty() ? "" : ", " + std::to_string(s.removed.size()) + " removed");
}

std::string clock_time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// Joins with single spaces; an empty list gives an empty text, so callers test for that first.
std::string names(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& f : files) text += (text.empty() ? "" : " ") + f;
    return text;
}

}  // namespace

// Reads arguments[0] without a test because the command's row in tool_commands() demands exactly
// one argument.
int new_comic(const Invocation& in) {
    const auto written = write_starter_comic(in.arguments[0]);
    if (!written.ok()) {
        *in.err << written.problem().describe() << "\n";
        return exit_problems;
    }
    *in.out << "wrote " << in.arguments[0] << ": a starter comic, " << written.value()
            << " files; build it with morvantis-tool build " << in.arguments[0] << " DATA\n";
    return exit_done;
}

// Without --watch, the one build decides the exit status. With it, builds with problems are only
// reported and the loop goes on.
int build_command(const Invocation& in) {
    const std::string& source = in.arguments[0];
    const std::string& data = in.arguments[1];
    // Watching from before the first build: a save made while it runs is not missed.
    std::optional<DirectoryWatch> watch;
    if (in.has("watch")) watch.emplace(source, /*recursive=*/true);
    BuildSummary summary = build_comic(source, data, *in.out);
    print_problems(in, summary);
    *in.out << data << ": " << plural(summary.rebuilt.size(), "file") << " rebuilt, " << summary.unchanged
            << " unchanged" << removed(summary) << "; " << outcome(summary) << "\n";
    if (!watch) return summary.ok() ? exit_done : exit_problems;

    std::string error;
    // Asked only after the first build, so that build's result is printed even when the folder
    // cannot be watched.
    if (!watch->ready(error)) {
        *in.err << "morvantis-tool: " << error << "\n";
        return exit_problems;
    }
    *in.out << "watching " << source << " (Ctrl+C stops)" << std::endl;
    while (watch->wait_for_change(error)) {
        const auto start = std::chrono::steady_clock::now();
        // Takes the step reports of a rebuild so that they do not reach the output; the warnings
        // come from the summary instead.
        std::ostringstream reports;
        summary = build_comic(source, data, reports);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        *in.out << clock_time() << " "
                << (summary.rebuilt.empty() ? std::string("nothing to rebuild")
                                            : "rebuilt " + names(summary.rebuilt))
                << (summary.removed.empty() ? "" : ", removed " + names(summary.removed))
                << (summary.held == 0 ? ""
                                      : ", " + plural(summary.held, "file") + " kept as " + was(summary.held))
                << (summary.not_made == 0 ? "" : ", " + plural(summary.not_made, "file") + " not made")
                << " in " << ms << " ms; " << outcome(summary) << std::endl;
        // The steps' reports are left out, but not what they warn of.
        for (const std::string& warning : summary.warnings) *in.out << warning << "\n";
        print_problems(in, summary);
        in.err->flush();
    }
    *in.err << "morvantis-tool: " << error << "\n";
    // Reached only when waiting for a change fails, so the status is exit_problems even if the
    // last build had none.
    return exit_problems;
}

}  // namespace morvantis::kit
