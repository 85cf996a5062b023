// The studio's server: only the author's browser gets in, no name leaves the comic's folder, and an
// edit made on the disk meanwhile is never overwritten.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "studio/source_tree.h"
#include "studio/studio_access.h"
#include "studio/studio_server.h"
#include "support/test_rig.h"

namespace morvantis::studio {
namespace {

namespace fs = std::filesystem;
using morvantis::testing::TempDir;

TEST(StudioAccess, OnlyThePrintedAddressFromThisServersOwnPagesGetsIn) {
    const StudioAccess access("0123456789abcdef0123456789abcdef", 8123);
    const std::string ours = "127.0.0.1:8123";
    const std::string cookie = "theme=dark; morvantis-studio=0123456789abcdef0123456789abcdef";
    const struct {
        const char* what;
        RequestFacts request;
        int status;
        bool set_cookie;
    } cases[] = {
        {"the printed address", {"GET", ours, "", "", "0123456789abcdef0123456789abcdef"}, 200, true},
        {"the cookie after it", {"GET", "localhost:8123", "", cookie, ""}, 200, false},
        {"a change from the page", {"PUT", ours, "http://" + ours, cookie, ""}, 200, false},
        {"no token", {"GET", ours, "", "", ""}, 403, false},
        {"a wrong token",
         {"GET", ours, "", "morvantis-studio=0123456789abcdef0123456789abcdee", "x"},
         403,
         false},
        {"a token's start", {"GET", ours, "", "", "0123456789abcdef"}, 403, false},
        {"a name pointed at this machine", {"GET", "evil.example:8123", "", cookie, ""}, 421, false},
        {"another port", {"GET", "127.0.0.1:8124", "", cookie, ""}, 421, false},
        {"no Host", {"GET", "", "", cookie, ""}, 421, false},
        {"another site's page", {"GET", ours, "http://evil.example", cookie, ""}, 403, false},
        {"a look-alike origin", {"GET", ours, "http://127.0.0.1:8123.evil.example", cookie, ""}, 403, false},
        {"an opaque origin", {"PUT", ours, "null", cookie, ""}, 403, false},
        {"a change with no origin", {"PUT", ours, "", cookie, ""}, 403, false},
    };
    for (const auto& c : cases) {
        const AccessVerdict verdict = access.check(c.request);
        EXPECT_EQ(verdict.status, c.status) << c.what << ": " << verdict.reason;
        EXPECT_EQ(verdict.set_cookie, c.set_cookie) << c.what;
    }
    EXPECT_EQ(random_token().size(), 32u);
    EXPECT_NE(random_token(), random_token());
}

TEST(StudioSourceTree, NoNameLeavesTheFolderAndAnOutsideEditIsNeverOverwritten) {
    TempDir outside, top;
    const fs::path root = top.path() / "comic";
    fs::create_directories(root / "chapter1");
    fs::create_directories(root / ".git");
    std::ofstream(root / "chapter1" / "story.txt") << "scene 1\n";
    std::ofstream(root / ".git" / "config") << "secret\n";
    std::ofstream(outside.path() / "secret.txt") << "secret\n";
    fs::create_symlink(outside.path() / "secret.txt", root / "chapter1" / "link.txt");
    fs::create_directory_symlink(outside.path(), root / "out");
    const SourceTree tree(root);

    for (const char* path :
         {"../comic/chapter1/story.txt", "/etc/passwd", "chapter1/../../x", ".git/config",
          "chapter1/link.txt", "out/secret.txt", "", ".", "chapter1/\x1b[2J", "a\\..\\b"}) {
        EXPECT_EQ(tree.read(path).status, TreeStatus::refused) << path;
        EXPECT_EQ(tree.write(path, "x", "").status, TreeStatus::refused) << path;
    }
    EXPECT_EQ(tree.read("chapter1/none.txt").status, TreeStatus::missing);
    std::vector<std::string> listed;
    for (const TreeEntry& e : tree.list()) listed.push_back(e.path);
    EXPECT_EQ(listed, std::vector<std::string>{"chapter1/story.txt"});

    const TreeFile read = tree.read("chapter1/story.txt");
    ASSERT_EQ(read.status, TreeStatus::ok);
    EXPECT_EQ(read.bytes, "scene 1\n");
    std::ofstream(root / "chapter1" / "story.txt") << "scene 2\n";  // the author's own editor
    const TreeFile stale = tree.write("chapter1/story.txt", "scene 3\n", read.version);
    EXPECT_EQ(stale.status, TreeStatus::conflict);
    EXPECT_EQ(stale.bytes, "scene 2\n");
    EXPECT_EQ(tree.read("chapter1/story.txt").bytes, "scene 2\n");
    const TreeFile fresh = tree.write("chapter1/story.txt", "scene 3\n", stale.version);
    ASSERT_EQ(fresh.status, TreeStatus::ok) << fresh.problem;
    EXPECT_EQ(tree.read("chapter1/story.txt").bytes, "scene 3\n");
    EXPECT_EQ(tree.write("chapter1/new.txt", "x", "").status, TreeStatus::ok);
    EXPECT_EQ(tree.write("chapter1/new.txt", "y", "").status, TreeStatus::conflict);
    EXPECT_EQ(tree.write("nofolder/new.txt", "x", "").status, TreeStatus::refused);
}

// The server on a real socket: the same rules at the door, and a build for every save.
TEST(StudioServer, AnswersOnlyTheAuthorAndRebuildsOnEverySave) {
    TempDir top;
    const fs::path source = top.path() / "comic";
    fs::create_directories(source / "chapter1");
    std::ofstream(source / "chapter1" / "messages.txt") << "[1]\nHello\n";
    StudioOptions options;
    options.source = source.string();
    options.data = (top.path() / "data").string();
    options.token = "feedfacefeedfacefeedfacefeedface";
    StudioServer server(options);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    std::thread serving([&] { server.run(); });
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());

