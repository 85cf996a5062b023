// The slot files: their bytes, the slot prompt, saves that never destroy the old slot, and the slots
// that are refused.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "game/record/game.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "game/story/saved_games.h"
#include "support/story_data.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using testing::Cell;

// Fills the stored fields with values that differ enough for a lost or swapped byte to show. The
// state must stay one that decode_slot accepts, because the round trip and the load test depend on
// it.
StoryState sample_state() {
    StoryState s;
    s.flags[1] = 1;
    s.flags[200] = 1;
    s.flags[255] = 1;
    s.actor_chosen = 1;
    s.chapter = 7;
    s.current_actor = 3;
    // The largest scene this gives is that of the last actor: first scene 57 and page 3 make 57 +
    // 3 - 1 = 59, still inside the scene table.
    for (int i = 0; i < actor_count; ++i)
        s.actors[i] =
            ActorRecord{std::uint8_t(i * 3), std::uint8_t(i % 2), std::uint8_t(i % 4), std::uint8_t(i)};
    // Replaces page 1 of actor 6 with the end marker, which stands for no scene and so is exempt
    // from the table limit.
    s.actors[5].page = page_end_marker;
    return s;
}

// The actor table is compared as raw bytes, so the spare byte of each record counts too.
bool same_state(const StoryState& a, const StoryState& b) {
    return a.flags == b.flags && a.actor_chosen == b.actor_chosen && a.chapter == b.chapter &&
           a.current_actor == b.current_actor && std::memcmp(&a.actors, &b.actors, sizeof(ActorTable)) == 0;
}

// Copies the encoded slot into a vector, so that a test can lengthen, shorten or alter it.
std::vector<std::uint8_t> slot_bytes(const StoryState& s) {
    const auto bytes = encode_slot(s);
    return {bytes.begin(), bytes.end()};
}

TEST(SlotBytes, HoldTheStateFieldsBackToBack) {
    StoryState s = sample_state();
    // Two different bytes make the byte order visible. This chapter is only encoded; the round
    // trip below starts from a fresh sample with chapter 7.
    s.chapter = 0x0203;
    const std::vector<std::uint8_t> bytes = slot_bytes(s);
    // 256 flags, 1 byte for actor_chosen, 2 for the chapter, 1 for the current actor and 20 actors
    // of 4 bytes: 340.
    ASSERT_EQ(bytes.size(), 340u);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[200], 1);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[256], 1);
    EXPECT_EQ(bytes[257], 0x03);  // the chapter, low byte first
    EXPECT_EQ(bytes[258], 0x02);
    EXPECT_EQ(bytes[259], 3);
    // The actors start at 260, so the sixth record is at 260 + 4 * 5 = 280, and its first scene is
    // 5 * 3 = 15.
    EXPECT_EQ(bytes[260 + 4 * 5 + 0], 15);  // actor 6: first_scene, started, page, spare
    EXPECT_EQ(bytes[260 + 4 * 5 + 1], 1);
    EXPECT_EQ(bytes[260 + 4 * 5 + 2], 99);
    EXPECT_EQ(bytes[260 + 4 * 5 + 3], 5);

    const std::optional<StoryState> back = decode_slot(slot_bytes(sample_state()));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(same_state(*back, sample_state()));
}

TEST(SlotBytes, OnlyWholeSlotsWithinTheStoryLimitsAreAccepted) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
        bool accepted;
    };
    // The page cases turn on first_scene + page - 1: 70 and 2 give 71, the last scene, while 70
    // and 3, or 0 and 73, give 72 and are refused. Pages 0 and 99 name no scene, so any first
    // scene goes with them. Chapter 259 is 3 + 256, which shows that the high byte is checked as
    // well.
    const std::vector<Case> cases = {
        {"longer than a slot", [](auto& b) { b.push_back(0); }, true},
        {"one byte short", [](auto& b) { b.pop_back(); }, false},
        {"empty", [](auto& b) { b.clear(); }, false},
        {"chapter 9", [](auto& b) { b[257] = 9; }, true},
        {"chapter 5", [](auto& b) { b[257] = 5; }, false},
        {"chapter 10", [](auto& b) { b[257] = 10; }, false},
        {"chapter 259", [](auto& b) { b[257] = 3, b[258] = 1; }, false},
        {"current actor 20", [](auto& b) { b[259] = 20; }, true},
        {"current actor 21", [](auto& b) { b[259] = 21; }, false},
        {"last scene of the table", [](auto& b) { b[260] = 70, b[262] = 2; }, true},
        {"page past the scene table", [](auto& b) { b[260] = 70, b[262] = 3; }, false},
        {"page past the scene table, last actor", [](auto& b) { b[260 + 76] = 0, b[260 + 78] = 73; }, false},
        {"end marker far from the table", [](auto& b) { b[260] = 200, b[262] = 99; }, true},
        {"no page far from the table", [](auto& b) { b[260] = 255, b[262] = 0; }, true},
    };
    for (const Case& c : cases) {
        // Each case alters a fresh copy, so a refusal can come only from its own change.
        std::vector<std::uint8_t> bytes = slot_bytes(sample_state());
        c.change(bytes);
        EXPECT_EQ(decode_slot(bytes).has_value(), c.accepted) << c.what;
    }
}

