// The build and its watch against sources that change under them: files rewritten in place while a
// build reads them, chapters taken away, a tree moved, replaced or removed while it is watched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "common/directory_watch.h"
#include "kit/comic_build.h"
#include "kit/name_record.h"
#include "kit/source_checks.h"
#include "support/source_copy.h"
#include "support/test_rig.h"

namespace morvantis::kit {
namespace {

namespace fs = std::filesystem;
using testing::SourceCopy;
using testing::TempDir;

using Tree = std::map<std::string, std::string>;

// Every file of a directory and its bytes.
Tree contents(const fs::path& directory) {
    Tree tree;
    for (const auto& e : fs::directory_iterator(directory)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        tree[e.path().filename().string()] = bytes.str();
    }
    return tree;
}

std::string first_problem(const BuildSummary& s) {
    return s.problems.empty() ? (s.findings.empty() ? "" : s.findings[0].describe()) : s.problems[0];
}

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// An editor that saves in place whenever the build has just read the file, as an editor saving on a
// timer may: emptied, then written in two parts with a pause between, as a slow disk or a large file
// gives. A build that reads the file again after it looked at it meets the half-written file. The
// author's own edits go through it too, between two of its saves.
class InPlaceWriter {
  public:
    InPlaceWriter(const std::string& path, const std::string& text) : path_(path), text_(text) {
        watch_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(watch_, path.c_str(), IN_CLOSE_NOWRITE);
        thread_ = std::thread([this] { run(); });
    }
    ~InPlaceWriter() {
        stop_ = true;
        thread_.join();
        ::close(watch_);
    }
    void edit(const std::string& text) {
        std::lock_guard lock(writing_);
        text_ = text;
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << text_;
    }
    int rewrites() const { return rewrites_; }

  private:
    void run() {
        alignas(inotify_event) char buffer[4096];
        while (!stop_) {
            pollfd wait{watch_, POLLIN, 0};
            if (poll(&wait, 1, 5) <= 0 || read(watch_, buffer, sizeof buffer) <= 0) continue;
            std::lock_guard lock(writing_);
            const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC);
            const std::size_t half = text_.size() / 2;
            bool whole = fd >= 0 && ::write(fd, text_.data(), half) == ssize_t(half);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            whole = whole &&
                    ::write(fd, text_.data() + half, text_.size() - half) == ssize_t(text_.size() - half);
            if (fd >= 0) ::close(fd);
            if (whole) ++rewrites_;
            // Reads made while it wrote are not waited for again.
            while (read(watch_, buffer, sizeof buffer) > 0) {
            }
        }
    }
    std::string path_;
    std::mutex writing_;
    std::string text_;
    int watch_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> rewrites_{0};
    std::thread thread_;
};

TEST(ComicBuildHostile, ASourceRewrittenInPlaceDuringBuildsEndsAsACleanBuild) {
    SourceCopy source;
    TempDir data;
    std::ostringstream out;
    // Messages, a long comment, more messages: half the file is a shorter comic that still compiles,
    // and the file takes a while to read and hash.
    const std::string path = source.file("chapter1/messages.txt");
    std::string text = bytes_of(path);
    const std::size_t middle = text.find("\n[10]") + 1;
    std::string comment;
    for (int n = 0; n < 40000; ++n) comment += "# the rest of the chapter comes below this line\n";
    text.insert(middle, comment);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // A clean build of the sources the file ends with, in the same place, so that the build record
    // compares too.
    ASSERT_TRUE(build_comic(source.tree.path(), data.path(), out).ok());
    const Tree clean = contents(data.path());
    const std::string edited = text + "[90]\nOne more line.\n";
    // Each round ends in a build that may be caught; the one after the writer stops must undo it.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            InPlaceWriter writer(path, text);
            // The author's edits come between builds, the editor's saves in place during them.
            for (const std::string* version :
                 std::vector<const std::string*>{&edited, &text, &edited, &text, &text}) {
                writer.edit(*version);
                build_comic(source.tree.path(), data.path(), out);
            }
            EXPECT_GT(writer.rewrites(), 0);
        }
        ASSERT_EQ(bytes_of(path), text);
        const BuildSummary last = build_comic(source.tree.path(), data.path(), out);
        EXPECT_TRUE(last.ok()) << first_problem(last);
        ASSERT_EQ(contents(data.path()), clean);
    }
}

// The player's saved game and an author's note, which no build may touch.
const Tree foreign = {{"qavo1", std::string(92, '\1')}, {"notes.txt", "mine\n"}};

struct StaleCase {
    const char* name;
    std::function<void(const SourceCopy&, const TempDir& data)> edit;
    std::vector<std::string> removed;
    std::string problem;  // in the build's first problem; empty: the build itself has none
    bool tree_gone = false;
};

void remove_chapter4(const SourceCopy& source, const TempDir&) {
    fs::remove_all(source.file("chapter4"));
}

const std::vector<std::string> chapter4_files = {"image4.bin", "music4.bin", "prese4.bin", "str4.dat",
                                                 "texte4.bin"};

