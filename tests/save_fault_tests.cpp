// Saves that survive: a failure at any step of writing the slot, or the process killed at any moment
// of a save, leaves the slot holding exactly its old or exactly its new 340 bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/record/game.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "game/story/chapter0_tables.h"
#include "game/story/saved_games.h"
#include "machine/dos.h"
#include "support/fixture_data.h"
#include "support/headless_run.h"
#include "support/story_data.h"
#include "support/test_rig.h"

extern char** environ;

namespace morvantis {
namespace {

using machine::FileStep;
using machine::StepFault;
using Bytes = std::vector<std::uint8_t>;

Bytes slot_of(const StoryState& s) {
    const auto bytes = encode_slot(s);
    return Bytes(bytes.begin(), bytes.end());
}

StoryState state_with(std::uint8_t current_actor, std::uint16_t chapter) {
    StoryState s;
    s.actors = chapter0_actors();
    s.actors[current_actor - 1].page = 1;
    s.current_actor = current_actor;
    s.chapter = chapter;
    s.flags[7] = 1;
    return s;
}

std::vector<std::string> files_in(const testing::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One save to slot 4 with `hook` in place, over `old_slot` (none when empty). Returns the rig.
struct SaveRun {
    SaveRun(const Bytes& old_slot, machine::FileFaultHook hook, machine::ReplacementKeeper keeper = {}) {
        Game& g = *rig.game;
        set_graphics_mode(g);
        set_colour(g, 15);
        if (!old_slot.empty()) rig.data.write("qavo4", old_slot);
        g.story = state_with(2, 3);
        rig.machine.dos.set_fault_hook(std::move(hook));
        rig.machine.dos.set_replacement_keeper(std::move(keeper));
        // The digit, then one key for a disk-error prompt; a second prompt would find no key.
        rig.host.push({'4', ' '});
        ended = rig.run(save_game).has_value();
        rig.machine.dos.set_fault_hook({});
        rig.machine.dos.set_replacement_keeper({});
    }
    bool prompt_shown() const { return testing::cell_has_ink(*rig.game, testing::Cell{19, 15}); }

    testing::TestRig rig;
    bool ended = false;
};

TEST(SaveFaults, EveryStepOfASaveIsCheckedAndAFailureKeepsTheOldSlot) {
    const Bytes old_slot = slot_of(state_with(1, 0));
    const Bytes new_slot = slot_of(state_with(2, 3));

    // The steps of a save that goes through, in order: every one of them is a place to fail.
    std::vector<FileStep> steps;
    {
        const SaveRun clean(old_slot, [&](FileStep s) {
            steps.push_back(s);
            return StepFault::none;
        });
        ASSERT_EQ(clean.rig.data.read("qavo4"), new_slot);
        ASSERT_FALSE(clean.prompt_shown());
    }
    const std::vector<FileStep> expected = {
        FileStep::create, FileStep::write, FileStep::write, FileStep::write,  FileStep::write,
        FileStep::write,  FileStep::flush, FileStep::close, FileStep::rename, FileStep::directory_sync};
    ASSERT_EQ(steps, expected);

    for (const bool slot_existed : {true, false})
        for (std::size_t at = 0; at < steps.size(); ++at)
            for (const StepFault fault : {StepFault::fail, StepFault::short_write}) {
                if (fault == StepFault::short_write && steps[at] != FileStep::write) continue;
                const std::string what = "step " + std::to_string(at) +
                                         (fault == StepFault::fail ? " fails" : " short") +
                                         (slot_existed ? ", over an old slot" : ", no slot before");
                std::size_t calls = 0;
                const SaveRun run(slot_existed ? old_slot : Bytes{},
                                  [&](FileStep) { return calls++ == at ? fault : StepFault::none; });

                // Up to the rename the old slot stays; once renamed, only the directory's sync failed and
                // the new content is in place. Either way the prompt came once and no temporary is left.
                const bool renamed = steps[at] == FileStep::directory_sync;
                const std::vector<std::string> slot_only = {"qavo4"};
                EXPECT_FALSE(run.ended) << what;
                EXPECT_TRUE(run.rig.host.keys.empty()) << what;
                EXPECT_TRUE(run.prompt_shown()) << what;
                if (renamed || slot_existed) {
                    EXPECT_EQ(run.rig.data.read("qavo4"), renamed ? new_slot : old_slot) << what;
                    EXPECT_EQ(files_in(run.rig.data), slot_only) << what;
                } else {
                    EXPECT_TRUE(files_in(run.rig.data).empty()) << what;
                }
            }
}

// The web page keeps each save in the browser's storage as it is committed; storage that refuses it
// (full, or a private window's) fails the save as a full disk does.
TEST(SaveFaults, ASaveItsKeeperRefusesFailsAndKeepsTheOldSlot) {
    const Bytes old_slot = slot_of(state_with(1, 0));
    const Bytes new_slot = slot_of(state_with(2, 3));
    for (const bool kept : {true, false}) {
        std::vector<std::string> asked;
        Bytes offered;
        const SaveRun run(old_slot, {}, [&](const char* path, const char* temporary_path) {
            asked.emplace_back(path);
            std::ifstream in(temporary_path, std::ios::binary);
            offered.assign(std::istreambuf_iterator<char>(in), {});
            return kept;
        });
        const std::string what = kept ? "kept" : "refused";
        EXPECT_EQ(asked, std::vector<std::string>{run.rig.data.file("qavo4")}) << what;
        EXPECT_EQ(offered, new_slot) << what;
        EXPECT_FALSE(run.ended) << what;
        EXPECT_EQ(run.prompt_shown(), !kept) << what;
        EXPECT_EQ(run.rig.host.keys.empty(), !kept) << what;
        EXPECT_EQ(run.rig.data.read("qavo4"), kept ? new_slot : old_slot) << what;
        EXPECT_EQ(files_in(run.rig.data), std::vector<std::string>{"qavo4"}) << what;
    }
}

TEST(SaveFaults, AWriteProtectedSlotIsNotReplaced) {
    const Bytes old_slot = slot_of(state_with(1, 0));
    testing::TestRig rig;
    Game& g = *rig.game;
    set_graphics_mode(g);
    set_colour(g, 15);
    rig.data.write("qavo4", old_slot);
    ::chmod(rig.data.file("qavo4").c_str(), 0444);
    g.story = state_with(2, 3);
    rig.host.push({'4', ' '});

    EXPECT_FALSE(rig.run(save_game).has_value());

    EXPECT_TRUE(rig.host.keys.empty());
    EXPECT_TRUE(testing::cell_has_ink(g, testing::Cell{19, 15}));
    EXPECT_EQ(rig.data.read("qavo4"), old_slot);
    EXPECT_EQ(files_in(rig.data), std::vector<std::string>{"qavo4"});
}

TEST(SaveFaults, TemporaryFilesOfKilledSavesGoAtTheStartAndAtTheNextSaveOfTheirSlot) {
    testing::TempDir data;
    const std::vector<std::string> leftovers = {".qavo3.tmp-a1B2c3", ".QAVO5.tmp-zzzzzz"};
    // Hidden files that only look like them, and a slot, stay.
    const std::vector<std::string> others = {
        ".qavo3.tmp-abc", ".qavo3.tmp-abc12!", ".qavo3.tmp_abc123", "qavo3.tmp-abc123", ".notes", "qavo3"};
    for (const std::string& name : leftovers) data.write(name, {1});
    for (const std::string& name : others) data.write(name, {2});
    std::vector<std::string> kept = others;
    std::sort(kept.begin(), kept.end());
    machine::Dos dos(data.path().string());
    EXPECT_EQ(files_in(data), kept);

    // Left by a save killed once this run had started: only a save of the same slot takes it away.
    data.write(".qavo3.tmp-Q9q9Q9", {1});
    data.write(".qavo4.tmp-Q9q9Q9", {1});
    const int handle = dos.create_replacement("qavo3");
    ASSERT_GE(handle, 0);
    ASSERT_EQ(dos.write(handle, "x", 1), 1);
    ASSERT_EQ(dos.commit_replacement(handle), 0);
    kept.push_back(".qavo4.tmp-Q9q9Q9");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(files_in(data), kept);
}

#ifdef MORVANTIS_BINARY

// A key script that saves to slot 3 over and over, the story changing between any two saves: actors 1
// and 2 started (state A), actor 1 moved on (B), then the current actor switched to 2 (C) and back to
// 1 (B again), and so on.
std::string save_heavy_script(int repeats) {
    testing::Walk w;
    w.keys("Space").pick(12, 35).keys("s 3 x").pick(20, 3).keys("s 3 x");
    for (int i = 0; i < repeats; ++i) w.pick(22, 7).keys("s 3 x").pick(19, 7).keys("s 3 x");
    return w.script();
}

pid_t start_headless(const testing::TempDir& data, const std::string& keys_file) {
    const std::vector<std::string> arguments = {MORVANTIS_BINARY,     "--headless", "--data",
                                                data.path().string(), "--keys",     keys_file};
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

TEST(SaveFaults, AProcessKilledAtRandomMomentsDuringSavesLeavesAWholeSlot) {
    testing::TempDir data;
    std::string error;
    ASSERT_TRUE(testing::write_fixture_data(data.path().string(), error)) << error;

    // Every state the script saves, from runs that stop after each of its first saves.
    std::set<Bytes> saved;
    for (const int saves : {1, 2, 3, 4}) {
        testing::TempDir run_data;
        ASSERT_TRUE(testing::write_fixture_data(run_data.path().string(), error)) << error;
        const std::string script = save_heavy_script(1);
        std::size_t end = 0;
        for (int k = 0; k < saves; ++k) end = script.find("s 3 x", end) + 5;
        testing::run_headless(run_data, script.substr(0, end));
        saved.insert(run_data.read("qavo3"));
    }
    ASSERT_EQ(saved.size(), 3u);
    const Bytes initial = slot_of(state_with(5, 7));
    saved.insert(initial);
    data.write("qavo3", initial);

    testing::TempDir scratch;
    const std::string keys_file = scratch.file("keys");
    std::ofstream(keys_file) << save_heavy_script(10);

    // How long a whole run takes, so that the kills fall all over it.
    const auto started = std::chrono::steady_clock::now();
    const pid_t whole = start_headless(data, keys_file);
    ASSERT_GT(whole, 0);
    int status = 0;
    waitpid(whole, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto run_time =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_TRUE(saved.count(data.read("qavo3")));

    // Kills at random moments of a run; one that comes after the run has ended proves nothing and is
    // tried again. A run that ended before its kill also shows that runs are now quicker than the one
    // measured (the machine may have been busy then), so later kills fall within that shorter time.
    // The seed is printed, and MORVANTIS_TEST_SEED sets it, so a failing run can be had again.
    const char* given_seed = std::getenv("MORVANTIS_TEST_SEED");
    const auto seed = given_seed != nullptr ? std::uint32_t(std::strtoul(given_seed, nullptr, 10))
                                            : std::uint32_t(std::random_device{}());
    std::printf("kill moments seeded with MORVANTIS_TEST_SEED=%u\n", unsigned(seed));
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("MORVANTIS_TEST_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    long latest_us = run_time.count();
    int killed_running = 0;
    for (int attempt = 0; attempt < 100 && killed_running < 25; ++attempt) {
        const long after_us = std::uniform_int_distribution<long>(0, latest_us)(random);
        const pid_t pid = start_headless(data, keys_file);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(after_us));
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            ++killed_running;
        else
            latest_us = std::max(1L, after_us);

        const Bytes slot = data.read("qavo3");
        ASSERT_TRUE(saved.count(slot)) << "killed after " << after_us << " us: the slot holds " << slot.size()
                                       << " bytes that no save wrote";
    }
    // How many kills land inside a run depends on the machine's speed and load; that the slot holds a
    // whole save after every one of them holds on any machine, so long as one kill did land.
    EXPECT_GT(killed_running, 0) << "no kill fell inside a run";
    RecordProperty("kills_inside_a_run", killed_running);

    // A killed save leaves at most its hidden temporary file behind, and nothing else changes.
    testing::TempDir reference;
    ASSERT_TRUE(testing::write_fixture_data(reference.path().string(), error)) << error;
    std::vector<std::string> expected = files_in(reference);
    expected.push_back("qavo3");
    std::size_t leftovers = 0;
    for (const std::string& name : files_in(data)) {
        if (name.rfind(".qavo3.tmp-", 0) == 0)
            ++leftovers;
        else
            EXPECT_NE(std::find(expected.begin(), expected.end(), name), expected.end()) << name;
    }
    // Each run's start removes what an earlier killed save left, so only the last one's can remain.
    EXPECT_LE(leftovers, 1u);
    // How many kills fell between a save's temporary file and its rename.
    RecordProperty("kills_inside_a_save", int(leftovers));
}

#endif

}  // namespace
}  // namespace morvantis
