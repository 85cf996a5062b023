// The studio's server: only the author's browser gets in, no name leaves the comic's folder, and an
// edit made on the disk meanwhile is never overwritten.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/read_file.h"
#include "kit/starter_comic.h"
#include "kit/web_publish.h"
#include "studio/source_tree.h"
#include "studio/story_layout.h"
#include "studio/studio_access.h"
#include "studio/studio_server.h"
#include "support/demo_data.h"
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

// A studio serving `source` on a real socket until the end of the test.
struct Served {
    Served(const fs::path& source, const fs::path& data, const fs::path& publish_to = {})
        : options{source.string(),
                  data.string(),
                  "",
                  "",
                  publish_to.string(),
                  0,
                  "feedfacefeedfacefeedfacefeedface"},
          server(options) {
        started = server.start(error);
        if (started) serving = std::thread([this] { server.run(); });
    }
    // The headers of the studio's own page: its token and its origin.
    httplib::Headers page() const {
        return {{"Cookie", "morvantis-studio=" + options.token},
                {"Origin", "http://127.0.0.1:" + std::to_string(server.port())}};
    }
    ~Served() {
        server.stop();
        if (serving.joinable()) serving.join();
    }
    // The author's GET of `path`, from the page's origin: the answer's JSON.
    nlohmann::json get(const std::string& path) {
        httplib::Client client("127.0.0.1", server.port());
        return nlohmann::json::parse(client.Get(path, page())->body);
    }
    StudioOptions options;
    StudioServer server;
    std::string error;
    bool started = false;
    std::thread serving;
};

// The demo's sources copied to `source`, each (was, now) replaced once in chapter 1's story; its text.
std::string demo_with_story(const fs::path& source,
                            const std::vector<std::pair<std::string, std::string>>& edits) {
    fs::copy(fs::path(MORVANTIS_SOURCE_DIR) / "demo", source, fs::copy_options::recursive);
    const fs::path story_file = source / "chapter1" / "story.txt";
    std::string story = *morvantis::read_file(story_file.string());
    for (const auto& [was, now] : edits) {
        const std::size_t at = story.find(was);
        if (at == std::string::npos)
            ADD_FAILURE() << "not in the demo's story: " << was;
        else
            story.replace(at, was.size(), now);
    }
    std::ofstream(story_file) << story;
    return story;
}

// Scene 3 stops wren's thread instead of leading back: the chapter can no longer end once it shows.
const std::pair<std::string, std::string> scene3_stops = {
    "  show message setback picture setback at 24,40\n  choice pass wren:question\n",
    "  show message setback picture setback at 24,40\n  choice pass wren:0\n"};

// The server on a real socket: the same rules at the door, and a build for every save.
TEST(StudioServer, AnswersOnlyTheAuthorAndRebuildsOnEverySave) {
    TempDir top;
    const fs::path source = top.path() / "comic";
    fs::create_directories(source / "chapter1");
    std::ofstream(source / "chapter1" / "messages.txt") << "[1]\nHello\n";
    Served served(source, top.path() / "data");
    ASSERT_TRUE(served.started) << served.error;
    StudioServer& server = served.server;
    const StudioOptions& options = served.options;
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
    // What the HTTP library turns away by itself is told as what it is, not as a page that is not there.
    const auto too_large = client.Put("/api/file?path=chapter1%2Fbig.txt&version=", page,
                                      std::string(most_source_bytes + 1, 'x'), "text/plain");
    EXPECT_EQ(too_large->status, 413);
    EXPECT_NE(too_large->body.find("larger than the studio takes (16 MiB"), std::string::npos)
        << too_large->body;
    const auto too_long = client.Get("/api/file?path=" + std::string(20000, 'a'), page);
    EXPECT_EQ(too_long->status, 414);
    EXPECT_NE(too_long->body.find("the address is too long"), std::string::npos) << too_long->body;
    EXPECT_NE(client.Get("/api/nothing", page)->body.find("no such page"), std::string::npos);

    // The save was seen by the watch and built: a page waiting for the next build is answered.
    const auto waited = client.Get("/api/wait?after=" + std::to_string(before), page);
    ASSERT_EQ(waited->status, 200);
    EXPECT_GT(server.generation(), before);
    EXPECT_NE(waited->body.find("\"generation\": " + std::to_string(server.generation())), std::string::npos)
        << waited->body;
}

