// The demo comic held pixel for pixel. Its two key scripts, demo/walkthrough.keys and demo/tour.keys,
// are replayed in this process, and at the end of every line (the moment the game waits for the next
// key) the screen and the state JSON are compared with the references in tests/golden: a 64-bit
// FNV-1a hash of the 128,000 colour numbers and one of the state JSON for every line, and for the
// tour's title, chapter openings and ending also a PNG of the screen, to look at, compared pixel by
// pixel. `tests/golden/update` rewrites the references after an intended change and lists the pages
// that changed; a failing run leaves the screens and states it found in golden-actual/ beside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/png_file.h"
#include "machine/ega.h"
#include "support/demo_data.h"

namespace morvantis::testing {
namespace {

#if defined(MORVANTIS_TOOL_BINARY)

namespace fs = std::filesystem;

const fs::path golden_dir = fs::path(MORVANTIS_SOURCE_DIR) / "tests" / "golden";
constexpr int screen_width = 640;
constexpr int screen_height = 200;

// FNV-1a: every step is a bijection of the running value, so a single changed byte always changes it.
std::string fnv1a_hex(const void* data, std::size_t size) {
    std::uint64_t h = 0xcbf29ce484222325u;
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3u;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

struct Reference {
    int line = 0;
    std::string screen;
    std::string state;
    bool png = false;
    std::string note;
};

const char* const file_head =
    "# The pages of demo/%s.keys, held by tests/golden_tests.cpp: per line of the script that types\n"
    "# keys, the FNV-1a hash of the screen's colour numbers and of the state JSON when the game waits\n"
    "# after the line's last key (line 0: the title). \"png\": the screen is also %s-LINE.png here.\n"
    "# After an intended change: tests/golden/update\n";

std::map<int, Reference> read_references(const fs::path& path) {
    std::map<int, Reference> refs;
    std::istringstream in(read_text_file(path.string()));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Reference r;
        std::string mark;
        fields >> r.line >> r.screen >> r.state >> mark;
        r.png = mark == "png";
        std::getline(fields >> std::ws, r.note);
        refs[r.line] = r;
    }
    return refs;
}

void write_references(const fs::path& path, const std::string& name, const std::vector<Reference>& refs) {
    std::ofstream out(path);
    char head[1024];
    std::snprintf(head, sizeof head, file_head, name.c_str(), name.c_str());
    out << head;
    for (const Reference& r : refs)
        out << r.line << ' ' << r.screen << ' ' << r.state << ' ' << (r.png ? "png" : "-") << ' ' << r.note
            << '\n';
}

fs::path png_path(const fs::path& dir, const std::string& name, int line) {
    char file[64];
    std::snprintf(file, sizeof file, "%s-%03d.png", name.c_str(), line);
    return dir / file;
}

bool write_png(const fs::path& path, const std::vector<std::uint8_t>& screen) {
    const std::vector<std::uint32_t> palette(machine::ega_palette_rgb.begin(),
                                             machine::ega_palette_rgb.end());
    std::string error;
    return host::write_indexed_png(path.string(), screen_width, screen_height, screen, palette, error);
}

// The pixels where a PNG differs from the screen, and the first of them, or a reason it cannot be read.
std::string png_difference(const fs::path& path, const std::vector<std::uint8_t>& screen) {
    host::RgbaImage image;
    std::string error;
    if (!host::read_png_rgba(path.string(), image, error)) return error;
    if (image.width != screen_width || image.height != screen_height) return "not 640 x 200";
    int differing = 0;
    std::string first;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        const std::uint32_t rgb = image.pixels[i] >> 8;
        if (rgb == machine::ega_palette_rgb[screen[i]]) continue;
        if (differing++ == 0)
            first =
                " first at x " + std::to_string(i % screen_width) + ", y " + std::to_string(i / screen_width);
    }
    return differing == 0 ? "" : std::to_string(differing) + " pixels differ," + first;
}

struct KeyScriptFile {
    const char* name;
    bool pictures;  // the title, the chapter openings and the ending also as PNGs
};

void PrintTo(const KeyScriptFile& script, std::ostream* out) {
    *out << script.name;
}

class DemoComicGolden : public ::testing::TestWithParam<KeyScriptFile> {};

TEST_P(DemoComicGolden, EveryPageMatchesItsReference) {
    const std::string name = GetParam().name;
    const bool update = std::getenv("MORVANTIS_GOLDEN_UPDATE") != nullptr;
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;
    const std::string script = read_text_file(demo_game_dir + "/" + name + ".keys");
    ASSERT_FALSE(script.empty());

    const fs::path list = golden_dir / (name + ".txt");
    const std::map<int, Reference> expected = read_references(list);
    const fs::path actual_dir = fs::current_path() / "golden-actual";
    std::vector<Reference> found;
    std::vector<std::string> changes;
    int previous_chapter = -1;
    int pages = 0;

    const PagesRun run = play_pages(data.dir.path().string(), script, [&](const Page& page) {
        Reference r{page.line, fnv1a_hex(page.screen.data(), page.screen.size()),
                    fnv1a_hex(page.state.data(), page.state.size()), false, page.note};
        // The title, chapter 0's opening after it, and where the chapter number changes: the other
        // openings and the ending.
        const int chapter = page.game->story.chapter;
        r.png = GetParam().pictures && (++pages <= 2 || chapter != previous_chapter);
        previous_chapter = chapter;
        found.push_back(r);

        std::string change;
        const auto ref = expected.find(page.line);
        if (ref == expected.end()) {
            change = "new";
        } else {
            if (ref->second.screen != r.screen) change += " screen";
            if (ref->second.state != r.state) change += " state";
        }
        const fs::path png = png_path(golden_dir, name, page.line);
        if (r.png) {
            const std::string differs = fs::exists(png) ? png_difference(png, page.screen) : "missing";
            if (!differs.empty()) change += " " + png.filename().string() + ": " + differs;
        }
        if (change.empty()) return;
        changes.push_back(name + ".keys line " + std::to_string(page.line) + " (" + page.note +
                          "):" + change);
        if (update) {
            if (r.png) write_png(png, page.screen);
        } else {
            fs::create_directories(actual_dir);
            write_png(png_path(actual_dir, name, page.line), page.screen);
            std::ofstream(actual_dir / (name + "-" + std::to_string(page.line) + ".json")) << page.state;
        }
    });
    ASSERT_TRUE(run.parsed);
    EXPECT_EQ(run.end, machine::RunEnd::ending);
    for (const auto& [line, ref] : expected) {
        bool still = false;
        for (const Reference& r : found) still = still || r.line == line;
        if (!still)
            changes.push_back(name + ".keys line " + std::to_string(line) + " (" + ref.note + "): gone");
    }

    if (update) {
        for (const auto& [line, ref] : expected) {
            bool png = false;
            for (const Reference& r : found) png = png || (r.line == line && r.png);
            if (ref.png && !png) fs::remove(png_path(golden_dir, name, line));
        }
        write_references(list, name, found);
        for (const std::string& c : changes) std::printf("changed: %s\n", c.c_str());
        std::printf("%s: %zu pages, %zu changed\n", name.c_str(), found.size(), changes.size());
        return;
    }
    std::string report;
    for (const std::string& c : changes) report += "\n  " + c;
    EXPECT_TRUE(changes.empty()) << changes.size() << " of " << found.size()
                                 << " pages differ from tests/golden (what was found is in "
                                 << actual_dir.string()
                                 << "; after an intended change run tests/golden/update):" << report;
}

INSTANTIATE_TEST_SUITE_P(KeyScripts, DemoComicGolden,
                         ::testing::Values(KeyScriptFile{"walkthrough", false}, KeyScriptFile{"tour", true}),
                         [](const ::testing::TestParamInfo<KeyScriptFile>& script) {
                             return std::string(script.param.name);
                         });

#endif

}  // namespace
}  // namespace morvantis::testing
