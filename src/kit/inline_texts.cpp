/*
 * Takes the message texts written inside a story source, below their show, otherwise and choice
 * lines, and makes them messages of the chapter. chapter_message_set leads the way: it parses the
 * messages file, tokenizes the story, has read_inline_texts collect, number and compile the texts,
 * and merges them with with_inline_texts. Problems gather in one list along the way, and the merge
 * runs only when that list is empty.
 */
#include "kit/inline_texts.h"

#include <algorithm>
#include <map>

#include "game/display/messages.h"
#include "kit/message_text.h"

namespace morvantis::kit {

namespace {

using message_text::blank;

constexpr int first_prompt = 2;  // messages 2 and 3: the game's save and load prompts
constexpr int last_prompt = 3;

// A line of nothing but spaces counts as indented by its whole length.
int indent_of(std::string_view line) {
    return int(std::min(line.find_first_not_of(' '), line.size()));
}

// The word `text` of a show, otherwise or choice line, and the number after it when there is one: a
// `text` after `message` or `picture` is a message's or a picture's name.
struct TextClause {
    // Both point into the TokenLine's own tokens, so the line must outlive the clause.
    const Token* word = nullptr;
    const Token* number = nullptr;
};

// The line must hold at least one token. "show text 7" gives the word and the number 7, "show
// text" the word alone, and "show message text" nothing, as text is a name there.
std::optional<TextClause> text_clause(const TokenLine& line) {
    const std::vector<Token>& t = line.tokens;
    if (t[0].text != "show" && t[0].text != "otherwise" && t[0].text != "choice") return std::nullopt;
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i].text != "text" || t[i - 1].text == "message" || t[i - 1].text == "picture") continue;
        TextClause clause{&t[i], nullptr};
        if (i + 1 < t.size() && parse_number(t[i + 1].text)) clause.number = &t[i + 1];
        return clause;
    }
    return std::nullopt;
}

// The lines of the text below `clause_line`: those indented further than it, the blank ones among them.
void take_lines(const std::vector<TextLine>& raw, const TokenLine& clause_line, const std::string& file,
                InlineText& text, std::set<int>& text_lines, std::vector<Problem>& found) {
    // Columns count from 1, indents from 0.
    const int clause_indent = clause_line.tokens[0].column - 1;
    std::vector<const TextLine*> block;
    // Line numbers count from 1, so the clause's number used as an index is already the line below
    // it.
    for (std::size_t k = std::size_t(clause_line.number); k < raw.size(); ++k) {
        if (blank(raw[k].text)) {
            block.push_back(&raw[k]);
            continue;
        }
        if (indent_of(raw[k].text) <= clause_indent) break;
        block.push_back(&raw[k]);
    }
    // Blank lines around it are spacing: a newline that begins or ends a text is written {nl}.
    while (!block.empty() && blank(block.back()->text)) block.pop_back();
    // Nothing but blank lines: text.lines stays empty, and read_inline_texts tells the problem.
    // Past this point the block holds a line with words, so the trimming below must stop.
    if (block.empty()) return;
    while (blank(block.front()->text)) block.erase(block.begin());
    text.first_line = block.front()->number;
    text.last_line = block.back()->number;
    // The first line sets the margin taken off every line: with an indent of 4, a line indented by
    // 6 keeps two spaces.
    text.indent = indent_of(block.front()->text);
    for (const TextLine* line : block) {
        // Blank lines inside the text are recorded too, so the set covers the whole block.
        text_lines.insert(line->number);
        const int indent = indent_of(line->text);
        if (!blank(line->text) && indent < text.indent) {
            found.push_back(source_problem(file, line->number, indent + 1,
                                           "this line of the text begins left of its first line, which "
                                           "begins at column " +
                                               std::to_string(text.indent + 1)));
            // An empty line stands in for the refused one, so that lines[i] is still source line
            // first_line + i.
            text.lines.emplace_back();
            continue;
        }
        text.lines.emplace_back(blank(line->text) ? std::string_view()
                                                  : line->text.substr(std::size_t(text.indent)));
    }
}

}  // namespace