TEST(StudioLayout, ALineKeepsEverythingButTheNumbersOfItsPositions) {
    const struct {
        const char* line;
        std::vector<ScreenPoint> values;
        const char* rewritten;  // nullptr: refused
    } cases[] = {
        {"hotspot 7 at 152,60 to 215,115 actors wren pip",
         {{160, 68}, {223, 123}},
         "hotspot 7 at 160,68 to 223,123 actors wren pip"},
        // Odd spacing, a tab, and a comment that looks like positions: only the line's own numbers change.
        {"  hotspot  7   at  152 , 60\tto 215,115   # was at 1,2 to 3,4",
         {{8, 9}, {300, 199}},
         "  hotspot  7   at  8 , 9\tto 300,199   # was at 1,2 to 3,4"},
        {"  show message 4 picture 3 at 16,16 #x at 5,5",
         {{24, 40}},
         "  show message 4 picture 3 at 24,40 #x at 5,5"},
        // As the kit reads it, "16#x" is one token, not a number and a comment: no position there.
        {"  show message 4 picture 3 at 16,16#x", {{24, 40}}, nullptr},
        {"  picture 4 at 0x10,-8", {{0, 7}}, "  picture 4 at 0,7"},
        // Columns are characters: a name with a two-byte letter before the position.
        {"  plaçe at 1,2 # é", {{10, 20}}, "  plaçe at 10,20 # é"},
        {"  show message 4 picture 3", {{1, 2}}, nullptr},
        {"  show message 4 picture 3 at 16,16", {{1, 2}, {3, 4}}, nullptr},
        {"hotspot 7 at 152,60 to 215,115", {{1, 2}}, nullptr},
        {"# at 1,2", {{1, 2}}, nullptr},
    };
    for (const auto& c : cases) {
        const auto out = rewrite_line_positions(c.line, c.values);
        if (c.rewritten == nullptr) {
            EXPECT_FALSE(out.ok()) << c.line << " -> " << (out.ok() ? out.value() : "");
        } else {
            ASSERT_TRUE(out.ok()) << c.line << ": " << out.problem().describe();
            EXPECT_EQ(out.value(), c.rewritten);
        }
    }
}

// A story with comments, CRLF line ends, an image set and both alternatives of a scene.
constexpr const char* layout_story =
    "# the door chapter\r\n"
    "actor 1 keeper first-scene 0\r\n"
    "image-set 50   # two pictures\r\n"
    "  picture 4 at 160,16\r\n"
    "  count 2\r\n"
    "  picture 5 at 160 , 16  # the outcome\r\n"
    "hotspot 5 at 8,144 to 65,193\r\n"
    "hotspot 7 at 144,24 to 159,103 actors keeper   # the door\r\n"
    "scene 0\r\n"
    "  requires 3\r\n"
    "  show message 4 picture 3 at 16,16\r\n"
    "  otherwise message 5 picture 50\r\n"
    "  choice pass keeper:2\r\n"
    "scene 1\r\n"
    "  show message 6 picture 9\r\n"
    "  choice pass keeper:end\r\n";

TEST(StudioLayout, AMoveRewritesTheOneLineThatGivesThePlace) {
    const struct {
        LayoutMove move;
        int line;
        const char* after;  // nullptr: refused
    } cases[] = {
        {{"hotspot 7", {152, 32}, {167, 111}},
         8,
         "hotspot 7 at 152,32 to 167,111 actors keeper   # the door"},
        {{"hotspot 5", {0, 0}, {319, 199}}, 7, "hotspot 5 at 0,0 to 319,199"},
        {{"scene 0 show", {40, 8}, {}}, 11, "  show message 4 picture 3 at 40,8"},
        {{"image-set 50 picture 2", {168, 24}, {}}, 6, "  picture 5 at 168 , 24  # the outcome"},
        {{"image-set 50 picture 1", {8, 0}, {}}, 4, "  picture 4 at 8,0"},
        {{"hotspot 9", {1, 1}, {2, 2}}, 0, nullptr},           // no line gives it
        {{"scene 1 show", {1, 1}, {}}, 0, nullptr},            // its line has no position
        {{"scene 0 otherwise", {1, 1}, {}}, 0, nullptr},       // an image set's place is the set's
        {{"image-set 50 picture 3", {1, 1}, {}}, 0, nullptr},  // the set has two
        {{"actor 1", {1, 1}, {}}, 0, nullptr},
    };
    const std::string source = layout_story;
    for (const auto& c : cases) {
        const auto edit = move_in_story(source, "story.txt", c.move);
        if (c.after == nullptr) {
            EXPECT_FALSE(edit.ok()) << c.move.target;
            continue;
        }
        ASSERT_TRUE(edit.ok()) << c.move.target << ": " << edit.problem().describe();
        EXPECT_EQ(edit.value().line, c.line) << c.move.target;
        EXPECT_EQ(edit.value().after, c.after);
        // Every other byte of the source stays, its CRLF line ends too.
        std::istringstream old_lines(source), new_lines(edit.value().source);
        std::string a, b;
        for (int n = 1; std::getline(old_lines, a); ++n) {
            ASSERT_TRUE(std::getline(new_lines, b));
            EXPECT_EQ(b, n == c.line ? std::string(c.after) + "\r" : a) << c.move.target << " line " << n;
        }
        EXPECT_FALSE(std::getline(new_lines, b));
    }

    const auto story = kit::parse_story_source(source, "story.txt");
    ASSERT_TRUE(story.ok()) << story.problem().describe();
    std::vector<std::string> boxes;
    for (const LayoutBox& b : page_layout(story.value(), source, 0, 1))
        boxes.push_back(b.target + " " + std::to_string(b.number) + " @" + std::to_string(b.at.x) + "," +
                        std::to_string(b.at.y) + " line " + std::to_string(b.line));
    EXPECT_EQ(boxes, (std::vector<std::string>{"hotspot 5 5 @8,144 line 7", "hotspot 7 7 @144,24 line 8",
                                               "image-set 50 picture 1 4 @160,16 line 4",
                                               "image-set 50 picture 2 5 @160,16 line 6"}));
}

