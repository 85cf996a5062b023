// The build is the one check: what the checks of the data directory, story check, the text fit and the
// explorer find of a comic is a problem of the build, told at the source line that causes it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "common/build_problems.h"
#include "kit/comic_build.h"
#include "kit/name_record.h"
#include "kit/starter_comic.h"
#include "programs/morvantis/start_names.h"
#include "support/test_rig.h"
#include "support/tool_run.h"

namespace morvantis::kit {
namespace {

namespace fs = std::filesystem;
using testing::read_text_file;
using testing::TempDir;

// The starter comic and its data, written and built once; each test takes a copy of both.
struct BuiltStarter {
    BuiltStarter() {
        EXPECT_TRUE(write_starter_comic(src.path().string()).ok());
        std::ostringstream out;
        EXPECT_TRUE(build_comic(src.path().string(), data.path().string(), out).ok());
    }
    TempDir src, data;
};

const BuiltStarter& built_starter() {
    static const BuiltStarter built;
    return built;
}

struct Starter {
    Starter() {
        fs::copy(built_starter().src.path(), src.path(), fs::copy_options::recursive);
        fs::copy(built_starter().data.path(), data.path(), fs::copy_options::recursive);
    }
    std::string file(const std::string& name) const { return src.file(name); }
    // Replaces the first `from` in the source file with `to`; the file must hold it.
    void replace(const std::string& name, const std::string& from, const std::string& to) const {
        std::string text = read_text_file(file(name));
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(file(name), std::ios::trunc) << text;
    }
    TempDir src, data;  // a build of the comic as written
};

std::string all_lines(const BuildSummary& s) {
    std::string text;
    for (const std::string& line : s.lines()) text += line + "\n";
    return text;
}

// Each mistake the build used to pass with "no problems", and the first place and words it is told at.
TEST(BuildChecks, EachMistakeIsAProblemAtTheSourceThatCausesIt) {
    const std::string hotspot = "hotspot 8 nest at 232,43 to 278,108";
    const struct {
        const char* mistake;
        std::function<void(const Starter&)> make;
        std::string at;  // the source, from the tree's top, and its place
        std::string text;
    } cases[] = {
        {"a hotspot reaching outside the screen",
         [&](const Starter& s) {
             s.replace("chapter1/story.txt", hotspot, "hotspot 8 nest at 232,43 to 338,108");
         },
         "chapter1/story.txt:19", "hotspot 8: reaches outside the 320 x 200 screen"},
        {"an inverted hotspot",
         [&](const Starter& s) {
             s.replace("chapter1/story.txt", hotspot, "hotspot 8 nest at 278,108 to 232,43");
         },
         "chapter1/story.txt:19", "hotspot 8: is inverted"},
        {"a hotspot no pointer cell picks",
         [&](const Starter& s) {
             s.replace("chapter1/story.txt", hotspot, "hotspot 8 nest at 232,43 to 233,44");
         },
         "chapter1/story.txt:19", "hotspot 8: no pointer cell picks it"},
        {"a scene no thread reaches",
         [](const Starter& s) {
             std::ofstream(s.file("chapter1/story.txt"), std::ios::app)
                 << "scene 3 lost\n  show message nest\n  choice pass gull:nest\n";
         },
         "chapter1/story.txt:34", "scene 3: no thread can reach this scene"},
        {"a dead end: a page whose choices never lead on to the end",
         [](const Starter& s) {
             s.replace("chapter1/story.txt", "go_down pass keeper:quay", "go_down pass keeper:3");
         },
         "chapter1/story.txt:30",
         "chapter 1 scene 2: the chapter can no longer end once choice 2 (go_down) of scene 1 (lamp_room)"},
        {"a page move by number to an empty scene (page 9 meant as scene 9)",
         [](const Starter& s) {
             s.replace("chapter1/story.txt", "go_down pass keeper:quay", "go_down pass keeper:9");
         },
         "chapter1/story.txt:28:38",
         "actor 1 (keeper) page 9 is scene 8 (first-scene 0 + page - 1), which is empty"},
        {"an empty story.txt: a chapter that can never end",
         [](const Starter& s) { std::ofstream(s.file("chapter2/story.txt"), std::ios::trunc); },
         "chapter2/story.txt", "hotspots: no actor hotspot (7-12) starts a thread"},
        {"a choice's text over its page's text, at the message source's character",
         [](const Starter& s) {
             s.replace("chapter1/messages.txt", "{at 21,10}{colour 14}> Light",
                       "{at 19,10}{colour 14}> Light");
         },
         "chapter1/messages.txt:19:22",
         "message 40, scene 1 choice 1, after message 6: writes over its scene's text at row 19, column 10"},
        {"a chapter's folder removed", [](const Starter& s) { fs::remove_all(s.file("chapter4")); },
         "chapter4", "missing: the game plays chapter 4 and opens its files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mistake);
        Starter comic;
        const TempDir& data = comic.data;
        c.make(comic);
        std::ostringstream out;
        const BuildSummary s = build_comic(comic.src.path().string(), data.path().string(), out);
        ASSERT_FALSE(s.ok());
        const std::string expected = comic.file(c.at) + ": " + c.text;
        EXPECT_EQ(s.lines()[0].substr(0, expected.size()), expected) << all_lines(s);
        // No finding names a data file's records: each is at a source.
        for (const std::string& line : s.lines()) EXPECT_EQ(line.find(".dat"), std::string::npos) << line;
    }
}

// A page shown while a required flag is missing is its otherwise clause: a soft lock there is told at
// that line with that page's message, as the explorer finds it.
TEST(BuildChecks, ASoftLockOnAPagesSecondVersionIsToldAtItsOtherwiseClause) {
    Starter comic;
    comic.replace("chapter1/story.txt", "go_down pass keeper:quay", "go_down pass keeper:cellar");
    const std::string cellar =
        "flag bell\n"
        "scene 3 cellar\n"
        "  requires bell\n"
        "  show message quay\n"
        "  otherwise message nest\n"
        "  choice pass keeper:quay\n";
    std::ofstream(comic.file("chapter1/story.txt"), std::ios::app) << cellar;
    std::ostringstream out;
    const BuildSummary s = build_comic(comic.src.path().string(), comic.data.path().string(), out);
    const std::string text = read_text_file(comic.file("chapter1/story.txt"));
    const int otherwise_line =
        int(std::count(text.begin(), text.begin() + long(text.find("  otherwise message nest")), '\n')) + 1;
    const std::string expected = comic.file("chapter1/story.txt") + ":" + std::to_string(otherwise_line) +
                                 ": chapter 1 scene 3: the chapter can no longer end once choice 2 (go_down) "
                                 "of scene 1 (lamp_room) leads to this page, message 7 (nest), after ";
    const std::vector<std::string> lines = s.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.starts_with(expected); }))
        << expected << "\n"
        << all_lines(s);
}

