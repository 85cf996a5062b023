#include <gtest/gtest.h>

#include "kit/message_source.h"
#include "kit/text_fit.h"

namespace morvantis::kit {
namespace {

Bytes compile(const std::string& source) {
    auto set = parse_message_source(source, "m.txt");
    // The streamed text is evaluated only when the check fails, so problem() is not called on a
    // good set. Two sources that both fail would compare equal as empty Bytes, but this
    // expectation has already failed the test by then.
    EXPECT_TRUE(set.ok()) << set.problem().describe();
    return set.ok() ? message_set_file(set.value()) : Bytes{};
}

// Decompiles a file and compiles the source again.
void expect_round_trip(const Bytes& file) {
    auto set = read_message_file(file, "texte1.bin");
    // A fatal failure here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(set.ok()) << set.problem().describe();
    const std::string source = print_message_source(set.value());
    EXPECT_EQ(compile(source), file) << source;
}

TEST(MessageSource, MarkupAccentsAndLinesBecomeTheGamesBytes) {
    const Bytes good = compile(
        "# a comment\n"
        "[1]\n"
        "{at 19,12}{colour 14}Ära\n"
        "ça{nl}x\n"
        "\n"
        "\n"
        "[3]\n"
        "{code 139}{colour-byte 126}\n");
    // {at 19,12} becomes 31, then 64 plus the row and 65 plus the column; {colour 14} becomes 27
    // and 56 + 14. A line break and {nl} both give 13, while the blank lines before [3] give
    // nothing. Each message ends with 127.
    const Bytes expected_body = {31,  64 + 19, 65 + 12, 27,  56 + 14, 128, 'r',
                                 'a', 13,      129,     'a', 13,      'x', 127,
                                 127,  // message 2, skipped in the source, is empty
                                 139, 27,      126,     127};
    // The body follows a header of 5 bytes. This must stop the test on a mismatch, since
    // good.begin() + 5 would be out of range if compile() had returned empty Bytes.
    ASSERT_EQ(good.size(), 5 + expected_body.size());
    EXPECT_EQ(Bytes(good.begin() + 5, good.end()), expected_body);
}

TEST(MessageSource, DecompiledFilesCompileToTheSameBytes) {
    // Everything a well-formed file can hold, the awkward cases included: a line that begins like a
    // comment or a message number, trailing spaces, newlines at the end and alone, an empty message,
    // the second colour spelling, second copies of letters and blank glyphs, a header of its own.
    const std::vector<Bytes> messages = {
        {'#', '1', 13, '[', '2', ']', 13, '%', 'x'},
        {'e', 'n', 'd', ' ', ' ', 13, ' '},
        {'A', 13, 13},
        {13},
        {},
        {27, 120, 'A', 27, 56, 31, 88, 104, 144, 229, 94, 123, 125, 126, 32},
        {' ', ' ', 'x'},
        // Code 27 with the colour byte 127: colour 15 to the printer, the end of the message to the
        // search for the messages' starts.
        {'A', 27},
        {'B'},
    };
    Bytes file = message_file(messages);
    {
        auto set = read_message_file(file, "texte1.bin");
        ASSERT_TRUE(set.ok()) << set.problem().describe();
        EXPECT_EQ(set.value().messages.size(), messages.size());
        // Message 8 is 'A', 27 and then the closing 127, which the source has to spell out as a
        // colour byte instead of dropping it.
        EXPECT_NE(print_message_source(set.value()).find("[8]\nA{colour-byte 127}\n"), std::string::npos);
    }
    expect_round_trip(file);
    // Changes the first and last header bytes. The round trip compares whole files, so the printed
    // source has to carry an unusual header along.
    file[0] = 0xEE;
    file[4] = 0x11;
    expect_round_trip(file);
}

TEST(MessageSource, BadSourcesNameTheLineAndColumn) {
    const std::string ninety_nine = [] {
        std::string s;
        for (int n = 1; n <= 99; ++n) s += "[" + std::to_string(n) + "]\nx\n";
        return s;
    }();
    // Lines and columns count from 1, and columns count characters, not bytes. The long message is
    // 8192 letters plus its end byte, 8193 in all, one more than fits.
    const struct {
        std::string source;
        std::string problem;
    } cases[] = {
        {"[1]\nCafé\n", "m.txt:2:4: the font has no glyph for 'é' (U+00E9)"},
        {"[1]\nab\tc\n", "m.txt:2:3: the font has no glyph for U+0009"},
        {"[1]\nx{bold}\n", "m.txt:2:2: unknown markup {bold}"},
        {"[1]\n{at 25,0}\n", "m.txt:2:1: {at R,C} needs a row 0-24 and a column 0-39, not 25,0"},
        {"[1]\n{colour 16}\n", "m.txt:2:1: {colour} needs a colour index from 0 to 15, not 16"},
        {"[1]\n{colour-byte 128}\n", "m.txt:2:1: {colour-byte} needs a colour byte from 112 to 127"},
        {"[1]\n{colour-byte 127}x\n", "m.txt:1:1: message 1: {colour-byte 127} ends its message"},
        {"[1]\n{code 127}\n", "m.txt:2:1: {code 127} is the end of a message"},
        {"[1]\nab{colour 3\n", "m.txt:2:3: this { is not closed"},
        {"hello\n[1]\n", "m.txt:1:1: text before the first message number"},
        {"[2]\n[1]\n", "m.txt:2:2: message 1 comes after message 2"},
        {ninety_nine + "[100]\n", "m.txt:199:2: message numbers are 1 to 99"},
        {"[1]\n" + std::string(8192, 'a') + "\n", "m.txt:1:1: message 1 ends 8193 bytes into the messages"},
        {"[1]\n\xC3\n", "m.txt:2:1: this is not UTF-8 text"},
    };
    for (const auto& c : cases) {
        auto set = parse_message_source(c.source, "m.txt");
        ASSERT_FALSE(set.ok()) << c.problem;
        // Only the beginning is compared, so a description may go on after the expected part.
        EXPECT_EQ(set.problem().describe().substr(0, c.problem.size()), c.problem);
    }
}

TEST(MessageSource, EveryProblemIsToldAtItsOwnLineAndColumnWithTheMend) {
    // Each source and every problem it has, in order.
    const struct {
        std::string source;
        std::vector<std::string> problems;
    } cases[] = {
        // Typographic characters get the plain ones the font has; each is told, at its own column.
        {"[1]\nIt\u2019s late \u2014 go\u2026\n[2]\nCaf\u00e9\n",
         {"m.txt:2:3: the font has no glyph for '\u2019' (U+2019); write ' instead",
          "m.txt:2:11: the font has no glyph for '\u2014' (U+2014); write - instead",
          "m.txt:2:15: the font has no glyph for '\u2026' (U+2026); write ... instead",
          "m.txt:4:4: the font has no glyph for '\u00e9' (U+00E9)"}},
        // After {wrap} the column is the source's, not the filled line's, on every source line.
        {"[1]\n{wrap}{at 18,10}one two three four five six seven eight nine t\u00e9n\nand \u00e9 here\n",
         {"m.txt:2:63: the font has no glyph for '\u00e9' (U+00E9)",
          "m.txt:3:5: the font has no glyph for '\u00e9' (U+00E9)"}},
        // A message number without its ] is told at its own line, and the reading goes on.
        {"[1]\nx\n[9\nok\n[10] the text\ny{bold}\n",
         {"m.txt:3:3: [9 is not closed by ]: message 9 begins with [9] alone on its line",
          "m.txt:5:5: [10] begins message 10 alone on its line (a comment may follow); its text goes on the "
          "lines after it",
          "m.txt:6:2: unknown markup {bold}; the markup is {colour N}, {at R,C}, {nl}, {code N}, "
          "{colour-byte B} and {wrap}"}},
        // Its lines are message 9's, not the message's before it: nothing wrong is made of them, and a
        // mistake of their own is told; with a number that does not rise they are passed over.
        {"[1]\nx\n[9 named\n{wrap}{at 18,10}a text as it should be\n[10 next]\nb\u00e9\n",
         {"m.txt:3:3: [9 is not closed by ]: message 9 begins with [9] alone on its line",
          "m.txt:6:2: the font has no glyph for '\u00e9' (U+00E9)"}},
        {"[5]\nx\n[3 back\n{wrap}{at 18,10}y\n[6]\nz\n",
         {"m.txt:3:3: [3 is not closed by ]: message 3 begins with [3] alone on its line"}},
        {"[1]\nfirst {wrap} not\n",
         {"m.txt:2:7: {wrap} fills a whole message: it stands first on the message's first line"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::vector<Problem> all;
        auto set = parse_message_source(c.source, "m.txt", &all);
        ASSERT_FALSE(set.ok());
        std::vector<std::string> told;
        for (const Problem& p : all) told.push_back(p.describe());
        EXPECT_EQ(told, c.problems);
        EXPECT_EQ(set.problem().describe(), c.problems.front());
    }
}

TEST(TextFit, AWrappedTextOffTheAreaIsNamedAtTheSourceCharacter) {
    // From column 30 each row holds three words of two letters or two of three; the seventh row, which
    // is off the area, begins with w16, on the source's third line.
    const std::string source =
        "[1]\n{wrap}{at 18,30}w1 w2 w3 w4 w5 w6 w7 w8 w9 w10\n"
        "w11 w12 w13 w14 w15 w16 w17 w18\n";
    auto set = parse_message_source(source, "m.txt");
    ASSERT_TRUE(set.ok()) << set.problem().describe();
    const auto off = messages_off_the_text_area(set.value(), "m.txt");
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].line, 3);
    EXPECT_EQ(off[0].column, 1 + int(std::string("w11 w12 w13 w14 w15 ").size()));
    EXPECT_NE(off[0].text.find("at row 24, column 30"), std::string::npos) << off[0].text;
}

TEST(MessageFile, MalformedFilesNameTheByteOffset) {
    // The header takes 5 bytes, so index n of the body is byte n + 5 in the expected problems.
    const auto with_body = [](Bytes body) {
        Bytes file = bin_header('T');
        file.insert(file.end(), body.begin(), body.end());
        return file;
    };
    Bytes hundred;
    for (int n = 0; n < 100; ++n) hundred.insert(hundred.end(), {'x', 127});
    // Several values lie just past a limit: 72 follows colour 15 (56 + 15 = 71), and 89 follows
    // row 24 (64 + 24 = 88). In the run of one hundred messages, 99 take 198 bytes, so the last
    // one's 'x' is at byte 203 and its end byte at the reported 204.
    const struct {
        Bytes file;
        std::string problem;
    } cases[] = {
        {Bytes{1, 2, 3}, "t.bin: too short for a message file"},
        {with_body({'a', 127, 'b'}), "t.bin: byte 8: message 2 is not closed by the byte 127"},
        {with_body({'a', 5, 127}), "t.bin: byte 6: message 1: byte 5 has no glyph"},
        {with_body({'a', 230, 127}), "t.bin: byte 6: message 1: byte 230 has no glyph"},
        {with_body({'a', 127, 27, 72, 127}), "t.bin: byte 7: message 2: a colour code without a colour byte"},
        {with_body({27, 128, 127}), "t.bin: byte 5: message 1: a colour code without a colour byte"},
        {with_body({31, 89, 65, 127}), "t.bin: byte 5: message 1: a move code without a row 64-88"},
        {with_body({31, 64}), "t.bin: byte 5: message 1: a move code"},
        {with_body(hundred), "t.bin: byte 204: a 100th message"},
        {with_body(Bytes(8193, 'a')), "t.bin: byte 8197: the messages take 8193 bytes"},
    };
    for (const auto& c : cases) {
        auto set = read_message_file(c.file, "t.bin");
        ASSERT_FALSE(set.ok()) << c.problem;
        EXPECT_EQ(set.problem().describe().substr(0, c.problem.size()), c.problem);
    }
}

}  // namespace
}  // namespace morvantis::kit