// The page view's answers on the built demo: the engine's page as a PNG, a text fitted at its
// character, a move over a stale version refused, and every bad request a 4xx with its reason.
TEST(StudioServer, ThePageViewDrawsFitsAndMovesBehindTheSameDoor) {
    TempDir top;
    const fs::path source = top.path() / "comic";
    fs::copy(fs::path(MORVANTIS_SOURCE_DIR) / "demo", source, fs::copy_options::recursive);
    Served served(source, top.path() / "data");
    ASSERT_TRUE(served.started) << served.error;
    StudioServer& server = served.server;
    const StudioOptions& options = served.options;
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
    httplib::Client client("127.0.0.1", server.port());
    const httplib::Headers page = {{"Cookie", "morvantis-studio=" + options.token}, {"Origin", origin}};
    using nlohmann::json;

    EXPECT_EQ(client.Get("/api/preview?chapter=1&scene=0")->status, 403);  // no token
    const auto png = client.Get("/api/preview?chapter=1&scene=2&choice=2", page);
    ASSERT_EQ(png->status, 200) << png->body;
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    ASSERT_GT(png->body.size(), 24u);
    EXPECT_EQ(png->body.substr(1, 3), "PNG");
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(png->body[at])) << 24 |
               std::uint32_t(std::uint8_t(png->body[at + 1])) << 16 |
               std::uint32_t(std::uint8_t(png->body[at + 2])) << 8 |
               std::uint32_t(std::uint8_t(png->body[at + 3]));
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 200u);
    for (const char* bad :
         {"/api/preview?chapter=1&scene=72", "/api/preview?chapter=x", "/api/preview?scene=1e3",
          "/api/page?choice=4", "/api/preview?chapter=1&scene=0&alternative=1"}) {
        const auto r = client.Get(bad, page);
        EXPECT_GE(r->status, 400) << bad;
        EXPECT_LT(r->status, 500) << bad;
        EXPECT_TRUE(json::parse(r->body).contains("error")) << bad << ": " << r->body;
    }

    const auto places = client.Get("/api/page?chapter=1&scene=0", page);
    ASSERT_EQ(places->status, 200);
    const json layout = json::parse(places->body);
    EXPECT_EQ(layout["story"], "chapter1/story.txt");
    ASSERT_EQ(layout["cells"].size(), 23u);
    // Cell column 20, row 10 tests the point 163,85: inside hotspot 7 (152,60 to 215,115) alone.
    EXPECT_EQ(layout["cells"][9][19], 7);
    const std::string version = layout["version"];

    const auto fit = [&](const std::string& text) {
        const auto r = client.Post("/api/fit?path=chapter1%2Fmessages.txt", page, text, "text/plain");
        EXPECT_EQ(r->status, 200) << r->body;
        return json::parse(r->body)["findings"];
    };
    const json glyph = fit("[1]\n{at 18,10}Dusk\n[2]\nThe gull's ch\u20acrt\n");
    ASSERT_EQ(glyph.size(), 1u) << glyph.dump();
    EXPECT_EQ(glyph[0]["line"], 4);
    EXPECT_EQ(glyph[0]["column"], 14);
    // 29 glyphs fit from column 10 to 38: the 30th, at source column 11 + 29, leaves the area.
    const json long_line = fit("[1]\n{at 18,10}abcdefghijklmnopqrstuvwxyzABCDEF\n");
    ASSERT_EQ(long_line.size(), 1u) << long_line.dump();
    EXPECT_EQ(long_line[0]["line"], 2);
    EXPECT_EQ(long_line[0]["column"], 40);
    EXPECT_TRUE(fit("[1]\n{at 18,10}Dusk\n").empty());
    // Every character the font lacks is found, and the fit of the text around them still told.
    const json several =
        fit("[1]\n\u20ac{at 18,10}abcdefghijklmnopqrstuvwxyz\u2603BCDEF\n[2]\n{at 18,10}\u2603\n");
    std::vector<std::string> found_at;
    for (const json& f : several)
        found_at.push_back(std::to_string(f["line"].get<int>()) + ":" +
                           std::to_string(f["column"].get<int>()));
    EXPECT_EQ(found_at, (std::vector<std::string>{"2:1", "2:38", "4:11", "2:41"})) << several.dump();
    const json markup = fit("[1]\n{bogus}\u2603\n");  // markup is not guessed at: the first problem alone
    ASSERT_EQ(markup.size(), 1u) << markup.dump();
    EXPECT_EQ(markup[0]["column"], 1);

    const std::string story_file = (source / "chapter1" / "story.txt").string();
    const std::string before = *morvantis::read_file(story_file);
    const auto move = [&](const json& request) {
        return client.Post("/api/layout", page, request.dump(), "application/json");
    };
    json request{{"path", "chapter1/story.txt"},
                 {"version", version},
                 {"target", "hotspot 7"},
                 {"x", 160},
                 {"y", 68},
                 {"x2", 223},
                 {"y2", 123}};
    std::ofstream(story_file, std::ios::app) << "# an outside edit\n";
    const auto stale = move(request);
    EXPECT_EQ(stale->status, 409) << stale->body;
    EXPECT_EQ(*morvantis::read_file(story_file), before + "# an outside edit\n");
    request["version"] = json::parse(stale->body)["version"];
    const auto moved = move(request);
    ASSERT_EQ(moved->status, 200) << moved->body;
    EXPECT_EQ(json::parse(moved->body)["new_line"],
              "hotspot 7 fish_stall at 160,68 to 223,123 actors wren pip");
    for (const std::string& bad : {std::string("not json"), json{{"path", "chapter1/story.txt"}}.dump(),
                                   json{{"path", "../x"},
                                        {"version", ""},
                                        {"target", "hotspot 7"},
                                        {"x", 1},
                                        {"y", 1},
                                        {"x2", 2},
                                        {"y2", 2}}
                                       .dump(),
                                   json{{"path", "chapter1/story.txt"},
                                        {"version", "0"},
                                        {"target", "hotspot 7"},
                                        {"x", 400},
                                        {"y", 1},
                                        {"x2", 2},
                                        {"y2", 2}}
                                       .dump()}) {
        const auto r = client.Post("/api/layout", page, bad, "application/json");
        EXPECT_GE(r->status, 400) << bad;
        EXPECT_LT(r->status, 500) << bad;
    }
    EXPECT_EQ(client
                  .Post("/api/layout", {{"Cookie", "morvantis-studio=" + options.token}}, request.dump(),
                        "application/json")
                  ->status,
              403);  // a change with no origin
}

