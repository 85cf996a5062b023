// What a headless run shows when the machine fails it: a missing data file, too little memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_story.h"

namespace morvantis::testing {
namespace {

TEST_F(HeadlessRun, MissingDataFileShowsTheDiskErrorPrompt) {
    // image0.bin is missing: the opening of chapter 0 stops at the prompt, named on standard error.
    std::filesystem::remove(data.path() / "image0.bin");
    for (const char* keys : {"Space", "Space x", "Space x y", "Space F1"}) {
        SCOPED_TRACE(keys);
        const RunResult r = run(std::string(keys));
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(end(r), "keys-exhausted");
        EXPECT_EQ(files(r), (Names{"Palette.dat", "garde0.bin", "prese0.bin", "texte5.bin", "texte0.bin"}));
        EXPECT_NE(r.err.find("\"image0.bin\""), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(data.path().string()), std::string::npos) << r.err;
        // " - DISK ERROR - " at row 19 from column 12, " - PRESS ANY KEY - " at row 21 from column 10:
        // their "D" and "P".
        EXPECT_TRUE(r.cell_has_ink(19, 15));
        EXPECT_TRUE(r.cell_has_ink(21, 13));
        EXPECT_FALSE(r.cell_has_ink(19, 11));
    }

    // Palette.dat comes before the graphics mode: its prompt goes into planes that held nothing.
    std::filesystem::remove(data.path() / "Palette.dat");
    const RunResult r = run(std::string(""));
    EXPECT_EQ(files(r), Names{});
    EXPECT_NE(r.err.find("\"Palette.dat\""), std::string::npos) << r.err;
    EXPECT_TRUE(r.cell_has_ink(19, 15));
    EXPECT_EQ(r.area_colour(0, 0, 640, 144), 0);
}

TEST_F(HeadlessRun, FatalAllocationErrorWithTooLittleMemory) {
    // What is obtained, in order: 65,536 + 32,768 bytes of screen buffers, 26,000 and 8,192 of heap
    // buffers at start, and the 4,608-byte score buffer after the title.
    struct Case {
        const char* memory_kb;
        const char* keys;
        bool fatal;
        Names opened;
    };
    const Case cases[] = {
        {"0", "", true, {}},
        {"63", "", true, {}},                                   // no SceneBuffer
        {"95", "", true, {}},                                   // no DecodeBuffer
        {"96", "", true, {}},                                   // both screen buffers exactly, no PictureBank
        {"129", "", true, {}},                                  // no MessageBank
        {"130", "Space", true, {"Palette.dat", "garde0.bin"}},  // no score buffer
        {"134", "Space", false, chapter0_opening},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memory_kb);
        const RunResult r = run(std::string(c.keys), {"--memory-kb", c.memory_kb});
        EXPECT_EQ(r.exit_status, c.fatal ? 1 : 0) << r.err;
        EXPECT_EQ(end(r), c.fatal ? "fatal" : "keys-exhausted");
        EXPECT_EQ(r.out,
                  c.fatal ? std::string("<0008>\r\nerreur d'allocation memoire\r\n\a") : std::string());
        EXPECT_EQ(files(r), c.opened);
    }
}

}  // namespace
}  // namespace morvantis::testing
