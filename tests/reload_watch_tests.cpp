// --reload's watch of the data directory tells the build's problem apart from the data files.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "common/build_problems.h"
#include "common/replace_file.h"
#include "host/reload_watch.h"
#include "support/test_rig.h"

namespace morvantis::host {
namespace {

using testing::TempDir;

// As the build writes it.
void write_problems(const TempDir& dir, const std::string& text) {
    std::string error;
    ASSERT_TRUE(write_whole_file(dir.file(build_problems_name), text, error)) << error;
}

TEST(ReloadWatch, TheBuildsFirstProblemIsReadAtTheStartAndAtEachRewriteAndIsNoDataFile) {
    TempDir dir;
    write_problems(dir, "src/chapter1/story.txt:19: hotspot 8: is inverted\nsecond\n");
    std::mutex m;
    std::condition_variable cv;
    int changes = 0;
    ReloadWatch watch;
    std::string error;
    ASSERT_TRUE(watch.start(
        dir.path().string(),
        [&] {
            std::lock_guard lock(m);
            ++changes;
            cv.notify_all();
        },
        error))
        << error;
    EXPECT_EQ(watch.build_problem(), "src/chapter1/story.txt:19: hotspot 8: is inverted");
    const auto wait_for = [&](auto done) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(10), done);
    };

    write_problems(dir, "src/chapter1/messages.txt:19:22: message 40: writes over its scene's text\n");
    ASSERT_TRUE(wait_for([&] { return changes > 0; }));
    EXPECT_EQ(watch.build_problem(),
              "src/chapter1/messages.txt:19:22: message 40: writes over its scene's text");
    EXPECT_EQ(watch.take().count(build_problems_name), 0u);  // not a file for the game to reload

    // Mended: the build removes the file, and the window has nothing to tell.
    std::filesystem::remove(dir.file(build_problems_name));
    ASSERT_TRUE(wait_for([&] { return changes > 1; }));
    EXPECT_EQ(watch.build_problem(), "");
    watch.stop();
}

}  // namespace
}  // namespace morvantis::host