// A page whose text is written in the story at its scene: the page view names where each of its texts
// is written, the story's texts are fitted as it is typed at the story's lines, and moving the page's
// picture rewrites the clause's line alone, the text's lines as they were.
TEST(StudioServer, APageTextWrittenAtItsSceneIsOpenedFittedAndKept) {
    TempDir top;
    const fs::path source = top.path() / "comic";
    fs::copy(fs::path(MORVANTIS_SOURCE_DIR) / "demo", source, fs::copy_options::recursive);
    const std::string story_file = (source / "chapter1" / "story.txt").string();
    const std::string messages_file = (source / "chapter1" / "messages.txt").string();
    std::string story = *morvantis::read_file(story_file), messages = *morvantis::read_file(messages_file);
    const std::string show = "  show message opening picture opening at 16,16\n";
    ASSERT_NE(story.find(show), std::string::npos);
    const std::string text =
        "    {at 18,10}Dusk at Brindle market.\n    # a comment\n    The gull flies off!\n";
    story.replace(story.find(show), show.size(), "  show text picture opening at 16,16\n" + text);
    // A text has no name: the page that shows it while a flag is missing does so by its number.
    const std::string otherwise = "  otherwise message opening ";
    story.replace(story.find(otherwise), otherwise.size(), "  otherwise message 4 ");
    const int text_line = int(std::count(story.begin(), story.begin() + long(story.find(text)), '\n')) + 1;
    messages.erase(messages.find("[4 opening]\n"),
                   messages.find("[5 approach]\n") - messages.find("[4 opening]\n"));
    std::ofstream(story_file) << story;
    std::ofstream(messages_file) << messages;

    Served served(source, top.path() / "data");
    ASSERT_TRUE(served.started) << served.error;
    const std::string origin = "http://127.0.0.1:" + std::to_string(served.server.port());
    httplib::Client client("127.0.0.1", served.server.port());
    const httplib::Headers page = {{"Cookie", "morvantis-studio=" + served.options.token},
                                   {"Origin", origin}};
    using nlohmann::json;

    const json scene0 = json::parse(client.Get("/api/page?chapter=1&scene=0", page)->body);
    ASSERT_EQ(scene0["texts"].size(), 1u) << scene0.dump();
    EXPECT_EQ(scene0["texts"][0],
              (json{{"what", "show"}, {"message", 4}, {"path", "chapter1/story.txt"}, {"line", text_line}}));
    const json scene2 = json::parse(client.Get("/api/page?chapter=1&scene=2", page)->body);
    ASSERT_EQ(scene2["texts"].size(), 3u) << scene2.dump();
    EXPECT_EQ(scene2["texts"][1]["what"], "choice 1");
    EXPECT_EQ(scene2["texts"][1]["path"], "chapter1/messages.txt");
    const std::string seven = "[7 right_way]\n";
    EXPECT_EQ(scene2["texts"][1]["line"],
              int(std::count(messages.begin(), messages.begin() + long(messages.find(seven)), '\n')) + 1);

    const auto fit = [&](const std::string& typed) {
        const auto r = client.Post("/api/fit?path=chapter1%2Fstory.txt", page, typed, "text/plain");
        EXPECT_EQ(r->status, 200) << r->body;
        std::vector<std::string> found;
        const json answer = json::parse(r->body);
        for (const json& f : answer["findings"])
            found.push_back(std::to_string(f["line"].get<int>()) + ":" +
                            std::to_string(f["column"].get<int>()) + ": " + f["text"].get<std::string>());
        return found;
    };
    EXPECT_TRUE(fit(story).empty());
    std::string typed = story;
    typed.replace(typed.find("Brindle"), 7, "Br\u20acndle");
    typed.replace(typed.find("The gull flies off!"), 19, "The gull flies off with the captain's chart");
    const std::string at = std::to_string(text_line) + ":";
    EXPECT_EQ(fit(typed), (std::vector<std::string>{at + "25: the font has no glyph for '\u20ac' (U+20AC)"}));
    typed.replace(typed.find("Br\u20acndle"), 9, "Brindle");
    EXPECT_EQ(fit(typed), (std::vector<std::string>{std::to_string(text_line + 2) +
                                                    ":34: message 4 runs out of the text area (rows 18-23, "
                                                    "columns 10-38) at row 19, column 39"}));

    const json layout = json::parse(client.Get("/api/page?chapter=1&scene=0", page)->body);
    const auto moved = client.Post("/api/layout", page,
                                   json{{"path", "chapter1/story.txt"},
                                        {"version", layout["version"]},
                                        {"target", "scene 0 show"},
                                        {"x", 32},
                                        {"y", 24}}
                                       .dump(),
                                   "application/json");
    ASSERT_EQ(moved->status, 200) << moved->body;
    EXPECT_EQ(json::parse(moved->body)["new_line"], "  show text picture opening at 32,24");
    std::string expected = story;
    const std::string placed = "show text picture opening at 16,16";
    expected.replace(expected.find(placed), placed.size(), "show text picture opening at 32,24");
    EXPECT_EQ(*morvantis::read_file(story_file), expected);
}

