#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "programs/morvantis/command_line.h"

namespace morvantis {
namespace {

std::variant<CommandLine, CommandLineError> parse(std::vector<std::string_view> arguments) {
    return parse_command_line(arguments);
}

CommandLine accepted(std::vector<std::string_view> arguments) {
    auto result = parse(arguments);
    if (const auto* error = std::get_if<CommandLineError>(&result)) ADD_FAILURE() << error->message;
    return std::holds_alternative<CommandLine>(result) ? std::get<CommandLine>(result) : CommandLine{};
}

TEST(CommandLine, DefaultsWithoutArguments) {
    const CommandLine c = accepted({});
    EXPECT_EQ(c.data_directory, ".");
    EXPECT_FALSE(c.headless);
    EXPECT_TRUE(c.keys_file.empty());
    EXPECT_TRUE(c.screen_png.empty() && c.screen_raw.empty() && c.state_json.empty());
    EXPECT_TRUE(c.audio_wav.empty() && c.speaker_log.empty() && c.frames_directory.empty());
    EXPECT_EQ(c.memory_kb, 600u);
    EXPECT_FALSE(c.help || c.version);
}

TEST(CommandLine, EveryOptionReachesItsField) {
    const CommandLine c = accepted({"--data", "d", "--headless", "--keys", "-", "--screen-png", "s.png",
                                    "--screen-raw", "s.raw", "--state-json", "s.json", "--audio-wav", "a.wav",
                                    "--speaker-log", "s.log", "--frames", "f", "--memory-kb", "97"});
    EXPECT_EQ(c.data_directory, "d");
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.keys_file, "-");
    EXPECT_EQ(c.screen_png, "s.png");
    EXPECT_EQ(c.screen_raw, "s.raw");
    EXPECT_EQ(c.state_json, "s.json");
    EXPECT_EQ(c.audio_wav, "a.wav");
    EXPECT_EQ(c.speaker_log, "s.log");
    EXPECT_EQ(c.frames_directory, "f");
    EXPECT_EQ(c.memory_kb, 97u);

    const CommandLine w = accepted({"--scale=2", "--fullscreen", "--volume", "40", "--mute", "--data=x y",
                                    "--aspect", "square", "--integer-scaling", "--record", "r.keys"});
    EXPECT_EQ(w.window.scale, 2);
    EXPECT_TRUE(w.window.fullscreen);
    EXPECT_EQ(w.window.volume_percent, 40);
    EXPECT_TRUE(w.window.mute);
    EXPECT_EQ(w.window.aspect, host::WindowAspect::square);
    EXPECT_TRUE(w.window.integer_scaling);
    EXPECT_EQ(w.window.record_path, "r.keys");
    EXPECT_EQ(w.data_directory, "x y");
    EXPECT_EQ(accepted({"--aspect=4:3"}).window.aspect, host::WindowAspect::four_three);
}

TEST(CommandLine, HelpAndVersionNeedNothingElse) {
    EXPECT_TRUE(accepted({"--help"}).help);
    EXPECT_TRUE(accepted({"--version"}).version);
    EXPECT_TRUE(accepted({"--frames", "f", "--help"}).help);  // asking for help is never a usage error
}

TEST(CommandLine, MemoryBoundaries) {
    EXPECT_EQ(accepted({"--memory-kb", "0"}).memory_kb, 0u);
    EXPECT_EQ(accepted({"--memory-kb", "4194303"}).memory_kb, 4194303u);  // the most whose bytes fit 32 bits
}

struct BadCase {
    std::vector<std::string_view> arguments;
    const char* named;  // the message names this
};
void PrintTo(const BadCase& c, std::ostream* os) {
    for (std::string_view a : c.arguments) *os << a << ' ';
}

class CommandLineErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(CommandLineErrors, AreUsageErrorsThatSayWhat) {
    auto result = parse(GetParam().arguments);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(result));
    EXPECT_NE(std::get<CommandLineError>(result).message.find(GetParam().named), std::string::npos)
        << std::get<CommandLineError>(result).message;
}

INSTANTIATE_TEST_SUITE_P(
    All, CommandLineErrors,
    ::testing::Values(BadCase{{"--bogus"}, "--bogus"}, BadCase{{"-x"}, "-x"}, BadCase{{"stray"}, "stray"},
                      BadCase{{"--data"}, "--data"}, BadCase{{"--keys="}, "--keys"},
                      BadCase{{"--memory-kb", "lots"}, "lots"}, BadCase{{"--memory-kb", "-1"}, "-1"},
                      BadCase{{"--memory-kb", "4194304"}, "--memory-kb"},
                      BadCase{{"--scale", "0"}, "--scale"}, BadCase{{"--volume", "101"}, "--volume"},
                      BadCase{{"--headless=yes"}, "--headless"},
                      BadCase{{"--audio-wav", "a.wav"}, "--headless"},
                      BadCase{{"--speaker-log", "l"}, "--headless"}, BadCase{{"--frames", "f"}, "--headless"},
                      BadCase{{"--aspect", "16:9"}, "16:9"},
                      BadCase{{"--headless", "--record", "r.keys"}, "--record"}));

TEST(CommandLine, UsageListsEveryOption) {
    const std::string usage = usage_text();
    for (const char* option : {"--data DIR", "--headless", "--keys FILE", "--screen-png FILE",
                               "--screen-raw FILE", "--state-json FILE", "--audio-wav FILE",
                               "--speaker-log FILE", "--frames DIR", "--memory-kb N", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace morvantis