// A finding of one choice is told at that choice's line, not its scene's: the build's own check of a
// flag no clause sets, and the explorer's findings.
TEST(BuildChecks, AFindingOfAChoiceIsToldAtItsLine) {
    const struct {
        const char* what;
        std::string from, to;
        std::string choice;  // the start of the choice's line, once changed
        std::vector<std::string> texts;
    } cases[] = {
        {"a flag only a choice requires",
         "choice message go_down pass",
         "choice message go_down requires bell pass",
         "  choice message go_down",
         {"scene 1 choice 2: flag 2 (bell) is required, but no scene or choice sets it",
          "chapter 1 scene 1: flag 2 (bell) is required but never set"}},
        // The quay's choice ends the chapter as the keeper's page turns to the lamp room: its choices
        // are never offered.
        {"choices never offered",
         "  choice pass keeper:lamp_room",
         "  choice message go_down pass keeper:lamp_room gull:end",
         "  choice message light_it",
         {"chapter 1 scene 1: choice 1, message 40 (light_it), is never offered"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Starter comic;
        comic.replace("chapter1/story.txt", "flag gull_fed",
                      "flag gull_fed\nflag bell");  // for a choice to require
        comic.replace("chapter1/story.txt", c.from, c.to);
        std::ostringstream out;
        const BuildSummary s = build_comic(comic.src.path().string(), comic.data.path().string(), out);
        const std::string text = read_text_file(comic.file("chapter1/story.txt"));
        const std::size_t at = text.find("\n" + c.choice);
        ASSERT_NE(at, std::string::npos) << text;
        const int line = int(std::count(text.begin(), text.begin() + long(at) + 1, '\n')) + 1;
        const std::vector<std::string> lines = s.lines();
        for (const std::string& t : c.texts) {
            const std::string expected =
                comic.file("chapter1/story.txt") + ":" + std::to_string(line) + ": " + t;
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.starts_with(expected); }))
                << expected << "\n"
                << all_lines(s);
        }
    }
}