namespace morvantis::kit {
namespace {

Bytes text(const std::string& markup) {
    auto bytes = compile_message_text(markup);
    EXPECT_TRUE(bytes.ok()) << bytes.problem().describe();
    return bytes.ok() ? bytes.value() : Bytes{};
}

TEST(TextFit, ATextOffTheTextAreaIsNamedAtItsSourceLine) {
    const std::string wide(62, 'x');
    const std::string source = "# texts\n[1]\n{at 18,10}" + wide +
                               "\n[2]\n{at 18,10}a\nb\nc\nd\ne\nf\ng\nh\n"
                               "[4]\n{at 18,10}Six lines\nfit in\nthe text\narea,\n29 columns of\n"
                               "them: abcdefghijklmnopqrs\n[5]\n{at 17,10}x\n[6]\n{at 20,5}x\n";
    auto set = parse_message_source(source, "m.txt");
    ASSERT_TRUE(set.ok()) << set.problem().describe();
    std::vector<std::string> found;
    for (const Problem& p : messages_off_the_text_area(set.value(), "m.txt")) found.push_back(p.describe());
    const std::vector<std::string> expected = {
        "m.txt:3:40: message 1 runs out of the text area (rows 18-23, columns 10-38) at row 18, column 39",
        "m.txt:11:1: message 2 runs out of the text area (rows 18-23, columns 10-38) at row 24, column 10",
        "m.txt:21:11: message 5 runs out of the text area (rows 18-23, columns 10-38) at row 17, column 10",
        "m.txt:23:10: message 6 runs out of the text area (rows 18-23, columns 10-38) at row 20, column 5",
    };
    EXPECT_EQ(found, expected);
}

TEST(TextFit, AChoiceFollowsItsScenesTextAndMustNotWriteOverIt) {
    const Bytes scene = text("{at 18,10}One line\nand a second");
    // The second line has 12 characters from column 10, so a choice without its own {at} continues
    // at row 19, column 22.
    const PrintedText printed = print_message_text(scene, text_area_start());
    EXPECT_TRUE(printed.cells.count({19, 10}));
    EXPECT_EQ(printed.after.row, 19);

    // Placed below the scene's text, or running on after it: fits.
    EXPECT_FALSE(text_overflow(text("{at 21,10}> Go"), printed.after, printed.cells));
    EXPECT_FALSE(text_overflow(text(" > Go"), printed.after, printed.cells));
    // Placed on its second line.
    const auto over = text_overflow(text("{at 19,10}> Go"), printed.after, printed.cells);
    ASSERT_TRUE(over);
    EXPECT_EQ(describe_overflow(*over), "writes over its scene's text at row 19, column 10");
    // Running on past the area's last column.
    const auto wide = text_overflow(text(" > Go on to the end of it all"), printed.after, printed.cells);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->cell, (TextCell{19, 39}));
}

}  // namespace
}  // namespace morvantis::kit

