#pragma once
// The story source's parser, shared by the files that make it up: story_source.cpp reads the lines,
// story_references.cpp resolves what a line refers to (scenes, pages, messages, pictures).
#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "kit/source_tokens.h"
#include "kit/story_source.h"

namespace morvantis::kit::story_parsing {

inline const std::set<std::string, std::less<>> keywords = {
    "flag", "actor",       "image-set", "hotspot", "scene",   "picture", "count",    "spare",  "requires",
    "show", "otherwise",   "sets",      "choice",  "message", "at",      "to",       "actors", "pass",
    "fail", "first-scene", "started",   "page",    "end",     "-",       "dead-end", "text"};

inline const std::set<std::string, std::less<>> choice_clauses = {"message", "text", "requires",
                                                                  "pass",    "fail", "sets"};
inline const std::set<std::string, std::less<>> no_stop_words = {};
inline const std::set<std::string, std::less<>> hotspot_stop_words = {"spare"};

inline bool valid_name(std::string_view s) {
    if (s.empty() || keywords.count(s) != 0) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(s[0])) return false;
    return std::all_of(s.begin(), s.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-'; });
}

template <typename T>
std::optional<Problem> failed(const Result<T>& r) {
    if (r.ok()) return std::nullopt;
    return r.problem();
}

// The names of a table of names, for "did you mean".
std::vector<std::string> names_of(const std::map<std::string, int, std::less<>>& names);

class StoryParser {
  public:
    StoryParser(const std::string& file, const StoryContext& context, const InlineTexts* texts = nullptr)
        : file_(file), context_(context), texts_(texts) {}

    std::optional<Problem> collect_names(const std::vector<TokenLine>& lines);
    std::optional<Problem> parse(const TokenLine& line);
    // What can only be told once every scene is read: the numbered page moves that lead to an empty
    // scene or past the table, for the checks (the game plays them all the same).
    void check_page_moves();
    // A page given by a scene's name must show something: an empty scene is an error at the name.
    std::optional<Problem> check_named_pages() const;
    StorySource take_result() {
        out_.lines.insert(defined_.begin(), defined_.end());
        return std::move(out_);
    }

  private:
    enum class Block { none, image_set, scene };

    std::optional<Problem> parse_actor(TokenCursor& c);
    std::optional<Problem> parse_image_set_line(TokenCursor& c, const Token& word);
    std::optional<Problem> parse_hotspot(TokenCursor& c);
    std::optional<Problem> parse_scene_line(TokenCursor& c, const Token& word);
    std::optional<Problem> parse_choice(TokenCursor& c, const Token& word);
    std::optional<Problem> parse_alternative(TokenCursor& c, std::size_t k);

    // A clause's `text` is the message written below it, given its number by the texts.
    std::uint8_t inline_text(TokenCursor& c, const Token& word);
    std::optional<Problem> message_or_text(TokenCursor& c, const Token& word,
                                           const std::set<std::string>& seen);
    Result<std::uint8_t> flag_ref(TokenCursor& c);
    Result<std::uint8_t> scene_ref(TokenCursor& c);
    Result<std::uint8_t> page_ref(TokenCursor& c, std::uint8_t actor);
    Result<std::uint8_t> message_ref(TokenCursor& c);
    Result<std::uint8_t> picture_ref(TokenCursor& c);
    Result<std::uint8_t> actor_ref(TokenCursor& c);
    std::optional<Problem> flag_list(TokenCursor& c, std::span<std::uint8_t> out,
                                     const std::set<std::string, std::less<>>& stop);
    std::optional<Problem> pair_list(TokenCursor& c, std::span<PagePair> out);
    std::optional<Problem> position(TokenCursor& c, Le16& x, Le16& y);
    Result<std::uint8_t> byte(TokenCursor& c, std::string_view what) {
        auto v = c.expect_number(0, 255, what);
        if (!v.ok()) return v.problem();
        return std::uint8_t(v.value());
    }
    // A byte read into `to`, which is left alone when the token is not one.
    std::optional<Problem> byte_into(TokenCursor& c, std::string_view what, std::uint8_t& to) {
        auto v = byte(c, what);
        if (!v.ok()) return v.problem();
        to = v.value();
        return std::nullopt;
    }
    // An actor, hotspot, image set or scene (`key`, "scene 5") is given once in a source.
    std::optional<Problem> defined_once(TokenCursor& c, const Token& at, const std::string& key) {
        if (auto [where, fresh] = defined_.emplace(key, at.line); !fresh)
            return c.problem_at(at, key + " is already given on line " + std::to_string(where->second));
        return std::nullopt;
    }
    // A clause keyword that may come once on its line, or once in its block.
    std::optional<Problem> once(TokenCursor& c, const Token& word, std::set<std::string>& seen) {
        if (!seen.insert(word.text).second) return c.problem_at(word, word.text + " is given twice");
        return std::nullopt;
    }

    const std::string& file_;
    const StoryContext& context_;
    const InlineTexts* texts_;
    StorySource out_;
    std::map<std::string, int, std::less<>> scene_numbers_;
    std::map<int, int> first_scenes_;  // actor -> its first scene, as the actor lines give it
    struct PageMove {
        std::uint8_t actor, page;
        Token at;
    };
    std::vector<PageMove> page_moves_;
    std::vector<std::pair<int, Token>> named_pages_;  // the scene, and the name that gives it
    std::map<std::string, int, std::less<>> flag_numbers_;
    std::map<std::string, int, std::less<>> actor_numbers_;
    std::map<std::string, int> defined_;  // "scene 5" -> the line that defined it

    Block block_ = Block::none;
    int block_index_ = 0;
    std::set<std::string> block_seen_;
    int choices_ = 0;
    int image_entries_ = 0;
    bool image_count_given_ = false;
};

}  // namespace morvantis::kit::story_parsing
