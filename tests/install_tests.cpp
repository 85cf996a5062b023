// The installed game: what `cmake --install` puts into a prefix plays on its own, from any directory,
// and keeps its saved games apart when its comic's directory cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "game/files/comic_files.h"
#include "machine/dos.h"
#include "support/fixture_data.h"
#include "support/headless_run.h"
#include "support/test_rig.h"

namespace morvantis::testing {
namespace {

namespace fs = std::filesystem;

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#if defined(MORVANTIS_BUILD_DIR) && defined(MORVANTIS_BINARY)
TEST(Installed, TheGameStartedFromTheRootWithoutDataFindsItsComicAndPlaysItThrough) {
    TempDir prefix;
    const std::string p = prefix.path().string();
    ASSERT_EQ(shell("cmake --install '" MORVANTIS_BUILD_DIR "' --prefix '" + p + "' > '" + p +
                    "/install.log' 2>&1"),
              0)
        << read_text_file(p + "/install.log");
    for (const std::string file :
         {"bin/morvantis", "bin/morvantis-tool", "share/man/man6/morvantis.6",
          "share/man/man1/morvantis-tool.1", "share/applications/org.morvantis.morvantis.desktop",
          "share/metainfo/org.morvantis.morvantis.metainfo.xml",
          "share/icons/hicolor/scalable/apps/morvantis.svg", "share/icons/hicolor/48x48/apps/morvantis.png",
          "share/morvantis/data/Palette.dat", "share/morvantis/data/str9.dat"})
        EXPECT_TRUE(fs::exists(prefix.path() / file)) << file;
    // Nothing of the build: the data folder holds only what the game reads.
    EXPECT_FALSE(fs::exists(prefix.path() / "share/morvantis/data/.morvantis-build"));

    // Only the outputs are named, and the directory it starts in holds nothing of the game.
    const auto play = [&](const std::string& name, const std::string& more) {
        return shell("cd / && '" + p + "/bin/morvantis' --headless --state-json '" + p + "/" + name +
                     ".json'" + more);
    };
    ASSERT_EQ(play("title", ""), 0);
    const std::string title = read_text_file(p + "/title.json");
    const Json title_state = parse_state(title);
    EXPECT_EQ(title_state.at("end").get<std::string>(), "keys-exhausted") << title;
    EXPECT_EQ(title_state.at("files_opened").at(0).get<std::string>(), "Palette.dat") << title;
    ASSERT_EQ(play("walk", " --keys '" MORVANTIS_SOURCE_DIR "/demo/walkthrough.keys'"), 0);
    EXPECT_EQ(parse_state(read_text_file(p + "/walk.json")).at("end").get<std::string>(), "ending");

    // The manual pages read as pages.
    if (shell("command -v man > /dev/null") == 0) {
        ASSERT_EQ(
            shell("MANWIDTH=100 man -l '" + p + "/share/man/man6/morvantis.6' > '" + p + "/man.txt' 2>&1"),
            0);
        const std::string page = read_text_file(p + "/man.txt");
        EXPECT_NE(page.find("--pause-on-focus-loss"), std::string::npos) << page;
        EXPECT_NE(page.find("EXIT STATUS"), std::string::npos);
    }
}
#endif

#if defined(MORVANTIS_BUILD_DIR) && defined(MORVANTIS_TOOL_BINARY) && defined(MORVANTIS_SOURCE_DIR)
// Every file under `root` by its path there, with its bytes.
std::map<std::string, std::string> tree_of(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            tree[fs::relative(entry.path(), root).string()] = read_text_file(entry.path().string());
    return tree;
}

// Installs the build into `prefix` with MORVANTIS_WEB_ENGINE set to `engine`; what the install said.
std::string install_with_engine(const TempDir& prefix, const std::string& engine) {
    const std::string p = prefix.path().string();
    const int status =
        shell("MORVANTIS_WEB_ENGINE='" + engine + "' cmake --install '" MORVANTIS_BUILD_DIR "' --prefix '" +
              p + "' > '" + p + "/install.log' 2>&1");
    EXPECT_EQ(status, 0) << read_text_file(p + "/install.log");
    return read_text_file(p + "/install.log");
}

// The installed kit publishes with the web engine installed beside it, as the uninstalled one does
// with the web build's folder named; installed without an engine, all else works and publish says
// what is missing and where it looked.
TEST(Installed, PublishTakesTheWebEngineInstalledWithItOrSaysItHasNone) {
    TempDir engine;
    for (const char* name : {"page.html", "page.js"})
        fs::copy_file(MORVANTIS_SOURCE_DIR "/src/host/web/" + std::string(name), engine.path() / name);
    engine.write("morvantis.js", {'/', '/', ' ', 'j', 's'});  // stand-ins: publish copies them as they are
    engine.write("morvantis.wasm", {0, 'a', 's', 'm', 1, 0, 0, 0});

    TempDir prefix;
    const std::string p = prefix.path().string();
    install_with_engine(prefix, engine.path().string());
    EXPECT_EQ(tree_of(prefix.path() / "share/morvantis/web"), tree_of(engine.path()));
    const std::string data = p + "/share/morvantis/data";
    for (const std::string single : {"", " --single-file"}) {
        const std::string name = single.empty() ? "site" : "page.html";
        TempDir out;
        fs::create_directories(out.path() / "installed");
        fs::create_directories(out.path() / "built");
        // From the root, naming no engine: the installed one.
        ASSERT_EQ(shell("cd / && '" + p + "/bin/morvantis-tool' publish '" + data + "' '" +
                        out.file("installed/" + name) + "'" + single + " > '" + out.file("installed.log") +
                        "' 2>&1"),
                  0)
            << read_text_file(out.file("installed.log"));
        ASSERT_EQ(shell("'" MORVANTIS_TOOL_BINARY "' publish '" + data + "' '" + out.file("built/" + name) +
                        "' --engine '" + engine.path().string() + "'" + single + " > /dev/null 2>&1"),
                  0);
        const auto installed = tree_of(out.path() / "installed");
        EXPECT_EQ(installed, tree_of(out.path() / "built"));
        EXPECT_EQ(installed.count(single.empty() ? "site/morvantis.wasm" : "page.html"), 1u);
    }

    // No engine: the install is whole but for it, and publish names the file it lacks.
    TempDir bare;
    const std::string log = install_with_engine(bare, "");
    EXPECT_NE(log.find("No web engine"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(bare.path() / "share/morvantis/web"));
    EXPECT_TRUE(fs::exists(bare.path() / "share/morvantis/data/Palette.dat"));
    const std::string b = bare.path().string();
    const std::string said = b + "/publish.log";
    EXPECT_EQ(shell("cd / && '" + b + "/bin/morvantis-tool' publish '" + b + "/share/morvantis/data' '" + b +
                    "/site' > '" + said + "' 2>&1"),
              1);
    const std::string told = read_text_file(said);
    EXPECT_NE(told.find(b + "/share/morvantis/web/page.html: cannot read the web engine's file"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("--engine"), std::string::npos) << told;
    EXPECT_FALSE(fs::exists(bare.path() / "site"));
}
#endif

TEST(Installed, WritesGoToTheSaveDirectoryAndAreReadBackFromThereFirst) {
    TempDir data, saves;
    data.write("qavo1", {1, 1});
    data.write("Palette.dat", {7});
    machine::Dos dos(data.path().string());
    dos.set_write_directory(saves.path().string());
    const int slot = dos.create_replacement("qavo1");
    ASSERT_GE(slot, 0);
    ASSERT_EQ(dos.write(slot, "\2\2", 2), 2);
    ASSERT_EQ(dos.commit_replacement(slot), 0);
    const int plain = dos.create("qavo2");
    ASSERT_GE(plain, 0);
    ASSERT_EQ(dos.close(plain), 0);

    EXPECT_EQ(data.read("qavo1"), (std::vector<std::uint8_t>{1, 1}));
    EXPECT_FALSE(fs::exists(data.path() / "qavo2"));
    EXPECT_EQ(saves.read("qavo1"), (std::vector<std::uint8_t>{2, 2}));
    EXPECT_TRUE(fs::exists(saves.path() / "qavo2"));
    // A slot saved here is the one read back; the comic's own files are still read where they are.
    std::uint8_t bytes[2] = {};
    const int read_slot = dos.open_read("QAVO1");
    ASSERT_GE(read_slot, 0);
    EXPECT_EQ(dos.read(read_slot, bytes, 2), 2);
    EXPECT_EQ(bytes[0], 2);
    dos.close(read_slot);
    const int palette = dos.open_read("palette.dat");
    ASSERT_GE(palette, 0);
    EXPECT_EQ(dos.read(palette, bytes, 2), 1);
    EXPECT_EQ(bytes[0], 7);
    dos.close(palette);
}

#ifdef MORVANTIS_BINARY
// Two comics that cannot be written, differing in one byte of one file: each keeps its saves in its own
// folder, named by the id its published page keeps its saves under, and a slot saved in one is not
// there to load in the other.
TEST(Installed, AComicThatCannotBeWrittenSavesUnderTheUsersDataDirectoryInItsOwnFolder) {
    TempDir first, second, home;
    std::string error;
    ASSERT_TRUE(write_fixture_data(first.path().string(), error)) << error;
    ASSERT_TRUE(write_fixture_data(second.path().string(), error)) << error;
    std::vector<std::uint8_t> titles = second.read("texte5.bin");
    titles.back() ^= 1;
    second.write("texte5.bin", titles);
    const std::string xdg = "XDG_DATA_HOME='" + home.path().string() + "/xdg'";
    std::string as_player = "env " + xdg;
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        // Root may write any directory: the player is another user, as for a comic installed by root.
        if (shell("command -v setpriv > /dev/null") != 0)
            GTEST_SKIP() << "no setpriv to play as another user";
        ASSERT_EQ(::chown(home.path().c_str(), 65534, 65534), 0);
        as_player = "setpriv --reuid=65534 --regid=65534 --clear-groups env " + xdg;
    }
    // The slot files the run opened.
    const auto play = [&](const TempDir& data, const std::string& keys) {
        if (!as_root) fs::permissions(data.path(), fs::perms::owner_write, fs::perm_options::remove);
        const std::string state = home.file("state.json");
        const RunResult r =
            run_program({"--headless", "--data", data.path().string(), "--keys", "-", "--state-json", state},
                        keys, as_player);
        fs::permissions(data.path(), fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        std::vector<std::string> slots;
        const Json run_state = parse_state(read_text_file(state));
        for (const auto& name : run_state.at("files_opened"))
            if (name.get<std::string>().starts_with("qavo")) slots.push_back(name.get<std::string>());
        return slots;
    };
    const fs::path saves = home.path() / "xdg" / "morvantis";
    const std::string first_id = comic_id(read_comic_files(first.path().string()).files);
    const std::string second_id = comic_id(read_comic_files(second.path().string()).files);
    ASSERT_NE(first_id, second_id);

    play(first, "Space s 3 Enter");
    EXPECT_TRUE(fs::exists(saves / first_id / "qavo3"));
    EXPECT_FALSE(fs::exists(first.path() / "qavo3"));
    EXPECT_FALSE(fs::exists(saves / "qavo3"));
    // The slot loads in its own comic and is not there for the other.
    EXPECT_EQ(play(first, "Space c 3 z"), std::vector<std::string>{"qavo3"});
    EXPECT_EQ(play(second, "Space c 3 z"), std::vector<std::string>{});
    EXPECT_EQ(files_in(saves),
              (std::vector<std::string>{std::min(first_id, second_id), std::max(first_id, second_id)}));
}
#endif

#if defined(MORVANTIS_SOURCE_DIR)
// The desktop entry and the metainfo pass the validators that software centres and packagers run.
TEST(Installed, TheDesktopEntryAndTheMetainfoValidate) {
    if (shell("command -v desktop-file-validate > /dev/null && command -v appstreamcli > /dev/null") != 0)
        GTEST_SKIP() << "no desktop-file-validate or appstreamcli (scripts/install-deps --window)";
    TempDir out;
    const std::string log = out.file("validate.log");
    EXPECT_EQ(
        shell("desktop-file-validate '" MORVANTIS_SOURCE_DIR "/dist/org.morvantis.morvantis.desktop' > '" +
              log + "' 2>&1"),
        0)
        << read_text_file(log);
    EXPECT_EQ(read_text_file(log), "");
    EXPECT_EQ(shell("appstreamcli validate --no-net --pedantic '" MORVANTIS_SOURCE_DIR
                    "/dist/org.morvantis.morvantis.metainfo.xml' > '" +
                    log + "' 2>&1"),
              0)
        << read_text_file(log);
    EXPECT_NE(read_text_file(log).find("Validation was successful."), std::string::npos)
        << read_text_file(log);
}
#endif

}  // namespace
}  // namespace morvantis::testing
