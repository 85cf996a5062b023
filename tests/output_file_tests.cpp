/*
 * Checks that output files are written and closed as asked and that a failure reaches the caller,
 * first on OutputFile alone and then through the writers built for a run. Errors travel in a
 * string the caller owns: opening or closing returns false and fills it, while a print or write in
 * between gives only a bool. The cases of the last test share one path and run in turn, so each
 * depends on the one before leaving the directory empty.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/headless/speaker_log.h"
#include "host/output_file.h"
#include "host/screen_dump.h"
#include "host/session_recorder.h"
#include "host/wav_recorder.h"
#include "machine/ega.h"
#include "machine/pc_constants.h"
#include "support/test_rig.h"

namespace morvantis::host {
namespace {

TEST(OutputFile, WritesPrintsAndRewritesFromTheStart) {
    testing::TempDir dir;
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(dir.file("out.txt"), error)) << error;
    EXPECT_TRUE(file.print("%s %d\n", "line", 42));
    EXPECT_TRUE(file.write("tail", 4));
    EXPECT_TRUE(file.seek_to_start());
    EXPECT_TRUE(file.write("LI", 2));
    ASSERT_TRUE(file.close(error)) << error;
    EXPECT_FALSE(file.is_open());
    const std::vector<std::uint8_t> bytes = dir.read("out.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "LIne 42\ntail");
}

TEST(OutputFile, NamesAFileThatCannotBeMade) {
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.open("/nonexistent-directory/out.txt", error));
    EXPECT_EQ(error, "cannot write /nonexistent-directory/out.txt: No such file or directory");
    EXPECT_FALSE(file.is_open());
}

// Every writer of a run's outputs, on a disk that takes no more than a few bytes (a file size limit
// stands in for a full disk), says so once when it closes, with the reason, and leaves no file at all.
TEST(OutputFile, EveryWriterReportsAWriteThatFailedAndLeavesNothing) {
    testing::TempDir dir;
    const std::string out = dir.file("out");
    struct Case {
        const char* writer;
        std::function<bool(std::string&)> write_and_close;
    };
    const std::vector<Case> cases = {
        {"file",
         [&](std::string& error) {
             OutputFile file;
             // The case passes only on false, so a failed open returns true and cannot be taken
             // for the failed write.
             if (!file.open(out, error)) return true;
             // The line is 51 bytes against a limit of 16, and as print's result is dropped, only
             // close can tell of the failure.
             file.print("%s\n", "one line that is longer than the disk has room for");
             return file.close(error);
         }},
        {"speaker log",
         [&](std::string& error) {
             SpeakerLog log;
             if (!log.open(out, error)) return true;
             for (std::uint64_t tick = 1; tick <= 3; ++tick) log.record_tick(tick, 1976);
             return log.close(error);
         }},
        {"wav",
         [&](std::string& error) {
             WavRecorder wav;
             if (!wav.open(out, error)) return true;
             wav.push(machine::SpeakerChange{0, true, 1193});
             wav.advance_to(3 * machine::tick_period_cycles);
             return wav.close(4 * machine::tick_period_cycles, error);
         }},
        {"raw screen",
         [&](std::string& error) {
             machine::Ega ega;
             ega.set_mode(machine::VideoMode::ega_640x200x16);
             // This writer does everything in one call, so a failed open would give false too; the
             // error text compared below tells the two apart.
             return write_screen_raw(ega, out, error);
         }},
        {"png screen",
         [&](std::string& error) {
             machine::Ega ega;
             ega.set_mode(machine::VideoMode::ega_640x200x16);
             return write_screen_png(ega, out, error);
         }},
        {"session",
         [&](std::string& error) {
             SessionRecorder recorder;
             if (!recorder.open(out, error)) return true;
             recorder.byte_read('a', 5);
             recorder.window_closed(9);
             return recorder.close(error);
         }},
    };
    const testing::FileSizeLimit full_disk(16);
    for (const Case& c : cases) {
        // A fresh string for each case, or a message left by the one before could pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(c.write_and_close(error)) << c.writer;
        EXPECT_EQ(error, "cannot write " + out + ": File too large") << c.writer;
        EXPECT_TRUE(testing::files_in(dir.path()).empty()) << c.writer;
    }
}

}  // namespace
}  // namespace morvantis::host