// The plain search spares most of the work for a source without the word. A source that does not
// tokenize counts as having no texts.
bool writes_inline_texts(std::string_view source) {
    if (source.find("text") == std::string_view::npos) return false;
    const auto lines = tokenize(source, "");
    return lines.ok() && std::any_of(lines.value().begin(), lines.value().end(),
                                     [](const TokenLine& line) { return text_clause(line).has_value(); });
}

const InlineText* InlineTexts::on_line(int line) const {
    for (const InlineText& t : texts)
        if (t.line == line) return &t;
    return nullptr;
}

InlineTexts read_inline_texts(std::string_view source, const std::vector<TokenLine>& lines,
                              const std::string& file, const MessageSet* messages,
                              const std::string& messages_file, std::vector<Problem>& found) {
    InlineTexts out;
    // The raw lines are needed beside the tokens because a text keeps its spacing and blank lines.
    auto raw = split_lines(source, file);
    if (!raw.ok()) {
        found.push_back(raw.problem());
        return out;
    }
    std::vector<const Token*> numbers;  // the number each text is given, or none
    for (const TokenLine& line : lines) {
        // The tokens cover the whole source, the texts' own lines among them; a text line that
        // reads "show text" must not start another text. This works because a clause comes before
        // its lines.
        if (out.text_lines.count(line.number)) continue;
        const auto clause = text_clause(line);
        if (!clause) continue;
        InlineText text;
        text.line = clause->word->line;
        text.column = clause->word->column;
        take_lines(raw.value(), line, file, text, out.text_lines, found);
        out.texts.push_back(std::move(text));
        // Kept in step with out.texts: numbers[k] belongs to texts[k].
        numbers.push_back(clause->number);
    }
    // The numbers given first, so that a text given its own number never moves another.
    std::map<int, std::string> taken;  // number -> what gives it
    if (messages)
        for (std::size_t n = 1; n <= messages->source_lines.size(); ++n)
            if (messages->source_lines[n - 1] != 0)
                taken[int(n)] =
                    "line " + std::to_string(messages->source_lines[n - 1]) + " of " + messages_file;
    for (std::size_t k = 0; k < out.texts.size(); ++k) {
        const Token* given = numbers[k];
        if (!given) continue;
        // text_clause set the token only after parse_number accepted it, so there is a value here.
        const long n = *parse_number(given->text);
        if (n < 1 || n > max_messages) {
            found.push_back(source_problem(file, given->line, given->column,
                                           "message numbers are 1 to 99: a file holds at most 99"));
            continue;
        }
        if (const auto there = taken.find(int(n)); there != taken.end()) {
            found.push_back(source_problem(file, given->line, given->column,
                                           "message " + given->text + " is given already, on " +
                                               there->second +
                                               "; a text takes a number no other message has"));
            continue;
        }
        out.texts[k].number = int(n);
        taken[int(n)] = "line " + std::to_string(given->line) + " of " + file;
    }
    // The rest take the lowest free numbers in source order, passing over the prompts' 2 and 3.
    // With 1 and 4 taken, the first gets 5. next need not go back, since whatever lies below it is
    // taken or a prompt's.
    int next = 1;
    for (std::size_t k = 0; k < out.texts.size(); ++k) {
        if (numbers[k]) continue;
        while (taken.count(next) || (next >= first_prompt && next <= last_prompt)) ++next;
        if (next > max_messages) {
            found.push_back(source_problem(file, out.texts[k].line, out.texts[k].column,
                                           "no message number 1-99 is left for this text"));
            continue;
        }
        out.texts[k].number = next;
        taken[next] = "line " + std::to_string(out.texts[k].line) + " of " + file;
    }
    for (InlineText& text : out.texts) {
        std::vector<TextLine> text_lines;
        // Comment lines are dropped only now, with each kept line carrying its real source line,
        // so dropping them does not shift the others. The margin is already off: a # indented
        // further than the margin is part of the text.
        for (std::size_t i = 0; i < text.lines.size(); ++i)
            // A comment line, as in messages.txt, is no line of the text.
            if (text.lines[i].empty() || text.lines[i][0] != '#')
                text_lines.push_back({text.first_line + int(i), text.lines[i]});
        while (!text_lines.empty() && blank(text_lines.back().text)) text_lines.pop_back();
        // Also reached by a text made up of comment lines alone.
        if (text_lines.empty()) {
            found.push_back(source_problem(file, text.line, text.column,
                                           "this text is empty: its lines go below this line, indented "
                                           "further than it"));
            continue;
        }
        // indent + 1 is the source column where the stripped lines begin.
        message_text::compile_message(text_lines, text.indent + 1, file, text.number,
                                      {text.line, text.column}, text.bytes, text.places, found);
    }
    // The passes above each add problems in their own order. Sorting puts them in source order,
    // and chapter_message_set returns the first; stable, so problems at one place keep their
    // order.
    std::stable_sort(found.begin(), found.end(), [](const Problem& a, const Problem& b) {
        return std::pair{a.line, a.column} < std::pair{b.line, b.column};
    });
    return out;
}