class Slots : public ::testing::Test {
  protected:
    void SetUp() override {
        set_graphics_mode(g);
        set_colour(g, 15);
    }
    // The prompt shows " - DISK ERROR - " from row 19, column 12.
    bool disk_error_shown() const { return testing::cell_has_ink(g, Cell{19, 15}); }
    // Hidden files are listed too, so a temporary file left by a save would show. The names are
    // sorted because a directory gives them in no fixed order.
    std::vector<std::string> data_files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(rig.data.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must be declared before g, which is bound to the game inside it; members are initialised in
    // order of declaration.
    testing::TestRig rig;
    Game& g = *rig.game;
};

TEST_F(Slots, TheSlotPromptTakesOnlyADigitOrEsc) {
    rig.host.push_text("xA;");
    // The first call has to pass over six keys, x, A, the semicolon, 0, 0x3B and 13, before Esc
    // ends it. The digit behind Esc is left for the second call.
    rig.host.push({0, 0x3B, 13, 27, '5'});
    EXPECT_EQ(read_slot_key(g), 27);
    EXPECT_EQ(read_slot_key(g), '5');
    EXPECT_TRUE(rig.host.keys.empty());
}

TEST_F(Slots, ASaveWritesTheSlotOfTheDigitAndEchoesIt) {
    g.story = sample_state();
    set_cursor(g, 24, 5);  // outside the text area, which the save clears afterwards
    // The q is passed over and 3 picks the slot. One echoed character moves the cursor from column
    // 5 to 6.
    rig.host.push_text("q3");

    save_game(g);

    EXPECT_EQ(rig.data.read("qavo3"), slot_bytes(sample_state()));
    EXPECT_TRUE(testing::cell_has_ink(g, Cell{24, 5}));
    EXPECT_EQ(g.text.column, 6);
    EXPECT_EQ(rig.machine.dos.files_opened(), std::vector<std::string>{"qavo3"});
    EXPECT_EQ(data_files(), std::vector<std::string>{"qavo3"});  // no temporary file left

    // Saving again to the same digit leaves only the second state.
    g.story.flags[1] = 0;
    g.story.current_actor = 9;
    rig.host.push_text("3");
    save_game(g);
    EXPECT_EQ(rig.data.read("qavo3"), slot_bytes(g.story));
}

TEST_F(Slots, EscAtTheSlotPromptSavesAndLoadsNothing) {
    g.story = sample_state();
    set_cursor(g, 24, 5);
    // One Esc for the save and one for the load; the column checked below stays at 5 because Esc
    // is not echoed.
    rig.host.push({27, 27});
    save_game(g);
    load_game(g);
    EXPECT_TRUE(data_files().empty());
    EXPECT_FALSE(testing::cell_has_ink(g, Cell{24, 5}));
    EXPECT_EQ(g.text.column, 5);
    EXPECT_TRUE(same_state(g.story, sample_state()));
    EXPECT_TRUE(rig.host.keys.empty());
}

TEST_F(Slots, ALoadRestoresEveryStoredField) {
    // The file is written directly, so the load is tested without relying on a save.
    rig.data.write("qavo8", slot_bytes(sample_state()));
    rig.host.push_text("8");
    load_game(g);
    EXPECT_TRUE(same_state(g.story, sample_state()));
    EXPECT_FALSE(disk_error_shown());
}

// One key for the prompt and nothing else: a second prompt would find no key and end the run.
void expect_prompt_once(testing::TestRig& rig, void (*operation)(Game&), const char* what) {
    const auto end = rig.run(operation);
    EXPECT_FALSE(end.has_value()) << what;
    // A key left over would mean that the prompt never came.
    EXPECT_TRUE(rig.host.keys.empty()) << what;
}

TEST_F(Slots, AMissingOrRefusedSlotShowsThePromptOnceAndLoadsNothing) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;  // empty: no file
        bool listed;                      // among the files opened
    };
    std::vector<std::uint8_t> short_slot = slot_bytes(sample_state());
    // One byte less than the 340 a slot needs.
    short_slot.resize(339);
    std::vector<std::uint8_t> chapter_five = slot_bytes(sample_state());
    chapter_five[257] = 5;
    const std::vector<Case> cases = {
        {"never saved", {}, false},
        {"short", short_slot, true},
        {"chapter 5", chapter_five, true},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps the ink and the list of opened files of one case out of
        // the next.
        testing::TestRig r;
        Game& game = *r.game;
        set_graphics_mode(game);
        if (!c.bytes.empty()) r.data.write("qavo7", c.bytes);
        // The game's own starting state, which a refused slot must leave untouched.
        const StoryState before = game.story;
        r.host.push({'7', ' '});

        expect_prompt_once(r, load_game, c.what);

        EXPECT_TRUE(same_state(game.story, before)) << c.what;
        // The prompt begins at column 12 with a blank, a dash and a blank, so column 15 holds its
        // D.
        EXPECT_TRUE(testing::cell_has_ink(game, Cell{19, 15})) << c.what;
        EXPECT_EQ(r.machine.dos.files_opened().size(), c.listed ? 1u : 0u) << c.what;
    }
}

