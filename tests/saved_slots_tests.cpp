// The window's list of the slots: the sidecar it keeps beside a slot, read as the untrusted file it
// is; the slots as listed from the files the game's DOS finds; and the watch that follows the game's
// slot prompt and its saves from beside it, played on the fixture comic.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "game/driver/chapter_reload.h"
#include "game/driver/main_loop.h"
#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "game/story/saved_games.h"
#include "host/headless/headless_host.h"
#include "host/key_script.h"
#include "host/saved_slots.h"
#include "host/screen_dump.h"
#include "host/slot_sidecar.h"
#include "host/slot_watch.h"
#include "kit/data_file_writers.h"
#include "machine/machine.h"
#include "programs/morvantis/slot_view.h"
#include "support/fixture_data.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using host::SlotEntry;
using host::SlotPromptKind;
using host::SlotSidecar;
using testing::read_text_file;
using testing::TempDir;
using testing::write_fixture_data;

SlotSidecar sample_sidecar() {
    SlotSidecar s;
    s.saved_seconds = 1'798'000'123;
    s.slot_digest = 0x0123456789abcdefu;
    // Every byte of each colour differs, so a channel swapped or a pixel skipped shows.
    for (std::size_t i = 0; i < s.picture.size(); ++i)
        s.picture[i] = std::uint32_t((i * 7) % 256) << 16 | std::uint32_t((i * 13 + 1) % 256) << 8 |
                       std::uint32_t(i / 16);
    return s;
}

std::string slot_bytes_of(std::uint16_t chapter) {
    StoryState state;
    state.chapter = chapter;
    state.current_actor = 2;
    const auto bytes = encode_slot(state);
    return std::string(bytes.begin(), bytes.end());
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SlotSidecar, ReadsBackWhatItWroteAndNothingElse) {
    const SlotSidecar kept = sample_sidecar();
    const std::string whole = host::encode_slot_sidecar(kept);
    ASSERT_EQ(host::decode_slot_sidecar(whole), kept);
    // Every cut of a sidecar is none, down to the empty file.
    for (std::size_t n = 0; n < whole.size(); ++n)
        ASSERT_FALSE(host::decode_slot_sidecar(whole.substr(0, n))) << "cut at " << n;

    const auto changed = [&](std::string_view from, std::string_view to) {
        std::string text = whole;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const struct {
        const char* what;
        std::string bytes;
    } broken[] = {
        {"a byte more", whole + "x"},
        {"another first line", changed("morvantis slot picture", "morvantis slot pictures")},
        {"a negative time", changed("saved 1798000123", "saved -1798000123")},
        {"a time with a letter", changed("saved 1798000123", "saved 17980001x3")},
        {"no time", changed("saved 1798000123", "saved ")},
        {"a time too long", changed("saved 1798000123", "saved 1798000123000000")},
        {"an upper-case digest", changed("slot 0123456789abcdef", "slot 0123456789ABCDEF")},
        {"a digest too long", changed("slot 0123456789abcdef", "slot 0123456789abcdef0")},
        {"another size", changed("80x50 rgb", "80x51 rgb")},
        {"another kind of picture", changed("80x50 rgb", "80x50 ega")},
        {"lines ending CR LF", changed("\nslot", "\r\nslot")},
        {"a long file", whole + std::string(host::slot_sidecar_max_bytes, '\0')},
    };
    for (const auto& b : broken) EXPECT_FALSE(host::decode_slot_sidecar(b.bytes)) << b.what;
}

TEST(SlotSidecar, EachPixelOfThePictureIsTheMeanColourOfItsBlockOfTheScreen) {
    std::vector<std::uint8_t> screen(640 * 200, 0);
    // Block (9, 7) half bright white (15) and half light red (12), as a dither of the two; block
    // (10, 7) all yellow (14).
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 8; ++column) {
            screen[std::size_t((28 + row) * 640 + 72 + column)] = (row + column) % 2 ? 15 : 12;
            screen[std::size_t((28 + row) * 640 + 80 + column)] = 14;
        }
    const host::SlotPicture picture = host::slot_picture_of(screen);
    EXPECT_EQ(picture[std::size_t(7 * host::slot_picture_width + 9)],
              0xFFAAAAu);  // (FF + FF, FF + 55, FF + 55) / 2
    EXPECT_EQ(picture[std::size_t(7 * host::slot_picture_width + 10)], 0xFFFF55u);
    EXPECT_EQ(std::count(picture.begin(), picture.end(), 0u), std::ptrdiff_t(picture.size() - 2));
    EXPECT_EQ(host::slot_picture_of({}), host::SlotPicture{});
}