TEST(ComicBuildHostile, DataFilesWhoseSourcesAreGoneAreRemovedAndTheRestLeftAlone) {
    const std::vector<StaleCase> cases = {
        {"a chapter's folder removed", remove_chapter4, chapter4_files, ""},
        {"a file of it changed since the build wrote it",
         [](const SourceCopy& source, const TempDir& data) {
             remove_chapter4(source, data);
             data.write("texte4.bin", {1, 2, 3});
         },
         {"image4.bin", "music4.bin", "prese4.bin", "str4.dat"},
         "texte4.bin: no source makes it now, and it is not what the build wrote"},
        {"the record claims files the build never makes",
         [](const SourceCopy& source, const TempDir& data) {
             remove_chapter4(source, data);
             std::ostringstream record;
             for (const auto& [name, bytes] : foreign)
                 record << name << " 1 " << std::hex << build_hash(build_hash_start, bytes) << "\n";
             record << "../" << data.path().filename().string() << "/qavo1 1 0\n";
             const std::string text = record.str();
             std::ofstream(data.file(build_record_name), std::ios::app) << text;
         },
         chapter4_files, ""},
        {"an empty message file",
         [](const SourceCopy& source, const TempDir&) {
             std::ofstream(source.file("chapter6/messages.txt"), std::ios::trunc);
         },
         {},
         "chapter6/messages.txt: holds no message"},
        {"the source tree not there",
         [](const SourceCopy& source, const TempDir&) { fs::remove_all(source.tree.path()); },
         {},
         "not a directory of sources",
         true},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SourceCopy source;
        TempDir data;
        std::ostringstream out;
        ASSERT_TRUE(build_comic(source.tree.path(), data.path(), out).ok());
        for (const auto& [name, bytes] : foreign) data.write(name, {bytes.begin(), bytes.end()});
        const Tree before = contents(data.path());
        c.edit(source, data);

        const BuildSummary s = build_comic(source.tree.path(), data.path(), out);
        EXPECT_EQ(s.removed, c.removed);
        if (c.problem.empty()) {
            EXPECT_TRUE(s.problems.empty()) << s.problems[0];
        } else {
            EXPECT_NE(first_problem(s).find(c.problem), std::string::npos) << first_problem(s);
        }
        // Reported: a chapter without its files is not a comic that plays.
        if (!c.removed.empty()) {
            EXPECT_FALSE(s.findings.empty());
        }
        const Tree after = contents(data.path());
        for (const auto& [name, bytes] : before) {
            const bool gone = std::find(c.removed.begin(), c.removed.end(), name) != c.removed.end();
            if (gone) {
                EXPECT_EQ(after.count(name), 0u) << name;
            } else if (name != build_record_name && name != name_record_name && name != "texte4.bin") {
                // The records follow the sources; every other file stays as it was.
                EXPECT_EQ(after.count(name) ? after.at(name) : "(gone)", bytes) << name;
            }
        }
        // Once removed, the next build finds nothing more to remove.
        if (!c.tree_gone) {
            EXPECT_TRUE(build_comic(source.tree.path(), data.path(), out).removed.empty());
        }
    }
}

// The next change the watch reports, or nullopt when none comes within a few seconds.
std::optional<std::set<std::string>> next_change(DirectoryWatch& watch, std::string& error) {
    std::atomic<bool> done{false};
    std::thread timer([&] {
        for (int n = 0; n < 300 && !done; ++n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) watch.stop();
    });
    auto change = watch.wait_for_change(error);
    done = true;
    timer.join();
    return change;
}

TEST(DirectoryWatchHostile, FollowsThePathThroughAReplacedRenamedAndRemadeTree) {
    TempDir top;
    const fs::path src = top.path() / "src";
    const fs::path old = top.path() / "src.old";
    fs::create_directories(src / "chapter1");
    DirectoryWatch watch(src.string(), /*recursive=*/true);
    std::string error;
    ASSERT_TRUE(watch.ready(error)) << error;

    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"moved away and a copy put in its place",
         [&] {
             fs::rename(src, old);
             fs::copy(old, src, fs::copy_options::recursive);
         }},
        {"the original renamed back over it",
         [&] {
             fs::remove_all(src);
             fs::rename(old, src);
         }},
        {"removed and made again",
         [&] {
             fs::remove_all(src);
             fs::create_directories(src / "chapter1");
         }},
    };
    for (const auto& [name, move] : moves) {
        SCOPED_TRACE(name);
        move();
        ASSERT_TRUE(next_change(watch, error)) << "the move went unseen: " << error;
        // A save in a folder of the tree now at the path wakes the watch.
        std::ofstream(src / "chapter1" / "messages.txt") << "[1]\nHello\n";
        const auto change = next_change(watch, error);
        ASSERT_TRUE(change) << "deaf after the move: " << error;
        EXPECT_EQ(change->count("messages.txt"), 1u);
    }
}

