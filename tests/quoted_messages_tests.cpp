// No message of either program lets a control byte of its input reach the terminal: every parser's
// error paths are driven with terminal escapes in every place of real sources (each token of the demo
// comic's sources in turn replaced, prefixed and followed by one), and every message they give is held
// to showing them as \xNN.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/options.h"
#include "host/key_script.h"
#include "kit/message_source.h"
#include "kit/palette_source.h"
#include "kit/quantiser.h"
#include "kit/score_source.h"
#include "kit/story_context.h"
#include "kit/story_source.h"
#include "programs/morvantis/command_line.h"
#include "support/demo_data.h"
#include "support/test_rig.h"
#include "support/tool_run.h"

namespace morvantis {
namespace {

// The escapes an attacker would send: a title change, a screen clear, a lone ESC and a bell, DEL.
const std::vector<std::string> payloads = {"\033]0;owned\007\033[2J", "\033[2J", "a\x01", "\x7f"};

// The first control byte of `text` (a newline too), shown; empty when there is none.
std::string control_byte_in(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return "byte " + std::to_string(byte);
    }
    return "";
}

std::string first_lines(const std::string& path, int lines) {
    std::ifstream in(path);
    std::string text, line;
    for (int k = 0; k < lines && std::getline(in, line); ++k) text += line + "\n";
    return text;
}

// Every variant of `source` with a payload put in place of, before and after each of its tokens (runs
// of bytes between spaces and newlines).
std::vector<std::string> hostile_variants(const std::string& source) {
    std::vector<std::string> variants;
    for (std::size_t at = 0; at < source.size();) {
        const std::size_t start = source.find_first_not_of(" \n", at);
        if (start == std::string::npos) break;
        const std::size_t end = std::min(source.find_first_of(" \n", start), source.size());
        for (const std::string& p : payloads) {
            variants.push_back(source.substr(0, start) + p + source.substr(end));
            variants.push_back(source.substr(0, start) + p + source.substr(start));
            variants.push_back(source.substr(0, end) + p + source.substr(end));
        }
        at = end;
    }
    return variants;
}

// A parser: its message for a source, or nullopt when it takes the source.
using Parser = std::function<std::optional<std::string>(const std::string&)>;

template <typename Parse>
Parser kit_parser(Parse parse) {
    return [parse](const std::string& source) -> std::optional<std::string> {
        const auto result = parse(source, std::string("in.txt"));
        if (result.ok()) return std::nullopt;
        return result.problem().describe();
    };
}

struct ParserCase {
    const char* name;
    Parser parse;
    std::string source;  // a source the parser takes, from the demo comic
};

TEST(QuotedMessages, NoParserLetsAControlByteOfItsInputThrough) {
    const std::string g = testing::demo_game_dir;
    const ParserCase cases[] = {
        {"key script",
         [](const std::string& s) -> std::optional<std::string> {
             const auto result = host::parse_key_script(s);
             if (const auto* e = std::get_if<host::KeyScriptError>(&result)) return e->message;
             return std::nullopt;
         },
         first_lines(g + "/walkthrough.keys", 12) + "pick:3*2 hotspot:4 wait:5*3 0x1b Up*4\n"},
        {"story",
         // Read as the demo's own file, so that its names of messages and pictures are looked up beside it.
         kit_parser([&g](std::string_view s, const std::string&) {
             const std::string file = g + "/chapter1/story.txt";
             return kit::parse_story_source(s, file, kit::story_context_beside(file));
         }),
         first_lines(g + "/chapter1/story.txt", 60)},
        {"messages",
         kit_parser([](std::string_view s, const std::string& f) { return kit::parse_message_source(s, f); }),
         first_lines(g + "/titles.txt", 5)},
        {"score", kit_parser(kit::parse_score_source), first_lines(g + "/chapter9/music.txt", 16)},
        {"palette", kit_parser(kit::parse_palette_source), first_lines(g + "/palette.txt", 40)},
        {"source colours", kit_parser(kit::parse_source_palette),
         first_lines(g + "/art/colours-first.txt", 40)},
        {"game's command line",
         [](const std::string& s) -> std::optional<std::string> {
             std::vector<std::string> words;
             std::istringstream in(s);
             for (std::string w; in >> w;) words.push_back(w);
             const std::vector<std::string_view> arguments(words.begin(), words.end());
             const auto result = parse_command_line(arguments);
             if (const auto* e = std::get_if<CommandLineError>(&result)) return e->message;
             return std::nullopt;
         },
         "--headless --start 1:2:3 --flags 4,5 --memory-kb 300 --frames-on pages --frames f --keys k"},
    };
    // The escapes found reaching the terminal before, as they were written.
    const std::pair<std::size_t, std::string> reproductions[] = {
        {0, "pick:\033]0;owned\007\033[2J"},
        {0, "pick:1*\033]0;owned\007\033[2J"},
        {1, "flag a 1 \033[2J"},
        {2, "[1]\n{at \033[2J}x\n"},
    };
    for (const auto& [parser, source] : reproductions) {
        const std::optional<std::string> message = cases[parser].parse(source);
        ASSERT_TRUE(message) << source;
        EXPECT_NE(message->find("\\x1b"), std::string::npos) << *message;
        EXPECT_EQ(control_byte_in(*message), "") << *message;
    }
    for (const ParserCase& c : cases) {
        ASSERT_FALSE(c.parse(c.source)) << c.name << " refuses its own demo source: " << *c.parse(c.source);
        int refused = 0;
        for (const std::string& variant : hostile_variants(c.source)) {
            const std::optional<std::string> message = c.parse(variant);
            if (!message) continue;
            ++refused;
            EXPECT_EQ(control_byte_in(*message), "") << c.name << ": " << *message;
        }
        EXPECT_GT(refused, 0) << c.name;
    }
}

// The tool prints what its parsers say together with the file names and arguments it was given, and
// the names it finds on the disk, which may hold escapes of their own.
TEST(QuotedMessages, TheToolQuotesFileNamesAndArgumentsItShows) {
    testing::TempDir dir;
    const std::string odd = dir.file("s\033[2J.txt");
    std::ofstream(odd) << "flag a 1 \033[2J\n";
    std::ofstream(dir.file("m.txt")) << "[1]\n{at \033[2J}x\n";
    std::filesystem::create_directory(dir.file("data"));
    std::ofstream(dir.file("data/.texte1.bin\033[2J.tmp-abcdef")) << "left";
    const std::vector<std::vector<std::string>> commands = {
        {"check", dir.file("data")},
        {"story", "check", odd},
        {"messages", "compile", dir.file("m.txt"), dir.file("out.bin")},
        {"story", "check", dir.file("missing\033]0;owned\007.txt")},
        {"story", "check", odd, "--bogus\033[2J"},
        {"slot\033[2J", "show"},
    };
    for (const std::vector<std::string>& command : commands) {
        const testing::ToolRun run = testing::run_tool_here(command);
        EXPECT_NE(run.status, 0) << command[0];
        std::string lines = run.out + run.err;
        EXPECT_FALSE(lines.empty()) << command[0];
        std::erase(lines, '\n');
        EXPECT_EQ(control_byte_in(lines), "") << run.out << run.err;
    }
}

}  // namespace
}  // namespace morvantis
