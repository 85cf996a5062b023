// The keyboard's one table against everything that reads or tells it: key scripts parse each named
// key to its bytes, the recorder writes the bytes back by the same name, --help names every key, and
// docs/headless.md's table gives each its bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <variant>

#include "host/key_script.h"
#include "host/key_script_grammar.h"
#include "host/pc_keyboard.h"
#include "host/session_recorder.h"
#include "programs/morvantis/command_line.h"
#include "support/test_rig.h"

namespace morvantis::host {
namespace {

std::string hex(std::uint8_t code) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%02X", unsigned(code));
    return text.data();
}

TEST(PcKeyboard, EveryNamedKeyParsesToItsBytesAndIsRecordedByItsName) {
    testing::TempDir dir;
    SessionRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(dir.file("keys"), error)) << error;
    std::uint64_t tick = 0;
    for (const PcKey& key : named_pc_keys) {
        std::string lower(key.name);
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& written : {std::string(key.name), lower}) {
            const auto parsed = parse_key_script(written);
            ASSERT_TRUE(std::holds_alternative<KeyScript>(parsed)) << written;
            const auto& tokens = std::get<KeyScript>(parsed).tokens;
            const KeyBytes bytes = key.bytes();
            // One token: an extended key is its scan code after a 0.
            ASSERT_EQ(tokens.size(), 1u) << written;
            EXPECT_EQ(tokens[0].keys(), bytes.count) << written;
            EXPECT_EQ(tokens[0].extended, bytes.count == 2) << written;
            EXPECT_EQ(tokens[0].byte, bytes.bytes[bytes.count - 1]) << written;
            if (bytes.count == 2) {
                EXPECT_EQ(bytes.bytes[0], 0) << written;
            }
        }
        const KeyBytes bytes = key.bytes();
        ++tick;
        for (std::uint8_t i = 0; i < bytes.count; ++i) recorder.byte_read(bytes.bytes[i], tick);
    }
    ASSERT_TRUE(recorder.close(error)) << error;
    std::istringstream lines(testing::read_text_file(dir.file("keys")));
    std::string line;
    std::getline(lines, line);  // the heading comment
    for (const PcKey& key : named_pc_keys) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, "wait:1 " + std::string(key.name));
    }
}

TEST(PcKeyboard, TheHelpAndTheHeadlessDocumentNameEveryKeyWithItsBytes) {
    const std::string help = usage_notes();
    const std::string summary = key_script_summary(104);
    EXPECT_EQ(help.rfind(summary, 0), 0u);
    std::istringstream summary_lines(summary);
    for (std::string line; std::getline(summary_lines, line);) EXPECT_LE(line.size(), 104u) << line;

    const std::string doc = testing::read_text_file(MORVANTIS_SOURCE_DIR "/docs/headless.md");
    for (const PcKey& key : named_pc_keys) {
        const std::string name(key.name);
        // F2 to F9 are told as the range F1 to F10.
        if (key.extended && key.code > pc_keys::f1_scan &&
            key.code < pc_keys::f1_scan + pc_keys::function_keys - 1)
            continue;
        EXPECT_NE(help.find(name), std::string::npos) << name;
        // The document's table row that names the key gives its byte, or 0 and its scan code.
        const std::size_t named = doc.find(" `" + name + "`");
        ASSERT_NE(named, std::string::npos) << name;
        const std::size_t row_start = doc.rfind('\n', named) + 1;
        const std::string row = doc.substr(row_start, doc.find('\n', named) - row_start);
        const std::string code = key.extended ? hex(key.code) : std::to_string(key.code);
        EXPECT_NE(row.find(code), std::string::npos) << name << " in: " << row;
        if (key.extended) {
            EXPECT_NE(row.find("0 then"), std::string::npos) << row;
        }
    }
}

}  // namespace
}  // namespace morvantis::host