// The folder Publish writes is checked once, at the start: one that holds or lies in the sources or the
// data is refused before anything is served.
TEST(StudioCommand, RefusesAPublishFolderThatOverlapsTheSourcesOrTheData) {
    TempDir top;
    const fs::path source = top.path() / "comic", data = top.path() / "data";
    fs::create_directories(source);
    for (const fs::path& to : {source / "site", data / "site", top.path(), source}) {
        const auto run =
            morvantis::testing::run_command({MORVANTIS_TOOL_BINARY, "studio", source.string(), data.string(),
                                             "--no-open", "--publish-to", to.string()},
                                            top);
        EXPECT_EQ(run.exit_status, 2) << to;
        // Refused before anything is served: no address printed.
        EXPECT_NE(run.output.find("--publish-to"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("http://"), std::string::npos) << run.output;
    }
}

// After every build the explorer's findings are at their story lines (a soft lock with the picks and
// keys that lead to it), the changed chapter alone is explored again, and the map, the search and the
// publish answer from the same sources behind the same door.
TEST(StudioServer, FindingsMapSearchAndPublishFollowTheSources) {
    TempDir top;
    const fs::path source = top.path() / "comic";
    const fs::path story_file = source / "chapter1" / "story.txt";
    const std::string story = demo_with_story(source, {scene3_stops});
    const fs::path published = top.path() / "site";
    Served served(source, top.path() / "data", published);
    ASSERT_TRUE(served.started) << served.error;
    StudioServer& server = served.server;
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
    httplib::Client client("127.0.0.1", server.port());
    const httplib::Headers page = {{"Cookie", "morvantis-studio=" + served.options.token},
                                   {"Origin", origin}};
    using nlohmann::json;

    const json state = json::parse(client.Get("/api/state", page)->body)["build"];
    std::vector<json> locks;
    for (const json& f : state["findings"])
        if (f["kind"] == "soft lock" && f["chapter"] == 1) locks.push_back(f);
    ASSERT_FALSE(locks.empty()) << state["findings"].dump();
    const auto line_of = [&](const std::string& wanted) {
        std::istringstream lines(story);
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n)
            if (line == wanted) return n;
        return 0;
    };
    const int scene3_line = line_of("scene 3 setback");
    // Choice 2 of scene 2 leads to scene 3, whose one move stops wren: the lock is told at scene 2.
    const json& lock = locks.front();
    EXPECT_EQ(lock["file"], "chapter1/story.txt");
    EXPECT_EQ(lock["scene"], 2) << lock;
    EXPECT_EQ(lock["line"], line_of("scene 2 question"));
    ASSERT_EQ(lock["steps"].size(), lock["picks"].size());
    ASSERT_FALSE(lock["steps"].empty());
    // The first pick starts a thread at the actor hotspot, from the pointer's first cell.
    EXPECT_EQ(lock["steps"][0]["hotspot"], 7);
    EXPECT_TRUE(lock["steps"][0]["keys"].get<std::string>().ends_with("Enter")) << lock["steps"][0];
    // Each step in the words of the lock's text, a choice by its own text as the command line has it.
    std::string way = "after ";
    for (const json& step : lock["steps"])
        way += (way.size() > 6 ? ", " : "") + step["words"].get<std::string>();
    EXPECT_TRUE(lock["text"].get<std::string>().ends_with(way)) << lock["text"] << "\n" << way;
    const auto reads = [&](const std::string& words) {
        return std::any_of(locks.begin(), locks.end(), [&](const json& f) {
            return f["text"].get<std::string>().find(words) != std::string::npos;
        });
    };
    EXPECT_TRUE(reads("choose \"")) << state["findings"].dump();
    EXPECT_FALSE(reads("choose choice ")) << state["findings"].dump();
    std::set<int> explored;
    for (const json& c : state["explore"]["chapters"]) {
        if (c["explored"]) explored.insert(c["chapter"].get<int>());
        EXPECT_GE(c["ms"].get<double>(), 0.0);
    }
    EXPECT_EQ(explored, (std::set<int>{0, 1, 2, 3, 4, 6, 7, 8}));
    // The build's problem for the lock, as the command line words it: its story line, then the words.
    const std::string told =
        "chapter1/story.txt:" + std::to_string(line_of("scene 2 question")) + ": chapter 1 scene 2: ";
    EXPECT_TRUE(std::any_of(state["problems"].begin(), state["problems"].end(), [&](const json& p) {
        return p.get<std::string>().starts_with(told);
    })) << state["problems"].dump();

    // A save of chapter 2's messages leaves every story as it was: nothing is explored again. A change
    // of chapter 3's story explores chapter 3 alone (its walkthrough leaves the next entry as before).
    // The explorer's chapters of the build that rewrote `file` after `change` (a save may be seen as
    // more than one change, each a build).
    const auto next_build = [&](const std::function<void()>& change, const std::string& file) {
        std::uint64_t after = server.generation();
        change();
        std::set<int> again;
        for (int tries = 0; tries < 20; ++tries) {
            const json build =
                json::parse(client.Get("/api/wait?after=" + std::to_string(after), page)->body);
            after = build["generation"].get<std::uint64_t>();
            bool rewritten = false;
            for (const json& f : build["build"]["rebuilt"])
                rewritten = rewritten || f.get<std::string>().ends_with(file);
            if (!rewritten) continue;
            for (const json& c : build["build"]["explore"]["chapters"])
                if (c["explored"]) again.insert(c["chapter"].get<int>());
            break;
        }
        return again;
    };
    EXPECT_EQ(next_build([&] { std::ofstream(source / "chapter2" / "messages.txt", std::ios::app) << "\n"; },
                         "texte2.bin"),
              std::set<int>{});
    const fs::path chapter3 = source / "chapter3" / "story.txt";
    std::string third = *morvantis::read_file(chapter3.string());
    const std::string panel = "hotspot 1 previous_choice at 70,144 to 78,168";
    ASSERT_NE(third.find(panel), std::string::npos);
    third.replace(third.find(panel), panel.size(), "hotspot 1 previous_choice at 70,145 to 78,168");
    EXPECT_EQ(next_build([&] { std::ofstream(chapter3) << third; }, "str3.dat"), std::set<int>{3});

    const json map = json::parse(client.Get("/api/map?chapter=1", page)->body);
    std::map<int, json> scenes;
    for (const json& s : map["scenes"]) scenes[s["scene"].get<int>()] = s;
    ASSERT_TRUE(scenes.count(3) && scenes.count(10));
    EXPECT_EQ(scenes[3]["line"], scene3_line);
    EXPECT_EQ(scenes[3]["start"], "1:1:4");  // wren's page 4
    EXPECT_EQ(scenes[10]["start"], "1:2:1");
    EXPECT_FALSE(scenes[0]["words"].get<std::string>().empty());
    const auto has_move = [&](int from, int to, bool stop) {
        for (const json& m : map["moves"])
            if (m["from"] == from && m["to"] == to && m["stop"] == stop) return true;
        return false;
    };
    EXPECT_TRUE(has_move(2, 3, false));  // choice 2 of scene 2: wren's page 4
    EXPECT_TRUE(has_move(3, -1, true));  // wren stops
    // Laid out by the moves from the threads' first pages, its arrows named by their choices' text.
    for (const auto& [scene, column] :
         std::map<int, int>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {10, 0}, {12, 2}})
        EXPECT_EQ(scenes[scene]["column"], column) << scene;
    EXPECT_EQ(map["crossings"], 0);
    std::map<int, std::string> choices;  // scene 2's, by choice
    for (const json& m : map["moves"])
        if (m["from"] == 2 && !m["fail"].get<bool>()) choices[m["choice"].get<int>()] = m["words"];
    EXPECT_EQ(choices[2].substr(0, 16), "Snatch the chart") << map["moves"].dump();
    EXPECT_FALSE(choices[1].empty());
    EXPECT_EQ(client.Get("/api/map?chapter=10", page)->status, 400);

    const json found = json::parse(client.Get("/api/search?q=Pass%20WREN%3A0", page)->body);
    std::vector<std::string> places;
    for (const json& r : found["results"]) {
        places.push_back(r["path"].get<std::string>() + ":" + std::to_string(r["line"].get<int>()) + ":" +
                         std::to_string(r["column"].get<int>()));
        EXPECT_NE(r["text"].get<std::string>().find("pass wren:0"), std::string::npos) << r;
    }
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.front(), "chapter1/story.txt:" + std::to_string(scene3_line + 2) + ":10");
    EXPECT_EQ(json::parse(client.Get("/api/search?q=no%20such%20words", page)->body)["results"].size(), 0u);
    EXPECT_EQ(client.Get("/api/search?q=", page)->status, 400);
    EXPECT_EQ(client.Get("/api/search?q=" + std::string(300, 'a'), page)->status, 400);

    EXPECT_EQ(
        client
            .Post("/api/publish", {{"Cookie", "morvantis-studio=" + served.options.token}}, "", "text/plain")
            ->status,
        403);  // a change with no origin
    // The soft lock is a problem of the build, so nothing is published until it is mended.
    const auto refused = client.Post("/api/publish", page, "", "text/plain");
    EXPECT_EQ(refused->status, 409) << refused->body;
    EXPECT_FALSE(fs::exists(published / "index.html"));
    const std::uint64_t locked = server.generation();
    std::string mended = story;
    mended.replace(mended.find("choice pass wren:0"), 18, "choice pass wren:question");
    std::ofstream(story_file) << mended;
    for (int tries = 0; tries < 5 && server.generation() == locked; ++tries)
        client.Get("/api/wait?after=" + std::to_string(locked), page);
    ASSERT_GT(server.generation(), locked);
    const auto publish = client.Post("/api/publish", page, "", "text/plain");
    // Without the web build's engine the publish fails with its reason; with it, the page is there.
    const bool engine = fs::exists(fs::path(kit::default_engine_directory()) / "page.js");
    if (engine) {
        ASSERT_EQ(publish->status, 200) << publish->body;
        EXPECT_TRUE(fs::exists(published / "index.html"));
    } else {
        EXPECT_EQ(publish->status, 500) << publish->body;
        EXPECT_TRUE(json::parse(publish->body).contains("error"));
    }
}