namespace morvantis::kit {
namespace {

TEST(MessageSource, WrapFillsAParagraphIntoTheTextAreaFromItsColumn) {
    const std::string words =
        "Dusk at Brindle market. A gust tears Captain Sela's sea chart out of Wren's "
        "hands, and a big grey gull flies off with it.";
    EXPECT_EQ(compile("[1]\n{wrap}{at 18,10}{colour 14}" + words + "\n\nThe end.\n"),
              compile("[1]\n{at 18,10}{colour 14}Dusk at Brindle market. A\ngust tears Captain Sela's sea\n"
                      "chart out of Wren's hands,\nand a big grey gull flies off\nwith it.\nThe end.\n"));
    // From column 30 only nine columns are left; the words come from several source lines.
    EXPECT_EQ(compile("[1]\n{wrap}{at 20,30}one two three\nfour five\n"),
              compile("[1]\n{at 20,30}one two\nthree\nfour five\n"));
    auto set =
        parse_message_source("[1]\n{wrap}{at 18,10}" + words + " " + words + " " + words + "\n", "m.txt");
    ASSERT_TRUE(set.ok());
    EXPECT_EQ(messages_off_the_text_area(set.value(), "m.txt").size(), 1u)
        << "three paragraphs' worth still run past the sixth row";
}

}  // namespace
}  // namespace morvantis::kit