TEST(DirectoryWatchHostile, ABusyParentFolderNeitherWakesNorHoldsBackTheWatch) {
    TempDir top;
    const fs::path src = top.path() / "src";
    fs::create_directories(src);
    DirectoryWatch watch(src.string(), /*recursive=*/false);
    std::string error;
    ASSERT_TRUE(watch.ready(error)) << error;
    std::atomic<bool> stop{false};
    // Files come and go beside the tree for as long as the wait lasts.
    std::thread neighbour([&] {
        for (int n = 0; !stop && n < 1000; ++n) {
            const fs::path other = top.path() / ("other-" + std::to_string(n));
            std::ofstream(other) << n;
            fs::remove(other);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ofstream(src / "texte1.bin") << "x";
    const auto change = next_change(watch, error);
    stop = true;
    neighbour.join();
    ASSERT_TRUE(change) << "held back by the neighbours: " << error;
    EXPECT_EQ(*change, std::set<std::string>{"texte1.bin"});
}

TEST(DirectoryWatchHostile, EndsWithTheReasonWhenTheFolderHoldingThePathGoes) {
    TempDir top;
    const fs::path parent = top.path() / "work";
    fs::create_directories(parent / "src");
    DirectoryWatch watch((parent / "src").string(), /*recursive=*/true);
    std::string error;
    ASSERT_TRUE(watch.ready(error)) << error;
    fs::remove_all(parent);
    std::optional<std::set<std::string>> change;
    // The tree's own removal may come first as a change; then the watch ends, saying why.
    for (int n = 0; n < 3 && (change = next_change(watch, error)); ++n) {
    }
    EXPECT_FALSE(change);
    EXPECT_NE(error.find("the folder that holds it was moved or removed"), std::string::npos) << error;
}

}  // namespace
}  // namespace morvantis::kit

namespace morvantis::kit {
namespace {

std::vector<std::string> described(const std::vector<DirFinding>& findings) {
    std::vector<std::string> lines;
    for (const DirFinding& f : findings) lines.push_back(f.describe());
    return lines;
}

// The record's findings, taken again for files that did not change, are what a build of the same
// sources into an empty directory finds; also while what they find holds the chapter's files back.
TEST(ComicBuildHostile, RememberedChecksAreWhatAFreshCheckFinds) {
    SourceCopy source;
    TempDir data;
    std::ostringstream out;
    ASSERT_TRUE(build_comic(source.tree.path(), data.path(), out).ok());
    // Every page's text moved to the right: chapter 1's check finds each running out of the text area.
    const std::string messages = source.file("chapter1/messages.txt");
    const std::string text = bytes_of(messages);
    std::string moved = text;
    for (std::size_t at = 0; (at = moved.find("{at 18,10}", at)) != std::string::npos; ++at)
        moved.replace(at, 10, "{at 18,30}");
    std::ofstream(messages, std::ios::trunc) << moved;
    const std::string record = data.file(build_record_name);
    const std::vector<std::pair<const char*, std::function<void()>>> builds = {
        {"chapter 1 changed", [] {}},
        {"nothing changed", [] {}},
        {"the record cut short inside a check",
         [&] {
             const std::string kept = bytes_of(record);
             std::ofstream(record, std::ios::trunc) << kept.substr(0, kept.rfind("\nfinding") + 20);
         }},
        {"the record gone", [&] { fs::remove(record); }},
    };
    const auto fresh_build = [&] {
        TempDir fresh;
        std::vector<std::string> lines =
            described(build_comic(source.tree.path(), fresh.path(), out).findings);
        for (std::string& line : lines)
            for (std::size_t at; (at = line.find(fresh.path().string())) != std::string::npos;)
                line.replace(at, fresh.path().string().size(), data.path().string());
        return lines;
    };
    for (const auto& [name, before] : builds) {
        SCOPED_TRACE(name);
        before();
        const BuildSummary s = build_comic(source.tree.path(), data.path(), out);
        EXPECT_EQ(described(s.findings), fresh_build());
        EXPECT_GT(s.findings.size(), 5u);
    }
    const auto fresh_findings = [&] {
        std::vector<DirFinding> fresh =
            check_data_directory(data.path().string(), source.tree.path().string());
        SourceChecks none;
        for (DirFinding& f :
             check_chapter_stories(source.tree.path().string(), data.path().string(), {}, none))
            fresh.push_back(std::move(f));
        return described(fresh);
    };
    // The checks go on before the outputs are put in place: one that never gets there is checked as what
    // is there instead.
    fs::remove(data.file("texte1.bin"));
    fs::create_directory(data.file("texte1.bin"));
    const BuildSummary cannot = build_comic(source.tree.path(), data.path(), out);
    EXPECT_EQ(
        std::count_if(cannot.problems.begin(), cannot.problems.end(),
                      [](const std::string& p) { return p.find("texte1.bin: cannot write") != p.npos; }),
        1);
    EXPECT_EQ(described(cannot.findings), fresh_findings());
    EXPECT_FALSE(cannot.findings.empty());
    fs::remove(data.file("texte1.bin"));
    std::ofstream(messages, std::ios::trunc) << text;
    EXPECT_TRUE(build_comic(source.tree.path(), data.path(), out).findings.empty());
}

}  // namespace
}  // namespace morvantis::kit