// A data file made from a source with a problem is put back as it was, and the problem is left in the
// data directory for the window until a build has none; unchanged, the build tells the same again.
TEST(BuildChecks, ASourceWithAProblemKeepsTheLastGoodFileAndLeavesItsProblemForTheWindow) {
    Starter comic;
    const TempDir& data = comic.data;
    std::ostringstream out;
    const std::string src = comic.src.path().string();
    EXPECT_FALSE(fs::exists(data.file(build_problems_name)));
    const std::vector<std::uint8_t> good = data.read("texte1.bin");

    comic.replace("chapter1/messages.txt", "{at 21,10}{colour 14}> Light", "{at 19,10}{colour 14}> Light");
    const BuildSummary broken = build_comic(src, data.path().string(), out);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(data.read("texte1.bin"), good);
    EXPECT_EQ(broken.held, 1u);
    EXPECT_EQ(first_build_problem(data.path().string()), broken.lines()[0]);
    // The command, as the author runs it: the same problem, and a status that says so.
    const auto run = testing::run_tool_here({"build", src, data.path().string()});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(broken.lines()[0]), std::string::npos) << run.err;
    EXPECT_EQ(data.read("texte1.bin"), good);

    comic.replace("chapter1/messages.txt", "{at 19,10}{colour 14}> Light",
                  "{at 21,10}{colour 14}> Light Light");
    const BuildSummary mended = build_comic(src, data.path().string(), out);
    EXPECT_TRUE(mended.ok()) << all_lines(mended);
    EXPECT_NE(data.read("texte1.bin"), good);
    EXPECT_FALSE(fs::exists(data.file(build_problems_name)));
    EXPECT_EQ(first_build_problem(data.path().string()), "");
}

// Each data file of DATA as it stands: its bytes, and the file itself (a file put in its place, even
// with the same bytes, is another inode and another time).
struct DataFile {
    std::string bytes;
    std::uintmax_t inode = 0;
    std::int64_t modified = 0;
    bool operator==(const DataFile&) const = default;
};

