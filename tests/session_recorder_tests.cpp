// A recorded session, replayed by the headless runner's keyboard, reads the same bytes after the same
// ticks.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/key_script.h"
#include "host/session_recorder.h"
#include "machine/timer.h"
#include "support/fixture_data.h"
#include "support/headless_run.h"
#include "support/test_rig.h"

namespace morvantis::host {
namespace {

struct Read {
    std::uint8_t byte;
    std::uint64_t ticks;
    bool operator==(const Read&) const = default;
};

TEST(SessionRecorder, ReplaysToTheSameBytesAtTheSameTicks) {
    // Extended keys (one with a wait between its bytes), the named keys, '#', a raw byte, a character.
    const std::vector<Read> session = {
        {' ', 40}, {0, 41},    {0x4D, 41}, {0, 50},    {0x73, 50}, {'#', 50}, {27, 60},
        {0, 61},   {0x48, 63}, {0x00, 70}, {0x01, 70}, {'y', 75},  {13, 75},  {0xE9, 80},
    };
    testing::TempDir dir;
    SessionRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(dir.file("session.keys"), error)) << error;
    for (const Read& r : session) recorder.byte_read(r.byte, r.ticks);
    recorder.window_closed(100);
    ASSERT_TRUE(recorder.close(error)) << error;

    const std::string text = testing::read_text_file(dir.file("session.keys"));
    EXPECT_NE(text.find("wait:1 Right"), std::string::npos) << text;
    auto parsed = parse_key_script(text);
    ASSERT_TRUE(std::holds_alternative<KeyScript>(parsed)) << std::get<KeyScriptError>(parsed).message << "\n"
                                                           << text;

    machine::SystemTimer timer;
    HeadlessHost replay(timer, std::get<KeyScript>(std::move(parsed)));
    std::vector<Read> replayed;
    for (machine::KeyWait w = replay.wait_key_byte(); w.kind == machine::KeyWait::Kind::byte;
         w = replay.wait_key_byte())
        replayed.push_back(Read{w.byte, timer.ticks_elapsed()});
    EXPECT_EQ(replayed, session) << text;
    EXPECT_EQ(timer.ticks_elapsed(), 100u);  // the ticks up to the window's closing
}

// The recorder sits where the game reads its keys, so a headless run records too: keys read line by line
// from standard input, as a program on a pipe would type them, replay from the recording to the same state.
TEST(SessionRecorder, AHeadlessRunsRecordingReplaysToTheSameState) {
    testing::TempDir data;
    std::string error;
    ASSERT_TRUE(testing::write_fixture_data(data.path().string(), error)) << error;
    testing::TempDir out;
    const testing::RunResult recorded =
        testing::run_program({"--headless", "--data", data.path().string(), "--keys", "-", "--record",
                              out.file("run.keys"), "--state-json", out.file("run.json")},
                             "wait:3 Space\nwait:2 Right Right Down\nEnter wait:5 Esc\ny\n");
    ASSERT_EQ(recorded.exit_status, 0) << recorded.err;
    const std::string keys = testing::read_text_file(out.file("run.keys"));
    EXPECT_NE(keys.find("# a session run headless"), std::string::npos) << keys;
    EXPECT_NE(keys.find("wait:2 Right"), std::string::npos) << keys;
    const testing::RunResult replay = testing::run_headless(data, keys);
    ASSERT_EQ(replay.exit_status, 0) << replay.err;
    EXPECT_EQ(replay.json, testing::read_text_file(out.file("run.json"))) << keys;
}

TEST(SessionRecorder, ReportsAFileThatCannotBeMade) {
    SessionRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.open("/nonexistent-directory/session.keys", error));
    EXPECT_NE(error.find("/nonexistent-directory/session.keys"), std::string::npos);
}

}  // namespace
}  // namespace morvantis::host