// The starter comic `new` writes names its pictures and messages: the page view, the map and the
// explorer read each story with the chapter's files beside it, as the build does.
TEST(StudioServer, AStarterComicsNamedStoriesAreReadWithTheFilesBesideThem) {
    TempDir top;
    const fs::path source = top.path() / "mycomic";
    ASSERT_TRUE(kit::write_starter_comic(source.string()).ok());
    Served served(source, top.path() / "data");
    ASSERT_TRUE(served.started) << served.error;
    using nlohmann::json;
    const json places = served.get("/api/page?chapter=1&scene=0");
    EXPECT_FALSE(places.contains("problem")) << places["problem"];
    EXPECT_FALSE(places["boxes"].empty());
    const json map = served.get("/api/map?chapter=1");
    ASSERT_TRUE(map.contains("scenes")) << map.dump();
    EXPECT_GT(map["scenes"].size(), 1u);
    const json state = served.get("/api/state");
    std::set<int> explored;
    for (const json& c : state["build"]["explore"]["chapters"]) explored.insert(c["chapter"].get<int>());
    EXPECT_EQ(explored, (std::set<int>{0, 1, 2, 3, 4, 6, 7, 8}));
}

// The page view labels what the source names by its name beside its number, and what it leaves
// numbered (here hotspot 8 and the picture of scene 2, made so) by the number alone: the chapter's
// scenes, the page's hotspots and pictures, and its choices by their texts' messages.
TEST(StudioServer, ThePageViewNamesWhatTheSourceNamesAndNumbersTheRest) {
    TempDir top;
    const fs::path source = top.path() / "mycomic";
    ASSERT_TRUE(kit::write_starter_comic(source.string()).ok());
    const fs::path chapter = source / "chapter1";
    std::string story = *morvantis::read_file((chapter / "story.txt").string());
    for (const auto& [named, numbered] :
         {std::pair<std::string, std::string>{"hotspot 8 nest at", "hotspot 8 at"},
          {"picture nest at 50,50", "picture 6 at 50,50"}}) {
        ASSERT_NE(story.find(named), std::string::npos) << named;
        story.replace(story.find(named), named.size(), numbered);
    }
    std::ofstream(chapter / "story.txt") << story;
    fs::copy_file(chapter / "pictures" / "05-nest.png", chapter / "pictures" / "06.png");
    Served served(source, top.path() / "data");
    ASSERT_TRUE(served.started) << served.error;
    using nlohmann::json;
    // Each box as its target, number and name, a hotspot with the actors it starts.
    const auto boxes = [](const json& places) {
        std::vector<std::string> out;
        for (const json& b : places["boxes"])
            out.push_back(b["target"].get<std::string>() + " " + std::to_string(b["number"].get<int>()) +
                          " " + (b["name"].is_null() ? "-" : b["name"].get<std::string>()) + " " +
                          b["actors"].dump());
        return out;
    };
    const json lamp_room = served.get("/api/page?chapter=1&scene=1");
    ASSERT_FALSE(lamp_room.contains("problem")) << lamp_room["problem"];
    std::map<int, json> scenes;
    for (const json& s : lamp_room["scenes"]) scenes[s["scene"].get<int>()] = s["name"];
    EXPECT_EQ(scenes, (std::map<int, json>{{0, "quay"}, {1, "lamp_room"}, {2, "nest"}}));
    EXPECT_EQ(
        boxes(lamp_room),
        (std::vector<std::string>{
            "hotspot 1 1 previous_choice []", "hotspot 2 2 next_choice []", "hotspot 3 3 previous_actor []",
            "hotspot 4 4 next_actor []", "hotspot 5 5 continue []", "hotspot 6 6 confirm []",
            "hotspot 7 7 door [\"keeper\",\"gull\"]", "hotspot 8 8 - [\"gull\"]", "scene 1 show 4 lamp []"}));
    EXPECT_EQ(lamp_room["choice_names"], (json{"light_it", "go_down"}));
    const json nest = served.get("/api/page?chapter=1&scene=2");
    ASSERT_FALSE(nest.contains("problem")) << nest["problem"];
    EXPECT_EQ(boxes(nest).back(), "scene 2 show 6 - []");
    EXPECT_EQ(nest["choice_names"], json::array());  // one move with no text: no choice to pick
}