Result<MessageSet> with_inline_texts(MessageSet messages, const InlineTexts& texts, const std::string& file) {
    for (const InlineText& text : texts.texts) {
        // Message n lives at index n - 1, so a number below 1 has no place to go.
        if (text.number < 1) continue;
        const auto n = std::size_t(text.number);
        if (messages.messages.size() < n) {
            messages.messages.resize(n);
            messages.places.resize(n);
            messages.source_lines.resize(n, 0);
        }
        messages.messages[n - 1] = text.bytes;
        messages.places[n - 1] = text.places;
        messages.source_lines[n - 1] = text.line;
        // Marks the message as the story's, which the size check below relies on to find the text
        // to blame.
        messages.files[int(n)] = file;
    }
    // The messages as the file holds them: the first that ends past what the game reads is told at the
    // text that pushed it there.
    std::size_t size = 0;
    const InlineText* last = nullptr;
    for (std::size_t n = 1; n <= messages.messages.size(); ++n) {
        // Each message takes one byte more than its own: messages of 10 and 20 bytes end at 11 and
        // 32.
        size += messages.messages[n - 1].size() + 1;
        // last is the nearest story text at or before message n. When a message from the messages
        // file crosses the limit, the problem is told at that text; with no story text before it,
        // the check here says nothing.
        if (const auto own = messages.files.find(int(n)); own != messages.files.end())
            for (const InlineText& text : texts.texts)
                if (text.number == int(n)) last = &text;
        if (size > message_body_limit && last)
            return source_problem(file, last->line, last->column,
                                  "message " + std::to_string(n) + " ends " + std::to_string(size) +
                                      " bytes into the messages; the game reads only the first 8192");
    }
    return messages;
}

Result<MessageSet> chapter_message_set(const std::optional<std::string>& messages,
                                       const std::string& messages_file,
                                       const std::optional<std::string>& story, const std::string& story_file,
                                       std::vector<Problem>* all) {
    MessageSet set;
    std::vector<Problem> found;
    if (messages) {
        auto parsed = parse_message_source(*messages, messages_file, &found);
        if (!parsed.ok()) {
            // The parser may return its problem without listing it; found must not be empty when
            // front() is taken.
            if (found.empty()) found.push_back(parsed.problem());
            if (all) *all = found;
            return found.front();
        }
        set = std::move(parsed).value();
    }
    // Without a story the set is the messages file's alone, or empty when that is absent too.
    if (!story) return set;
    auto lines = tokenize(*story, story_file);
    if (!lines.ok()) {
        if (all) *all = {lines.problem()};
        return lines.problem();
    }
    const InlineTexts texts =
        read_inline_texts(*story, lines.value(), story_file, messages ? &set : nullptr, messages_file, found);
    // Merging is held back on any problem, since a text refused its number could otherwise be left
    // out or overwrite another message.
    if (!found.empty()) {
        if (all) *all = found;
        return found.front();
    }
    auto merged = with_inline_texts(std::move(set), texts, story_file);
    if (!merged.ok() && all) *all = {merged.problem()};
    return merged;
}

}  // namespace morvantis::kit
