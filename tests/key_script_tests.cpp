#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "host/key_script.h"

namespace morvantis::host {
namespace {

// A script's tokens written compactly, each repeat written out: bytes as numbers, waits as "w" and the
// tick count, hotspots with their place.
std::string describe(const KeyScript& script) {
    std::string out;
    for (const ScriptToken& written : script.tokens) {
        const KeyToken t = written.once();
        for (std::uint64_t k = 0; k < written.keys(); ++k) {
            if (!out.empty()) out += ' ';
            if (t.kind == KeyToken::Kind::wait)
                out += "w" + std::to_string(t.ticks);
            else if (t.kind == KeyToken::Kind::hotspot)
                out += (t.pick ? "p" : "h") + std::to_string(t.byte) + "@" + std::to_string(t.line) + ":" +
                       std::to_string(t.column);
            else
                out += std::to_string(written.extended && k % 2 == 0 ? 0 : t.byte);
        }
    }
    return out;
}

std::string parsed(const std::string& text) {
    auto result = parse_key_script(text);
    if (const auto* error = std::get_if<KeyScriptError>(&result))
        return "error " + std::to_string(error->line) + ":" + std::to_string(error->column);
    return describe(std::get<KeyScript>(result));
}

struct TokenCase {
    const char* text;
    const char* tokens;
};
// Names a case by its script in test listings (the default prints the pointers' bytes), with control
// characters escaped so that each name stays on one line.
void print_script(const char* text, std::ostream* os) {
    static constexpr char hex[] = "0123456789abcdef";
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n')
            *os << "\\n";
        else if (c == '\t')
            *os << "\\t";
        else if (c < 0x20 || c >= 0x7F)
            *os << "\\x" << hex[c >> 4] << hex[c & 15];
        else
            *os << *p;
    }
}
void PrintTo(const TokenCase& c, std::ostream* os) {
    print_script(c.text, os);
}

class KeyScriptTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(KeyScriptTokens, GiveTheirBytes) {
    EXPECT_EQ(parsed(GetParam().text), GetParam().tokens) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    All, KeyScriptTokens,
    ::testing::Values(
        // Plain keys, in any case.
        TokenCase{"Enter Space Esc Tab Backspace", "13 32 27 9 8"}, TokenCase{"ENTER space eSc", "13 32 27"},
        // Extended keys: 0, then the scan code.
        TokenCase{"Up Down Left Right", "0 72 0 80 0 75 0 77"},
        TokenCase{"Home End PgUp PgDn", "0 71 0 79 0 73 0 81"}, TokenCase{"Ins Del", "0 82 0 83"},
        TokenCase{"F1 f2 F9 F10", "0 59 0 60 0 67 0 68"},
        // Single characters stand for themselves, letters keep their case.
        TokenCase{"s S c y 3 ;", "115 83 99 121 51 59"}, TokenCase{"0 x", "48 120"},
        // Raw bytes with one or two hex digits.
        TokenCase{"0x0 0x1b 0X4D 0xff", "0 27 77 255"},
        // Waits, and waits of nothing.
        TokenCase{"wait:5 Enter wait:0 WAIT:18", "w5 13 w0 w18"}, TokenCase{"wait:4294967295", "w4294967295"},
        // Comments run to the end of the line, also straight after a token; white space of any kind.
        TokenCase{"Enter # Esc y\n  s\t\r\nc", "13 115 99"}, TokenCase{"Enter#Esc\nSpace", "13 32"},
        TokenCase{"# nothing\n\n", ""}, TokenCase{"", ""},
        // Repeats: of a key's two bytes, of a wait, of a '*' itself; a '*' with no count is a byte.
        TokenCase{"Right*3 Enter*1", "0 77 0 77 0 77 13"}, TokenCase{"wait:18*3 x", "w18 w18 w18 120"},
        TokenCase{"**2 *", "42 42 42"},
        // Hotspot walks stay tokens, with where they were written; a repeat keeps that place.
        TokenCase{"Space pick:7\n  HOTSPOT:12 pick:1*2", "32 p7@1:7 h12@2:3 p1@2:14 p1@2:14"}));

struct ErrorCase {
    const char* text;
    int line;
    int column;
};
void PrintTo(const ErrorCase& c, std::ostream* os) {
    print_script(c.text, os);
}

class KeyScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(KeyScriptErrors, NameTheirLineAndColumn) {
    auto result = parse_key_script(GetParam().text);
    const auto* error = std::get_if<KeyScriptError>(&result);
    ASSERT_NE(error, nullptr) << GetParam().text;
    EXPECT_EQ(error->line, GetParam().line) << GetParam().text;
    EXPECT_EQ(error->column, GetParam().column) << GetParam().text;
    EXPECT_FALSE(error->message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    All, KeyScriptErrors,
    ::testing::Values(ErrorCase{"Enter Foo", 1, 7}, ErrorCase{"Enter\n  Space\n\tF11 x", 3, 2},
                      ErrorCase{"ab", 1, 1}, ErrorCase{"0x", 1, 1}, ErrorCase{"0x123", 1, 1},
                      ErrorCase{"0xg", 1, 1}, ErrorCase{"  wait:", 1, 3}, ErrorCase{"wait:-1", 1, 1},
                      ErrorCase{"wait:1x", 1, 1}, ErrorCase{"wait:4294967296", 1, 1},
                      ErrorCase{"# fine\nEnter Up Rigth", 2, 10}, ErrorCase{"\xc3\xa9", 1, 1},
                      ErrorCase{"Right*0", 1, 1}, ErrorCase{"Up Right*100001", 1, 4},
                      ErrorCase{"Rigth*2", 1, 1}, ErrorCase{"Enter *3", 1, 7}, ErrorCase{"Right*2x", 1, 1},
                      ErrorCase{"hotspot:0", 1, 1}, ErrorCase{"pick:13", 1, 1}, ErrorCase{"x pick:", 1, 3},
                      ErrorCase{"hotspot:a", 1, 1}));

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += text;
    return out;
}

// A script may give most_script_keys keys, 10,000,000, repeats counted; one token past it is refused
// where it stands, as the token is read. What the script holds is its tokens as written, whatever their
// counts: 2,000 times Up*100000 used to be expanded into 2.6 GB before a key was typed.
TEST(KeyScript, GivesAtMostItsBoundOfKeys) {
    struct Case {
        std::string text;
        std::uint64_t keys_before;
        int line, column;  // of the error; 0 when the script is accepted
        std::size_t tokens;
    };
    const Case cases[] = {
        {repeated("Up*100000 ", 50), 0, 0, 0, 50},               // 10,000,000 bytes exactly
        {repeated("Up*100000 ", 2000), 0, 1, 501, 0},            // the 51st token passes the bound
        {repeated("x*100000\n", 100) + "wait:9", 0, 101, 1, 0},  // a wait counts one
        {"pick:3*100000", most_script_keys - 100000, 0, 0, 1},   // after earlier lines of the script
        {"x", most_script_keys, 1, 1, 0},
    };
    for (const Case& c : cases) {
        const auto result = parse_key_script(c.text, c.keys_before);
        if (c.line == 0) {
            ASSERT_TRUE(std::holds_alternative<KeyScript>(result)) << c.text.substr(0, 40);
            const KeyScript& script = std::get<KeyScript>(result);
            EXPECT_EQ(script.tokens.size(), c.tokens);
            EXPECT_EQ(script.keys + c.keys_before, most_script_keys);
            continue;
        }
        const auto* error = std::get_if<KeyScriptError>(&result);
        ASSERT_NE(error, nullptr) << c.text.substr(0, 40);
        EXPECT_EQ(error->line, c.line);
        EXPECT_EQ(error->column, c.column);
        EXPECT_NE(error->message.find("10000000 keys"), std::string::npos) << error->message;
    }
}

TEST(KeyScript, ErrorMessageNamesTheToken) {
    auto result = parse_key_script("Enter Rigth");
    ASSERT_TRUE(std::holds_alternative<KeyScriptError>(result));
    EXPECT_NE(std::get<KeyScriptError>(result).message.find("Rigth"), std::string::npos);
}

}  // namespace
}  // namespace morvantis::host
