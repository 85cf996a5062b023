#pragma once
// Texts written in a story source at the scene that shows them, beside those of messages.txt:
//
//   scene 4 harbour
//     show picture 3 at 16,16 text            the alternative's text: the lines below, indented further
//       {at 18,10}The keeper climbs the stairs.
//       The lamp is cold.
//     choice pass keeper:5 text 40            with a number of its own: message 40
//       {at 22,10}{colour 14}> Light it.
//
// `text` stands in a show, otherwise or choice line where `message N` would. Its lines are the lines
// after that line that are indented further than it (blank lines among them too, the blank lines after
// the last left out); the text begins at the first one's indent and is read as a message of
// messages.txt: the same markup, {wrap}, and a line that begins with # is a comment. A text without a
// number of its own takes the lowest number that no [N] of the chapter's messages.txt gives, no text
// of the story with its own number takes and no text before it took, leaving out 2 and 3 (the game's
// save and load prompts).
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit_result.h"
#include "kit/message_source.h"
#include "kit/source_tokens.h"

namespace morvantis::kit {

struct InlineText {
    int number = 0;            // the message it is
    int line = 0, column = 0;  // the word `text`
    int first_line = 0;        // its lines in the source: first_line to last_line (0: none)
    int last_line = 0;
    int indent = 0;                  // the spaces before the text on its lines
    std::vector<std::string> lines;  // first_line to last_line, the indent taken off
    Bytes bytes;
    std::vector<SourcePlace> places;  // for every byte, the story source's character
};

struct InlineTexts {
    std::vector<InlineText> texts;  // in the order of the source
    std::set<int> text_lines;       // the source lines that belong to texts: none of them is a story line
    // The text the clause on `line` writes, or none.
    const InlineText* on_line(int line) const;
};

// Every text of a story source (`lines`: its lines as tokens), numbered around `messages` (the
// chapter's messages.txt, `messages_file`; none: no message is taken) and compiled. Every problem, at
// the source's line and column, goes into `found`, in the order of the source.
InlineTexts read_inline_texts(std::string_view source, const std::vector<TokenLine>& lines,
                              const std::string& file, const MessageSet* messages,
                              const std::string& messages_file, std::vector<Problem>& found);

// Whether a story source writes a text: a show, otherwise or choice line with `text`.
bool writes_inline_texts(std::string_view source);

// `messages` with each text at its number (its places in `file`, the story source), within the 8,192
// bytes the game reads.
Result<MessageSet> with_inline_texts(MessageSet messages, const InlineTexts& texts, const std::string& file);

// A chapter's messages: its messages.txt (none: not there) with the texts its story source writes
// (none: no story). `all`, when given, gets every problem of both, messages.txt's first.
Result<MessageSet> chapter_message_set(const std::optional<std::string>& messages,
                                       const std::string& messages_file,
                                       const std::optional<std::string>& story, const std::string& story_file,
                                       std::vector<Problem>* all = nullptr);

}  // namespace morvantis::kit