std::map<std::string, DataFile> data_files(const std::string& data) {
    std::map<std::string, DataFile> files;
    for (const fs::directory_entry& e : fs::directory_iterator(data)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(".")) continue;  // the build's record, names and problems
        struct stat st {};
        EXPECT_EQ(::stat(e.path().c_str(), &st), 0) << name;
        files[name] = {read_text_file(e.path().string()), std::uintmax_t(st.st_ino),
                       std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return files;
}

// A problem in one of a chapter's files keeps the chapter's files that changed as they were, decided
// before any of them is put in place: DATA never holds a file with a problem, nor a story beside
// pictures or messages it does not match. Each kept file is told once with why, every file is counted,
// and the build after the mend writes them, though the sources of those kept beside did not change.
TEST(BuildChecks, AProblemKeepsItsChaptersFilesUntouchedUntilTheMend) {
    const std::string hotspot = "hotspot 8 nest at 232,43 to 278,108";
    const std::string light = "{at 21,10}{colour 14}> Light";
    const struct {
        const char* problem;
        std::function<void(const Starter&)> make, mend;
        std::vector<std::string> kept;  // "NAME: why", in build order; the source's place from its top
        std::string first;              // the build's first problem, at its source
    } cases[] = {
        {"a check problem in a story, beside messages that changed",
         [&](const Starter& s) {
             s.replace("chapter1/story.txt", hotspot, "hotspot 8 nest at 232,43 to 338,108");
             s.replace("chapter1/messages.txt", light, light + " up");
         },
         [&](const Starter& s) { s.replace("chapter1/story.txt", "to 338,108", "to 278,108"); },
         {"texte1.bin: held back with chapter1's story", "str1.dat: a problem at @chapter1/story.txt:19"},
         "@chapter1/story.txt:19: hotspot 8: reaches outside the 320 x 200 screen"},
        {"a check problem in messages, beside a story that changed",
         [&](const Starter& s) {
             s.replace("chapter1/messages.txt", light, "{at 19,10}{colour 14}> Light");
             s.replace("chapter1/story.txt", hotspot, "hotspot 8 nest at 232,43 to 276,108");
         },
         [&](const Starter& s) { s.replace("chapter1/messages.txt", "{at 19,10}", "{at 21,10}"); },
         {"texte1.bin: a problem at @chapter1/messages.txt:19:22",
          "str1.dat: held back with chapter1's story"},
         "@chapter1/messages.txt:19:22: message 40, scene 1 choice 1, after message 6: writes over"},
        {"a picture removed while the story shows it",
         [](const Starter& s) { fs::remove(s.file("chapter1/pictures/05-nest.png")); },
         [](const Starter& s) { s.replace("chapter1/story.txt", "picture nest at", "picture lamp at"); },
         {"image1.bin: held back with chapter1's story", "str1.dat: a problem at @chapter1/story.txt:31:29"},
         "@chapter1/story.txt:31:29: no picture is named \"nest\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        Starter comic;
        const std::string src = comic.src.path().string(), data = comic.data.path().string();
        const auto at_source = [&](std::string text) {
            for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, src + "/");
            return text;
        };
        std::ostringstream out;
        // The copy's first build takes its sources' places into the record: nothing is written again.
        ASSERT_TRUE(build_comic(src, data, out).ok());
        const std::map<std::string, DataFile> good = data_files(data);
        c.make(comic);
        for (int build = 0; build < 2; ++build) {  // the second with nothing changed: kept again
            const auto run = testing::run_tool_here({"build", src, data});
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(data_files(data) == good) << "DATA changed";
            std::string kept;
            for (const std::string& k : c.kept) {
                const std::string name = k.substr(0, k.find(':'));
                kept +=
                    "kept " + data + "/" + name + " as it was:" + at_source(k.substr(k.find(':') + 1)) + "\n";
                EXPECT_EQ(run.out.find("wrote " + data + "/" + name), std::string::npos) << run.out;
            }
            EXPECT_EQ(run.out.substr(0, kept.size()), kept) << run.out;
            EXPECT_TRUE(
                run.out.ends_with(data + ": 0 files rebuilt, 46 unchanged, 2 kept as they were; 1 problem\n"))
                << run.out;
            EXPECT_TRUE(run.err.starts_with(at_source(c.first))) << run.err;
            // No finding of the files' records: the kept ones match, and the new ones were never there.
            EXPECT_EQ(run.err.find(data), std::string::npos) << run.err;
            EXPECT_TRUE(first_build_problem(data).starts_with(at_source(c.first)));
        }
        c.mend(comic);
        const BuildSummary mended = build_comic(src, data, out);
        EXPECT_TRUE(mended.ok()) << all_lines(mended);
        EXPECT_EQ(mended.held, 0u);
        // What a build of the mended sources from nothing makes.
        TempDir fresh;
        ASSERT_TRUE(build_comic(src, fresh.path().string(), out).ok());
        const std::map<std::string, DataFile> now = data_files(data),
                                              made = data_files(fresh.path().string());
        ASSERT_EQ(now.size(), made.size());
        for (const auto& [name, file] : made) EXPECT_TRUE(now.at(name).bytes == file.bytes) << name;
        // One kept beside the problem carries the change its own source made before it.
        for (const std::string& k : c.kept) {
            const std::string name = k.substr(0, k.find(':'));
            if (k.find("held back with") != std::string::npos) {
                EXPECT_FALSE(now.at(name).bytes == good.at(name).bytes) << name;
            }
        }
    }
}

// While a story has a problem, its chapter's names stay with the story file kept as it was, so that the
// game started at a page by name (--start 1:keeper:lamp_room) plays the last good build.
TEST(BuildChecks, AStoryWithAProblemKeepsItsNamesForTheGame) {
    Starter comic;
    const std::string src = comic.src.path().string(), data = comic.data.path().string();
    comic.replace("chapter1/story.txt", "pass keeper:lamp_room", "pass keeper:lamp_rom");
    std::ostringstream out;
    ASSERT_FALSE(build_comic(src, data, out).ok());
    const std::optional<StoryNames> kept = read_name_record(data, 1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->actors.at(1), "keeper");
    EXPECT_EQ(kept->scenes.at(1), "lamp_room");
    // What the game reads for --start and --flags.
    const std::optional<StartNames> game = read_start_names(data);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->actors.count({1, "keeper"}), 1u);
    EXPECT_EQ(game->scenes.count({1, "lamp_room"}), 1u);
    EXPECT_EQ(game->flags.count({1, "gull_fed"}), 1u);

    // Mended with the scene renamed, the record follows the source again.
    comic.replace("chapter1/story.txt", "pass keeper:lamp_rom", "pass keeper:lamp_room");
    comic.replace("chapter1/story.txt", "scene 1 lamp_room", "scene 1 lamp");
    comic.replace("chapter1/story.txt", "pass keeper:lamp_room", "pass keeper:lamp");
    ASSERT_TRUE(build_comic(src, data, out).ok()) << out.str();
    EXPECT_EQ(read_name_record(data, 1)->scenes.at(1), "lamp");
}