// A soft lock on a page shown while a required flag is missing is listed at its otherwise clause, with
// that page's message, as the command line tells it.
TEST(StudioServer, ASoftLockOnAPagesSecondVersionIsListedAtItsOtherwiseLine) {
    TempDir top;
    const fs::path source = top.path() / "mycomic";
    ASSERT_TRUE(kit::write_starter_comic(source.string()).ok());
    const fs::path story_file = source / "chapter1" / "story.txt";
    std::string story = *morvantis::read_file(story_file.string());
    const std::string down = "go_down pass keeper:quay";
    ASSERT_NE(story.find(down), std::string::npos);
    story.replace(story.find(down), down.size(), "go_down pass keeper:cellar");
    // Nothing sets the bell: the cellar only ever shows its second page, which waits for it.
    story +=
        "flag bell\nscene 3 cellar\n  requires bell\n  show message quay\n  otherwise message nest\n"
        "  choice pass keeper:quay\n";
    std::ofstream(story_file) << story;
    Served served(source, top.path() / "data");
    ASSERT_TRUE(served.started) << served.error;
    using nlohmann::json;
    const json findings = served.get("/api/state")["build"]["findings"];
    const auto lock = std::find_if(findings.begin(), findings.end(), [](const json& f) {
        return f["kind"] == "soft lock" && f["chapter"] == 1 && f["scene"] == 3;
    });
    ASSERT_NE(lock, findings.end()) << findings.dump();
    const int otherwise_line =
        int(std::count(story.begin(), story.begin() + long(story.find("  otherwise message nest")), '\n')) +
        1;
    EXPECT_EQ((*lock)["file"], "chapter1/story.txt");
    EXPECT_EQ((*lock)["line"], otherwise_line);
    EXPECT_NE((*lock)["text"].get<std::string>().find("leads to this page, message 7 (nest), after"),
              std::string::npos)
        << *lock;
}