// Makes writes to files fail beyond `bytes`, as a full disk would, for as long as it lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process when a write passes the limit; ignored, it lets
        // the write fail with an error or come up short.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit goes back before the handler does, so that no write can meet the low limit
        // with the default signal action in force.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    // A copy would restore the limit and the handler a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST_F(Slots, AFailedSaveKeepsTheOldSlotAndShowsThePromptOnce) {
    const std::vector<std::uint8_t> old_slot = slot_bytes(sample_state());
    g.story = sample_state();
    // Makes the new state differ from the old slot; otherwise a save that went through would look
    // like one that failed.
    g.story.chapter = 2;

    // The write comes up short.
    rig.data.write("qavo4", old_slot);
    rig.host.push({'4', ' '});
    std::optional<machine::ProgramTerminated> end;
    {
        // 100 bytes are fewer than the 340 of a slot. The old slot is written before this, while
        // there is still room for it.
        const FileSizeLimit full_disk(100);  // only around the save: the test's own output is a file too
        end = rig.run(save_game);
    }
    EXPECT_FALSE(end.has_value());
    EXPECT_TRUE(rig.host.keys.empty());
    EXPECT_EQ(rig.data.read("qavo4"), old_slot);
    EXPECT_EQ(data_files(), std::vector<std::string>{"qavo4"});
    EXPECT_TRUE(disk_error_shown());

    // The rename over the slot fails: its name is taken by a directory.
    std::filesystem::create_directory(rig.data.path() / "qavo5");
    // A file inside the directory shows that the failed rename left the contents alone.
    rig.data.write("qavo5/kept", old_slot);
    // Takes the earlier prompt off the screen, so that the ink found afterwards belongs to the new
    // one.
    clear_text_area(g);
    rig.host.push({'5', ' '});
    expect_prompt_once(rig, save_game, "failed commit");
    EXPECT_EQ(rig.data.read("qavo5/kept"), old_slot);
    EXPECT_EQ(data_files(), (std::vector<std::string>{"qavo4", "qavo5"}));
    EXPECT_TRUE(disk_error_shown());

    // No file can be created: every DOS handle is in use.
    std::vector<int> handles;
    // Opens the same slot again and again until open_read returns a negative number, which leaves
    // no handle for the save.
    for (int h = rig.machine.dos.open_read("qavo4"); h >= 0; h = rig.machine.dos.open_read("qavo4"))
        handles.push_back(h);
    clear_text_area(g);
    rig.host.push({'4', ' '});
    expect_prompt_once(rig, save_game, "failed create");
    // The handles belong to this test, which gives them back once the save has failed.
    for (const int h : handles) rig.machine.dos.close(h);
    EXPECT_EQ(rig.data.read("qavo4"), old_slot);
    EXPECT_EQ(data_files(), (std::vector<std::string>{"qavo4", "qavo5"}));
    EXPECT_TRUE(disk_error_shown());
}

}  // namespace
}  // namespace morvantis