// A story kept beside its chapter's messages that have a problem keeps its names too, though it reads:
// the game's --start names the pages of the story file it plays. (A story whose names alone change makes
// the same file, which is not kept.)
TEST(BuildChecks, AStoryKeptBesideItsMessagesKeepsItsNames) {
    Starter comic;
    const std::string src = comic.src.path().string(), data = comic.data.path().string();
    comic.replace("chapter1/messages.txt", "{at 21,10}{colour 14}> Light", "{at 19,10}{colour 14}> Light");
    comic.replace("chapter1/story.txt", "scene 1 lamp_room", "scene 1 lamp");
    comic.replace("chapter1/story.txt", "pass keeper:lamp_room", "pass keeper:lamp");
    comic.replace("chapter1/story.txt", "nest at 232,43 to 278,108", "nest at 232,43 to 276,108");
    std::ostringstream out;
    const BuildSummary s = build_comic(src, data, out);
    EXPECT_EQ(s.held, 2u) << out.str();
    EXPECT_NE(out.str().find("str1.dat as it was: held back with chapter1's story"), std::string::npos)
        << out.str();
    EXPECT_EQ(read_name_record(data, 1)->scenes.at(1), "lamp_room");
}

// Every file is counted: a step that fails with no last good file to keep is "not made".
TEST(BuildChecks, AFileNeverMadeIsCountedAsNotMade) {
    Starter comic;
    comic.replace("chapter1/story.txt", "pass keeper:lamp_room", "pass keeper:lamp_rom");
    TempDir data;
    const auto run = testing::run_tool_here({"build", comic.src.path().string(), data.path().string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        run.out.ends_with(data.path().string() + ": 47 files rebuilt, 0 unchanged, 1 not made; 1 problem\n"))
        << run.out;
    EXPECT_FALSE(fs::exists(data.file("str1.dat")));
}

}  // namespace
}  // namespace morvantis::kit