// A story that names its messages and pictures and gives one picture by a number no file has: the
// build's problem is told at the number, and the rest of the story is still explored and mapped.
TEST(StudioServer, AStoryByNameWithAMissingPictureNumberIsStillExplored) {
    TempDir top;
    const fs::path source = top.path() / "comic";
    demo_with_story(source, {scene3_stops,
                             {"otherwise message helper_prepares picture helper",
                              "otherwise message helper_prepares picture 9"}});
    Served served(source, top.path() / "data");
    ASSERT_TRUE(served.started) << served.error;
    httplib::Client client("127.0.0.1", served.server.port());
    const httplib::Headers page = served.page();
    using nlohmann::json;
    const json state = json::parse(client.Get("/api/state", page)->body)["build"];
    EXPECT_TRUE(std::any_of(state["problems"].begin(), state["problems"].end(), [](const json& p) {
        return p.get<std::string>().find("picture 9 is not in") != std::string::npos;
    })) << state["problems"].dump();
    EXPECT_TRUE(std::any_of(state["findings"].begin(), state["findings"].end(), [](const json& f) {
        return f["kind"] == "soft lock" && f["chapter"] == 1 && f["scene"] == 2;
    })) << state["findings"].dump();
    const json map = json::parse(client.Get("/api/map?chapter=1", page)->body);
    ASSERT_TRUE(map.contains("scenes")) << map.dump();
    EXPECT_EQ(map["scenes"].size(), 9u);
}

}  // namespace
}  // namespace morvantis::studio
