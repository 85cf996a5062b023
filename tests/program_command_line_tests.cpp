// The program before the game starts: command-line errors, and a run without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/headless_story.h"

namespace morvantis::testing {
namespace {

TEST(Program, CommandLineErrorsComeBeforeTheGame) {
    TempDir dir;
    std::ofstream(dir.file("bad.keys")) << "Space\n  Right Rigth\n";
    const RunResult bad_keys = run_program({"--headless", "--data", dir.path().string(), "--keys",
                                            dir.file("bad.keys"), "--state-json", dir.file("state.json")});
    EXPECT_EQ(bad_keys.exit_status, 2);
    EXPECT_NE(bad_keys.err.find("bad.keys:2:9:"), std::string::npos) << bad_keys.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("state.json")));
    // A directory opens as a file and then fails to read.
    const RunResult unreadable_keys =
        run_program({"--headless", "--data", dir.path().string(), "--keys", dir.path().string()});
    EXPECT_EQ(unreadable_keys.exit_status, 2);
    EXPECT_NE(unreadable_keys.err.find("cannot read the key script"), std::string::npos)
        << unreadable_keys.err;

    const RunResult unknown = run_program({"--sound"});
    EXPECT_EQ(unknown.exit_status, 2);
    EXPECT_NE(unknown.err.find("--sound"), std::string::npos);
    EXPECT_NE(unknown.err.find("--help"), std::string::npos);

    const RunResult help = run_program({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.out.find("--speaker-log FILE"), std::string::npos);
    const RunResult version = run_program({"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.out.rfind("morvantis ", 0), 0u);

    const RunResult no_directory = run_program({"--headless", "--data", dir.file("missing")});
    EXPECT_EQ(no_directory.exit_status, 2);
}

TEST(Program, WithoutADisplayItSuggestsHeadless) {
    TempDir dir;
    // The timeout turns a window that opens after all into a failure instead of a run that never ends.
    const RunResult r = run_program({"--data", dir.path().string()}, "",
                                    "timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace morvantis::testing