TEST(SavedSlots, ASlotIsListedWithWhatItsFilesShowAndNoMore) {
    SlotPromptWitness witness;
    const host::SlotView view = slot_view(witness);
    const std::string chapter3 = slot_bytes_of(3);
    SlotSidecar own = sample_sidecar();
    own.slot_digest = host::slot_digest(chapter3);
    SlotSidecar other = own;
    other.slot_digest = host::slot_digest(slot_bytes_of(4));
    const std::string own_sidecar = host::encode_slot_sidecar(own);

    const SlotEntry with_picture{true, 3, own.saved_seconds, own.picture, {}};
    const SlotEntry without_picture{true, 3, std::nullopt, std::nullopt, {}};
    const struct {
        const char* what;
        std::optional<std::string> slot;
        std::optional<std::string> sidecar;
        SlotEntry listed;
    } cases[] = {
        {"no file", std::nullopt, own_sidecar, SlotEntry{}},
        {"its own sidecar", chapter3, own_sidecar, with_picture},
        {"no sidecar", chapter3, std::nullopt, without_picture},
        {"another slot's sidecar", chapter3, host::encode_slot_sidecar(other), without_picture},
        {"a broken sidecar", chapter3, own_sidecar.substr(0, 200), without_picture},
        {"an empty sidecar", chapter3, std::string(), without_picture},
        // The game refuses these on a restore; the list says so, with or without a sidecar.
        {"a short slot", chapter3.substr(0, 339), std::nullopt, SlotEntry{true, std::nullopt, {}, {}, {}}},
        {"chapter 5", slot_bytes_of(5), std::nullopt, SlotEntry{true, std::nullopt, {}, {}, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(host::describe_slot(c.slot, c.sidecar, view), c.listed) << c.what;
}

// A slot is named as the comic names its chapter: the first line of the title its opening shows.
TEST(SavedSlots, AChapterIsCalledWhatItsTitleCallsIt) {
    const auto text = [](const std::string& t) { return std::vector<std::uint8_t>(t.begin(), t.end()); };
    // Moved to row 19, in colour 13 (the newline code's own number, as an argument), two lines.
    const std::string first =
        "\x1f\x13\x0c\x1b\x0d"
        "Chapter One\x0d"
        "The Dark Lighthouse";
    const std::vector<std::uint8_t> titles = kit::message_file({text(first), text("  Chapter   Two  "), {}});
    const std::string file(titles.begin(), titles.end());
    const struct {
        std::string titles;
        int chapter;
        std::string called;
    } cases[] = {
        {file, 0, "Chapter One"},
        {file, 1, "Chapter Two"},
        {file, 2, ""},                // an empty title
        {file, 3, ""},                // past the file's titles
        {file.substr(0, 5), 0, ""},   // the header alone
        {file.substr(0, 12), 0, ""},  // cut short: a title with no end, which the game never prints
        {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(chapter_title(c.titles, c.chapter), c.called) << c.chapter;
}

TEST(SavedSlots, TheListReadsWhereTheGameReadsAndNoStrayFileHoldsItUp) {
    TempDir data;
    TempDir saves;
    machine::Machine m(data.path().string(), 600u * 1024u);
    m.dos.set_write_directory(saves.path().string());
    SlotPromptWitness witness;
    const host::SlotView view = slot_view(witness);

    const std::string chapter2 = slot_bytes_of(2);
    SlotSidecar sidecar = sample_sidecar();
    sidecar.slot_digest = host::slot_digest(chapter2);
    write_file(saves.file("qavo0"), chapter2);
    write_file(saves.file("qavo0.pic"), host::encode_slot_sidecar(sidecar));
    write_file(data.file("QAVO1"), slot_bytes_of(4));  // the data directory's, found whatever its case
    write_file(data.file("qavo2"), slot_bytes_of(6));
    write_file(saves.file("qavo2"), slot_bytes_of(7));  // what the run wrote comes first
    std::filesystem::create_directory(saves.file("qavo3"));
    write_file(saves.file("qavo4.pic"), host::encode_slot_sidecar(sidecar));  // no slot of its own
    write_file(saves.file("qavo5"), slot_bytes_of(8));
    ASSERT_EQ(::mkfifo(saves.file("qavo5.pic").c_str(), 0600), 0);
    write_file(saves.file("qavo6"), std::string(host::slot_file_max_bytes + 1, '\0'));

    const auto started = std::chrono::steady_clock::now();
    const host::SlotList slots = host::list_slots(view, m.dos);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(slots[0], (SlotEntry{true, 2, sidecar.saved_seconds, sidecar.picture, {}}));
    EXPECT_EQ(slots[1], (SlotEntry{true, 4, {}, {}, {}}));
    EXPECT_EQ(slots[2], (SlotEntry{true, 7, {}, {}, {}}));
    EXPECT_EQ(slots[5], (SlotEntry{true, 8, {}, {}, {}}));
    for (const int empty : {3, 4, 6, 7, 8, 9}) EXPECT_EQ(slots[std::size_t(empty)], SlotEntry{}) << empty;
}

// The game on the fixture comic, its key waits seen as the window sees them: the watch is told every
// byte given and asked at every wait, and what it says is kept with the screen of that wait.
class WatchedHost final : public machine::Host {
  public:
    WatchedHost(machine::Machine& m, host::KeyScript keys, const SlotPromptWitness& witness)
        : machine_(m), keys_(m.timer, std::move(keys)), view_(slot_view(witness)) {}

    machine::KeyWait wait_key_byte() override {
        const auto keep = [this](const std::string& path, const std::string& bytes) {
            sidecars_written.push_back(path);
            std::string error;
            return host::write_sidecar_file(path, bytes, error);
        };
        const host::SlotWatch::Change change = watch.game_waits(view_, machine_.dos, 1'798'000'000, keep);
        prompts.push_back(watch.prompt());
        written.push_back(change.written);
        screens.push_back(host::screen_colour_numbers(machine_.ega));
        if (while_waiting) while_waiting(prompts.size() - 1);
        const machine::KeyWait w = keys_.wait_key_byte();
        if (w.kind == machine::KeyWait::Kind::byte) watch.byte_given(w.byte, machine_.ega);
        return w;
    }
    void flush_keys() override { keys_.flush_keys(); }

    host::SlotWatch watch;
    // What the front end does while the game waits, after looking at the slots; told the wait's index.
    std::function<void(std::size_t wait)> while_waiting;
    std::vector<std::optional<SlotPromptKind>> prompts;  // at each wait
    std::vector<std::optional<int>> written;
    std::vector<std::vector<std::uint8_t>> screens;
    std::vector<std::string> sidecars_written;

  private:
    machine::Machine& machine_;
    host::HeadlessHost keys_;
    host::SlotView view_;
};

struct WatchedRun {
    std::unique_ptr<machine::Machine> machine;
    std::unique_ptr<WatchedHost> host;
};

// `reload_at`: the waits at which the chapter is read again, as F5 in the window does it.
WatchedRun play_watched(const TempDir& data, const std::string& script,
                        const std::optional<StartPoint>& start = std::nullopt,
                        const std::set<std::size_t>& reload_at = {}) {
    WatchedRun run;
    run.machine = std::make_unique<machine::Machine>(data.path().string(), 600u * 1024u);
    auto parsed = host::parse_key_script(script);
    SlotPromptWitness witness;
    run.host =
        std::make_unique<WatchedHost>(*run.machine, std::get<host::KeyScript>(std::move(parsed)), witness);
    run.machine->host = run.host.get();
    run.machine->dos.set_replacement_keeper(
        [&watch = run.host->watch](const char* path, const char* temporary) {
            watch.committing(path, temporary);
            return true;
        });
    const std::unique_ptr<Game> game = make_game(*run.machine);
    game->witness = &witness;
    run.host->while_waiting = [&run, &game = *game, &reload_at](std::size_t wait) {
        if (!reload_at.contains(wait)) return;
        ASSERT_NE(game.pointer.visible, 0) << "no reload where the pointer is hidden, at wait " << wait;
        ASSERT_EQ(reload_current_chapter(game), std::nullopt);
        run.host->watch.page_redrawn();
    };
    try {
        if (start)
            run_game_from(*game, *start);
        else
            run_game(*game);
    } catch (const machine::ProgramTerminated&) {
    }
    run.host->while_waiting = {};
    run.machine->dos.set_replacement_keeper({});
    return run;
}

TEST(SlotWatch, ListsTheSlotsExactlyWhileTheGameAsksAndKeepsThePageSavedOn) {
    TempDir data;
    std::string error;
    ASSERT_TRUE(write_fixture_data(data.path().string(), error)) << error;
    // The title; the reader; save, a letter the prompt ignores, slot 3; the key after it; restore,
    // Esc; the key after it; s at the quit prompt, which only cancels it.
    const WatchedRun run = play_watched(data, "Space s x 3 Space c Esc Space Esc s");
    const auto& prompts = run.host->prompts;
    using K = SlotPromptKind;
    const std::vector<std::optional<K>> expected = {std::nullopt, std::nullopt, K::save,     K::save,
                                                    std::nullopt, std::nullopt, K::restore,  std::nullopt,
                                                    std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(prompts, expected);
    const std::vector<std::optional<int>> written = {
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, 3,           std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(run.host->written, written);

    // The slot file is the game's alone; beside it the sidecar, with the screen the player saved on.
    const std::string slot = read_text_file(data.file("qavo3"));
    EXPECT_EQ(slot.size(), slot_file_size);
    ASSERT_EQ(run.host->sidecars_written, std::vector<std::string>{data.file("qavo3.pic")});
    const auto sidecar = host::decode_slot_sidecar(read_text_file(data.file("qavo3.pic")));
    ASSERT_TRUE(sidecar);
    EXPECT_EQ(sidecar->saved_seconds, 1'798'000'000);
    EXPECT_EQ(sidecar->slot_digest, host::slot_digest(slot));
    EXPECT_EQ(sidecar->picture, host::slot_picture_of(run.host->screens[1]));
    EXPECT_NE(sidecar->picture, host::slot_picture_of(run.host->screens[2])) << "the prompt's screen";
    const host::SlotList& listed = run.host->watch.slots();  // as the restore prompt listed them
    EXPECT_EQ(listed[3], (SlotEntry{true, 0, sidecar->saved_seconds, sidecar->picture, "CHAPTER 0"}));
    for (const int empty : {0, 1, 2, 4, 5, 6, 7, 8, 9}) EXPECT_FALSE(listed[std::size_t(empty)].saved);
}

// A reload while the game asks for a slot draws the page again over the prompt, and the game still
// waits for the digit: the list stays through keys the prompt ignores, and goes with the answer.
TEST(SlotWatch, AReloadWhileTheGameAsksKeepsTheListUntilItIsAnswered) {
    using K = SlotPromptKind;
    using Prompts = std::vector<std::optional<K>>;
    struct Case {
        std::string script;
        std::set<std::size_t> reload_at;
        Prompts prompts;
        std::optional<std::pair<std::size_t, int>> written;  // the wait that noticed it, and the slot
    };
    const std::vector<Case> cases = {
        // Reloaded at once, a letter and a cursor key (two bytes) ignored, then the digit.
        {"s x Down 3 Space", {1}, {{}, K::save, K::save, K::save, K::save, {}, {}}, std::pair{5u, 3}},
        // Reloaded twice, once after a key the prompt ignored, then Esc.
        {"c x Esc Space", {1, 2}, {{}, K::restore, K::restore, {}, {}}, {}},
        // Reloaded at the key after the answer: nothing opens again.
        {"s 5 Space", {2}, {{}, K::save, {}, {}}, std::pair{2u, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir data;
        std::string error;
        ASSERT_TRUE(write_fixture_data(data.path().string(), error)) << error;
        const WatchedRun run = play_watched(data, c.script, StartPoint{0, 1, 1, {}}, c.reload_at);
        EXPECT_EQ(run.host->prompts, c.prompts);
        std::vector<std::optional<int>> written(c.prompts.size());
        if (c.written) written[c.written->first] = c.written->second;
        EXPECT_EQ(run.host->written, written);
        // The digit saved as it does without a reload.
        if (c.written) {
            EXPECT_EQ(read_text_file(data.file("qavo" + std::to_string(c.written->second))).size(),
                      slot_file_size);
        }
    }
}

// Chapter 2 opens with message 3 of the titles' file, which is not the slot prompt: the s that then
// cancels a quit prompt opens no list.
TEST(SlotWatch, AChapterTitleIsNoSlotPrompt) {
    TempDir data;
    std::string error;
    ASSERT_TRUE(write_fixture_data(data.path().string(), error)) << error;
    for (const std::uint16_t chapter : {std::uint16_t(1), std::uint16_t(2), std::uint16_t(3)}) {
        SCOPED_TRACE(chapter);
        const WatchedRun run = play_watched(data, "Esc s Space", StartPoint{chapter, 0, 1, {}});
        ASSERT_FALSE(run.host->prompts.empty());
        for (const auto& prompt : run.host->prompts) EXPECT_EQ(prompt, std::nullopt);
    }
}

TEST(SlotWatch, ASaveThatFailsOrIsCancelledIsNoSlotWritten) {
    TempDir data;
    std::string error;
    ASSERT_TRUE(write_fixture_data(data.path().string(), error)) << error;
    write_file(data.file("qavo4"), slot_bytes_of(2));
    ASSERT_EQ(::chmod(data.file("qavo4").c_str(), 0444), 0);  // the game refuses to save over it
    const WatchedRun run = play_watched(data, "Space s 4 Space Space s Esc Space");
    for (const auto& w : run.host->written) EXPECT_FALSE(w);
    EXPECT_TRUE(run.host->sidecars_written.empty());
    EXPECT_FALSE(std::filesystem::exists(data.file("qavo4.pic")));
    EXPECT_EQ(read_text_file(data.file("qavo4")), slot_bytes_of(2));
}

TEST(SlotWatch, ASidecarPlantedAsALinkIsNeitherFollowedNorShown) {
    TempDir data;
    std::string error;
    ASSERT_TRUE(write_fixture_data(data.path().string(), error)) << error;
    write_file(data.file("notes"), "the player's own");
    std::filesystem::create_symlink(data.file("notes"), data.file("qavo3.pic"));
    const WatchedRun run = play_watched(data, "Space s 3 Space c");
    EXPECT_EQ(run.host->written[3], 3);  // the slot was written all the same
    EXPECT_EQ(read_text_file(data.file("notes")), "the player's own");
    EXPECT_TRUE(std::filesystem::is_symlink(data.file("qavo3.pic")));
    EXPECT_EQ(run.host->watch.slots()[3], (SlotEntry{true, 0, {}, {}, "CHAPTER 0"}));
}

}  // namespace
}  // namespace morvantis