    httplib::Client client("127.0.0.1", server.port());
    EXPECT_EQ(client.Get("/api/state")->status, 403);
    const auto entry = client.Get("/?token=" + options.token);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->status, 303);
    EXPECT_NE(entry->get_header_value("Set-Cookie").find(options.token), std::string::npos);

    const httplib::Headers page = {{"Cookie", "morvantis-studio=" + options.token}, {"Origin", origin}};
    EXPECT_EQ(client.Get("/", page)->status, 200);
    EXPECT_EQ(client.Get("/api/file?path=..%2F..%2Fetc%2Fpasswd", page)->status, 403);
    EXPECT_EQ(client.Get("/api/file?path=chapter1%2Fnone.txt", page)->status, 404);
    httplib::Headers foreign = page;
    foreign.erase("Origin");
    foreign.emplace("Origin", "http://evil.example");
    EXPECT_EQ(client.Get("/api/files", foreign)->status, 403);

    const auto file = client.Get("/api/file?path=chapter1%2Fmessages.txt", page);
    ASSERT_EQ(file->status, 200);
    EXPECT_EQ(file->body, "[1]\nHello\n");
    const std::string version = file->get_header_value("X-Version");
    const std::uint64_t before = server.generation();

    const auto saved = client.Put("/api/file?path=chapter1%2Fmessages.txt&version=" + version, page,
                                  "[1]\nHello again\n", "text/plain");
    ASSERT_EQ(saved->status, 200) << saved->body;
    const auto stale = client.Put("/api/file?path=chapter1%2Fmessages.txt&version=" + version, page,
                                  "[1]\nOverwritten\n", "text/plain");
    EXPECT_EQ(stale->status, 409);
    EXPECT_EQ(client.Get("/api/file?path=chapter1%2Fmessages.txt", page)->body, "[1]\nHello again\n");
    EXPECT_EQ(client
                  .Put("/api/file?path=chapter1%2Fbig.txt&version=", page,
                       std::string(most_source_bytes + 1, 'x'), "text/plain")
                  ->status,
              413);

    // The save was seen by the watch and built: a page waiting for the next build is answered.
    const auto waited = client.Get("/api/wait?after=" + std::to_string(before), page);
    ASSERT_EQ(waited->status, 200);
    EXPECT_GT(server.generation(), before);
    EXPECT_NE(waited->body.find("\"generation\": " + std::to_string(server.generation())), std::string::npos)
        << waited->body;

    server.stop();
    serving.join();
}

}  // namespace
}  // namespace morvantis::studio
