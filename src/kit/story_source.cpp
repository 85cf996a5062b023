// Story sources read into the four tables, and story files read as they stand. A source is read in two
// passes: the first collects the names of flags and actors, so that a name may be used before the line
// that gives it. (Writing a source back is story_printer.cpp.)
#include "kit/story_source.h"

#include <algorithm>
#include <set>

#include "common/quote_input.h"
#include "kit/source_tokens.h"
#include "kit/story_parser.h"

namespace morvantis::kit {

namespace story_parsing {

// Fills the lookup maps that parse() depends on, so it must run first. Scenes get a loop of their
// own before flags and actors, because an actor's first-scene may be a scene's name from any line.
std::optional<Problem> StoryParser::collect_names(const std::vector<TokenLine>& lines) {
    for (const TokenLine& line : lines) {
        TokenCursor c(line, file_);
        if (!c.accept("scene")) continue;
        auto n = c.expect_number(0, scene_count - 1, "a scene index");
        if (!n.ok()) return n.problem();
        // The name is optional; a scene given by its number alone adds nothing to the maps.
        const Token* t = c.peek();
        if (t == nullptr) continue;
        if (!valid_name(t->text))
            return c.problem_here("\"" + quote_input(t->text) + "\" is not a name: letters, digits, _ and -");
        // emplace leaves an existing entry alone, so the problem can quote the earlier number:
        // after "scene 4 cellar", a line "scene 9 cellar" is told that cellar is scene 4 already.
        if (const auto [where, fresh] = scene_numbers_.emplace(t->text, int(n.value())); !fresh)
            return c.problem_here("scene " + t->text + " is scene " + std::to_string(where->second) +
                                  " already");
        out_.names.scenes[int(n.value())] = t->text;
    }
    // Numbers the source gives to flags itself. Flags without one wait in the list below until all
    // of these are known, so that none is handed out twice.
    std::set<int> taken;
    std::vector<const TokenLine*> unnumbered;
    for (const TokenLine& line : lines) {
        TokenCursor c(line, file_);
        // Read without a null test: every line passed in must hold at least one token.
        const std::string& word = c.peek()->text;
        if (word != "flag" && word != "actor") continue;
        c.take();
        if (word == "actor") {
            auto n = c.expect_number(1, actor_count, "an actor number");
            if (!n.ok()) return n.problem();
            // The name may be left out, so a keyword or a number in this place starts the actor's
            // clauses. parse_actor makes the same test to skip the name, and the two must stay
            // alike.
            if (const Token* t = c.peek();
                t != nullptr && !keywords.count(t->text) && !parse_number(t->text)) {
                if (!valid_name(t->text))
                    return c.problem_here("\"" + quote_input(t->text) +
                                          "\" is not a name: letters, digits, _ and -");
                if (!actor_numbers_.emplace(t->text, int(n.value())).second)
                    return c.problem_here("actor name " + t->text + " is given twice");
                out_.names.actors[int(n.value())] = t->text;
            }
            while (!c.at_end() && !c.accept("first-scene")) c.take();
            // The line has no first-scene, or nothing follows the word. Nothing is stored, and
            // parse_actor reports the second case when it reads the line in full.
            if (c.at_end()) continue;
            // Keeps the first scene early, so that page_ref can turn a scene's name into a page
            // before the actor's line is parsed. A word that is neither a name nor a number is
            // skipped here and reported by scene_ref.
            if (const auto s = scene_numbers_.find(c.peek()->text); s != scene_numbers_.end())
                first_scenes_[int(n.value())] = s->second;
            else if (const auto v = parse_number(c.peek()->text))
                first_scenes_[int(n.value())] = int(*v);
            continue;
        }
        auto name = c.expect_token("a flag name");
        if (!name.ok()) return name.problem();
        if (!valid_name(name.value()->text))
            return c.problem_at(*name.value(), "\"" + quote_input(name.value()->text) +
                                                   "\" is not a name: letters, digits, _ and -");
        // Flags still waiting for a number are found here too, since they are entered with a
        // placeholder.
        if (flag_numbers_.count(name.value()->text))
            return c.problem_at(*name.value(), "flag " + name.value()->text + " is named twice");
        if (c.at_end()) {
            // 0 is a placeholder that reserves the name against a second use; the loop at the end
            // replaces it with a real number.
            flag_numbers_[name.value()->text] = 0;
            unnumbered.push_back(&line);
            continue;
        }
        // Starts at 1 because 0 is what flag_ref returns for "-", a slot without a flag.
        auto n = c.expect_number(1, flag_count - 1, "a flag number");
        if (!n.ok()) return n.problem();
        if (auto end = c.expect_end(); !end.ok()) return end.problem();
        if (!taken.insert(int(n.value())).second)
            return c.problem_at(*name.value(), "flag " + std::to_string(n.value()) + " has a name already");
        flag_numbers_[name.value()->text] = int(n.value());
    }
    // Unnumbered flags get the lowest free numbers in source order. If 1 and 3 are taken, three
    // such flags become 2, 4 and 5.
    int next = 1;
    for (const TokenLine* line : unnumbered) {
        while (taken.count(next)) ++next;
        // Tested before the number is used, so a source with too many flags stops here and none
        // gets a number outside the range.
        if (next >= flag_count)
            return source_problem(file_, line->number, line->tokens[0].column,
                                  "no flag number 1-255 is left");
        // The first token is the word flag, so the second is the name; the first loop has checked
        // it.
        flag_numbers_[line->tokens[1].text] = next;
        taken.insert(next);
    }
    // The reverse map is built last, when no placeholder 0 is left in flag_numbers_.
    for (const auto& [name, n] : flag_numbers_) out_.names.flags[n] = name;
    return std::nullopt;
}

// Reads one line of the second pass. Scene and image-set lines open a block, and the lines after
// them are read according to block_, so lines must come in source order.
std::optional<Problem> StoryParser::parse(const TokenLine& line) {
    TokenCursor c(line, file_);
    const Token& word = c.take();
    if (word.text == "flag") return std::nullopt;  // the first pass read it whole
    if (word.text == "actor" || word.text == "image-set" || word.text == "hotspot" || word.text == "scene") {
        // Each of these words ends the open block. After an actor or hotspot line none is open, so
        // a stray picture or show line is refused and not added to an earlier block.
        block_ = Block::none;
        if (word.text == "actor") return parse_actor(c);
        if (word.text == "hotspot") return parse_hotspot(c);
        const bool scene = word.text == "scene";
        auto n = scene ? c.expect_number(0, scene_count - 1, "a scene index")
                       : c.expect_number(first_image_set, first_image_set + image_set_count - 1,
                                         "an image-set number");
        if (!n.ok()) return n.problem();
        if (scene && !c.at_end()) c.take();  // its name, which the first pass read
        if (auto end = c.expect_end(); !end.ok()) return end.problem();
        if (auto p = defined_once(c, word, word.text + " " + std::to_string(n.value()))) return p;
        block_ = scene ? Block::scene : Block::image_set;
        // Index into the table: image sets count from first_image_set and are shifted down to 0,
        // while scene numbers already start there.
        block_index_ = int(n.value()) - (scene ? 0 : first_image_set);
        // These belong to a single block. If they were kept, a second scene would inherit the
        // first one's choices and the words it has already used.
        block_seen_.clear();
        choices_ = 0;
        image_entries_ = 0;
        image_count_given_ = false;
        return std::nullopt;
    }
    if (block_ == Block::image_set) return parse_image_set_line(c, word);
    if (block_ == Block::scene) return parse_scene_line(c, word);
    return c.problem_at(
        word, "\"" + quote_input(word.text) + "\" here: expected flag, actor, image-set, hotspot or scene");
}

// An actor is one line: number, optional name, then clauses in whatever order, each written
// straight into the record. Clauses that are left out keep the value the record already has.
std::optional<Problem> StoryParser::parse_actor(TokenCursor& c) {
    const Token* at = c.peek();  // none at the end of the line, where the number is reported missing
    auto n = c.expect_number(1, actor_count, "an actor number");
    if (!n.ok()) return n.problem();
    if (auto p = defined_once(c, *at, "actor " + std::to_string(n.value()))) return p;
    // The first pass has checked and stored this name, so it is only stepped over.
    if (const Token* t = c.peek(); t != nullptr && !keywords.count(t->text) && !parse_number(t->text))
        c.take();
    ActorRecord& actor = out_.story.actors[std::size_t(n.value() - 1)];
    std::set<std::string> seen;
    while (!c.at_end()) {
        const Token& word = c.take();
        if (auto p = once(c, word, seen)) return p;
        std::optional<Problem> p;
        if (word.text == "first-scene") {
            auto scene = scene_ref(c);
            if (!scene.ok()) return scene.problem();
            actor.first_scene = scene.value();
        } else if (word.text == "started") {
            p = byte_into(c, "0 or 1", actor.started);
        } else if (word.text == "page") {
            if (c.accept("end")) {
                actor.page = page_end_marker;
            } else {
                // The page is worked out from first_scenes_, not from the record being filled, so
                // page may stand before first-scene on the same line.
                auto page = page_ref(c, std::uint8_t(n.value()));
                if (!page.ok()) return page.problem();
                actor.page = page.value();
            }
        } else if (word.text == "spare") {
            p = byte_into(c, "a byte", actor.spare);
        } else {
            return c.problem_at(word, "\"" + quote_input(word.text) +
                                          "\": an actor has first-scene, started, page and spare");
        }
        if (p) return p;
    }
    return std::nullopt;
}

// Picture lines may repeat and fill the slots in order; count and spare may each appear once in a
// block.
std::optional<Problem> StoryParser::parse_image_set_line(TokenCursor& c, const Token& word) {
    ImageSetRecord& set = out_.story.image_sets[std::size_t(block_index_)];
    if (word.text == "picture") {
        if (image_entries_ == 6) return c.problem_at(word, "an image set holds six picture numbers at most");
        const auto i = std::size_t(image_entries_);
        auto picture = picture_ref(c);
        if (!picture.ok()) return picture.problem();
        set.pictures[i] = picture.value();
        if (c.accept("at")) {
            // The sixth picture is refused a position before the position arrays are indexed with
            // 5.
            if (i == 5) return c.problem_at(word, "the sixth picture number of a set has no position");
            if (auto problem = position(c, set.picture_x[i], set.picture_y[i])) return problem;
        }
        if (auto end = c.expect_end(); !end.ok()) return end.problem();
        // Counted after the whole line is accepted, so image_entries_ is also the index of the
        // next free slot.
        ++image_entries_;
        // Without a count line the count follows the pictures, so three of them give 3. A count
        // line wins wherever it stands: "count 2" before three pictures leaves 2.
        if (!image_count_given_) set.count = std::uint8_t(std::min(image_entries_, image_set_count));
        return std::nullopt;
    }
    if (word.text == "count" || word.text == "spare") {
        if (auto p = once(c, word, block_seen_)) return p;
        const bool count = word.text == "count";
        if (auto p = byte_into(c, count ? "a picture count" : "a byte", count ? set.count : set.spare))
            return p;
        if (count) image_count_given_ = true;
        if (auto end = c.expect_end(); !end.ok()) return end.problem();
        return std::nullopt;
    }
    return c.problem_at(
        word, "\"" + quote_input(word.text) + "\" in an image set: expected picture, count or spare");
}

std::optional<Problem> StoryParser::parse_hotspot(TokenCursor& c) {
    const Token* at_token = c.peek();  // none at the end of the line, where the number is reported missing
    auto n = c.expect_number(1, hotspot_count, "a hotspot number");
    if (!n.ok()) return n.problem();
    if (auto p = defined_once(c, *at_token, "hotspot " + std::to_string(n.value()))) return p;
    HotspotRecord& h = out_.story.hotspots[std::size_t(n.value() - 1)];
    // The word at in this place means that the hotspot has no name, so at itself cannot serve as
    // one.
    if (const Token* name = c.peek(); name != nullptr && name->text != "at") {
        if (!valid_name(name->text))
            return c.problem_here(
                "\"" + quote_input(name->text) +
                "\" is not a name: letters, digits, _ and -; a hotspot's name comes before at");
        // The map goes from number to name, so finding a duplicate name means looking through all
        // entries.
        for (const auto& [other, given] : out_.names.hotspots)
            if (given == name->text)
                return c.problem_here("hotspot " + given + " is hotspot " + std::to_string(other) +
                                      " already");
        out_.names.hotspots[int(n.value())] = c.take().text;
    }
    // The two corners are required and come in this fixed order; only the clauses after them may
    // be arranged freely.
    if (auto p = failed(c.expect("at"))) return p;
    if (auto p = position(c, h.x1, h.y1)) return p;
    if (auto p = failed(c.expect("to"))) return p;
    if (auto p = position(c, h.x2, h.y2)) return p;
    std::set<std::string> seen;
    while (!c.at_end()) {
        const Token& word = c.take();
        if (auto p = once(c, word, seen)) return p;
        if (word.text == "actors") {
            for (std::size_t i = 0; !c.at_end() && !hotspot_stop_words.count(c.peek()->text); ++i) {
                // Tested before "-" is accepted, so a sixth entry is refused even if it is only a
                // dash.
                if (i == h.actor_numbers.size()) return c.problem_here("a hotspot lists five actors at most");
                // A dash uses up a slot without writing to it: "actors 2 - 5" fills slots 0 and 2
                // and leaves slot 1 as it was.
                if (c.accept("-")) continue;
                auto a = actor_ref(c);
                if (!a.ok()) return a.problem();
                h.actor_numbers[i] = a.value();
            }
        } else if (word.text == "spare") {
            if (auto p = byte_into(c, "a byte", h.spare)) return p;
        } else {
            return c.problem_at(
                word, "\"" + quote_input(word.text) + "\": a hotspot has at X,Y to X,Y, actors and spare");
        }
    }
    return std::nullopt;
}

std::optional<Problem> StoryParser::parse_scene_line(TokenCursor& c, const Token& word) {
    SceneRecord& scene = out_.story.scenes[std::size_t(block_index_)];
    // Handled before once(), because a scene may have several choice lines while its other words
    // may appear only once.
    if (word.text == "choice") return parse_choice(c, word);
    if (auto p = once(c, word, block_seen_)) return p;
    // Nothing else shares this line, so the list has no stop words and runs to the end.
    if (word.text == "requires") return flag_list(c, scene.required_flags, no_stop_words);
    if (word.text == "sets") return flag_list(c, scene.set_flags, no_stop_words);
    if (word.text == "dead-end") {
        // Kept beside the tables in the result, not in the scene's record.
        out_.dead_ends.insert(block_index_);
        return failed(c.expect_end());
    }
    if (word.text == "show" || word.text == "otherwise")
        out_.places["scene " + std::to_string(block_index_) + " " + word.text] = {word.line, word.column};
    // show fills alternative 0 and otherwise fills alternative 1. Their places were just stored
    // under keys such as "scene 12 show".
    if (word.text == "show") return parse_alternative(c, 0);
    if (word.text == "otherwise") return parse_alternative(c, 1);
    if (word.text == "spare") {
        // The spare bytes are separate fields, so pointers to them let the loop fill them by
        // position; those not given stay as they are.
        std::array<std::uint8_t*, 5> spares = {&scene.spare0, &scene.spare1, &scene.spare2, &scene.spare3,
                                               &scene.spare4};
        for (std::size_t i = 0; !c.at_end(); ++i) {
            if (i == spares.size()) return c.problem_here("a scene has five spare bytes");
            if (auto p = byte_into(c, "a byte", *spares[i])) return p;
        }
        return std::nullopt;
    }
    return c.problem_at(
        word, "\"" + quote_input(word.text) +
                  "\" in a scene: expected requires, show, otherwise, sets, choice, spare or dead-end");
}

// k picks the entry in both alternatives and positions, so a message, its picture and its place
// stay together. The clauses may come in either order, each once.
std::optional<Problem> StoryParser::parse_alternative(TokenCursor& c, std::size_t k) {
    SceneRecord& scene = out_.story.scenes[std::size_t(block_index_)];
    std::set<std::string> seen;
    while (!c.at_end()) {
        const Token& word = c.take();
        if (auto p = once(c, word, seen)) return p;
        // Depends on once() having entered the earlier clauses in seen.
        if (auto p = message_or_text(c, word, seen)) return p;
        if (word.text == "text") {
            scene.alternatives[k].message = inline_text(c, word);
        } else if (word.text == "message" || word.text == "picture") {
            const bool message = word.text == "message";
            MessagePicture& alternative = scene.alternatives[k];
            auto v = message ? message_ref(c) : picture_ref(c);
            if (!v.ok()) return v.problem();
            (message ? alternative.message : alternative.picture) = v.value();
        } else if (word.text == "at") {
            if (auto p = position(c, scene.positions[k].x, scene.positions[k].y)) return p;
        } else {
            return c.problem_at(word, "\"" + quote_input(word.text) +
                                          "\": an alternative has message (or text), picture and at X,Y");
        }
    }
    return std::nullopt;
}

std::optional<Problem> StoryParser::parse_choice(TokenCursor& c, const Token& word) {
    SceneRecord& scene = out_.story.scenes[std::size_t(block_index_)];
    if (choices_ == 3) return c.problem_at(word, "a scene offers three choices at most");
    // The key counts choices from 1 while the slot below counts from 0, so the first choice of
    // scene 12 is "scene 12 choice 1" and goes to slot 0.
    out_.places["scene " + std::to_string(block_index_) + " choice " + std::to_string(choices_ + 1)] = {
        word.line, word.column};
    const auto j = std::size_t(choices_++);
    std::set<std::string> seen;
    while (!c.at_end()) {
        const Token& clause = c.take();
        if (auto p = once(c, clause, seen)) return p;
        if (auto p = message_or_text(c, clause, seen)) return p;
        std::optional<Problem> p;
        if (clause.text == "text") {
            scene.choice_messages[j] = inline_text(c, clause);
        } else if (clause.text == "message") {
            auto m = message_ref(c);
            if (!m.ok()) return m.problem();
            scene.choice_messages[j] = m.value();
        } else if (clause.text == "requires") {
            // Several clauses share the line, so a list ends at the next clause word: in "requires
            // lamp key sets door" the first list is lamp and key.
            p = flag_list(c, scene.choice_required_flags[j], choice_clauses);
        } else if (clause.text == "sets") {
            p = flag_list(c, scene.choice_set_flags[j], choice_clauses);
        } else if (clause.text == "pass") {
            p = pair_list(c, scene.choice_pass_pages[j]);
        } else if (clause.text == "fail") {
            p = pair_list(c, scene.choice_fail_pages[j]);
        } else {
            return c.problem_at(clause,
                                "\"" + quote_input(clause.text) +
                                    "\": a choice has message (or text), requires, pass, fail and sets");
        }
        if (p) return p;
    }
    return std::nullopt;
}

// Refuses the second of the two words, whichever comes first, since both would fill the same
// message field.
std::optional<Problem> StoryParser::message_or_text(TokenCursor& c, const Token& word,
                                                    const std::set<std::string>& seen) {
    if ((word.text == "text" && seen.count("message")) || (word.text == "message" && seen.count("text")))
        return c.problem_at(word, "a message or a text, not both: text is the message written below");
    return std::nullopt;
}

// Finds the text by the line its word stands on, not by its content, and returns the message
// number it was given. The result is 0 when there are no texts or none belongs to this line.
std::uint8_t StoryParser::inline_text(TokenCursor& c, const Token& word) {
    if (c.peek() && parse_number(c.peek()->text)) c.take();  // its own number, which the texts read
    const InlineText* text = texts_ ? texts_->on_line(word.line) : nullptr;
    return text ? std::uint8_t(text->number) : 0;
}

// The caller must make sure a token is left, as flag_list does. A dash gives 0, then names are
// tried, then numbers.
Result<std::uint8_t> StoryParser::flag_ref(TokenCursor& c) {
    const Token& t = *c.peek();
    if (t.text == "-") {
        c.take();
        return std::uint8_t(0);
    }
    if (const auto found = flag_numbers_.find(t.text); found != flag_numbers_.end()) {
        c.take();
        return std::uint8_t(found->second);
    }
    if (!parse_number(t.text))
        return c.problem_here("\"" + quote_input(t.text) + "\" is neither a flag number nor a flag's name" +
                              did_you_mean(t.text, names_of(flag_numbers_)));
    return byte(c, "a flag number");
}

// Needs a token, as flag_ref does, but does not know the dash: parse_hotspot and pair_list accept
// it before they call.
Result<std::uint8_t> StoryParser::actor_ref(TokenCursor& c) {
    const Token& t = *c.peek();
    if (const auto found = actor_numbers_.find(t.text); found != actor_numbers_.end()) {
        c.take();
        return std::uint8_t(found->second);
    }
    if (!parse_number(t.text))
        return c.problem_here("\"" + quote_input(t.text) +
                              "\" is neither an actor number nor an actor's name" +
                              did_you_mean(t.text, names_of(actor_numbers_)));
    return byte(c, "an actor number");
}

// Fills out from the front and leaves the stop word for the caller to read. Slots beyond the last
// flag given are not touched, while a dash writes 0 into its slot.
std::optional<Problem> StoryParser::flag_list(TokenCursor& c, std::span<std::uint8_t> out,
                                              const std::set<std::string, std::less<>>& stop) {
    for (std::size_t i = 0; !c.at_end() && !stop.count(c.peek()->text); ++i) {
        if (i == out.size()) return c.problem_here("a flag list holds five flags at most");
        auto f = flag_ref(c);
        if (!f.ok()) return f.problem();
        out[i] = f.value();
    }
    return std::nullopt;
}

// Reads actor:page pairs. "2:end - 3:4" puts actor 2 with the end marker in slot 0, skips slot 1
// and puts actor 3 with page 4 in slot 2.
std::optional<Problem> StoryParser::pair_list(TokenCursor& c, std::span<PagePair> out) {
    for (std::size_t i = 0; !c.at_end() && !choice_clauses.count(c.peek()->text); ++i) {
        if (i == out.size()) return c.problem_here("a choice moves four pages at most");
        if (c.accept("-")) continue;
        auto a = actor_ref(c);
        if (!a.ok()) return a.problem();
        if (auto p = failed(c.expect(":"))) return p;
        std::uint8_t page = page_end_marker;
        if (!c.accept("end")) {
            // The actor goes along because a scene's name becomes a page only in relation to that
            // actor's first scene.
            auto p = page_ref(c, a.value());
            if (!p.ok()) return p.problem();
            page = p.value();
        }
        out[i] = PagePair{a.value(), page};
    }
    return std::nullopt;
}

// The range covers signed and unsigned 16-bit notation, which share their bits: -1 and 65535 are
// both stored as 0xFFFF.
std::optional<Problem> StoryParser::position(TokenCursor& c, Le16& x, Le16& y) {
    auto vx = c.expect_number(-32768, 65535, "an x position");
    if (!vx.ok()) return vx.problem();
    if (auto p = failed(c.expect(","))) return p;
    auto vy = c.expect_number(-32768, 65535, "a y position");
    if (!vy.ok()) return vy.problem();
    // Written only after both numbers are read, so a problem with y does not leave a new x behind.
    x.set(std::uint16_t(vx.value() & 0xFFFF));
    y.set(std::uint16_t(vy.value() & 0xFFFF));
    return std::nullopt;
}

}  // namespace story_parsing

using story_parsing::StoryParser;

namespace {

// Gives "flag 7 (lamp)" for a named flag and "flag 7" otherwise. The inner parentheses make a
// std::string first, to which the plain kind pointer can be joined.
std::string numbered(const char* kind, const std::map<int, std::string>& names, int n) {
    const auto found = names.find(n);
    return kind + (" " + std::to_string(n)) + (found == names.end() ? "" : " (" + found->second + ")");
}

}  // namespace

std::string StoryNames::flag(int n) const {
    return numbered("flag", flags, n);
}

std::string StoryNames::actor(int n) const {
    return numbered("actor", actors, n);
}

std::string StoryNames::scene(int n) const {
    return numbered("scene", scenes, n);
}

std::string StoryNames::message(int n) const {
    return numbered("message", messages, n);
}

std::string StoryNames::picture(int n) const {
    return numbered("picture", pictures, n);
}

std::string StoryNames::hotspot(int n) const {
    return numbered("hotspot", hotspots, n);
}

// Returns an empty string for a number without a name, which check_page_moves tests to choose its
// wording.
std::string StoryNames::name_of(const std::map<int, std::string>& kind_names, int n) {
    const auto found = kind_names.find(n);
    return found == kind_names.end() ? "" : found->second;
}

// Takes the inline texts out first, then runs both passes over the remaining lines, then the
// checks that need every scene filled. On failure the result carries the first problem, and all,
// if given, receives the full list.
Result<StorySource> parse_story_source(std::string_view source, const std::string& file,
                                       const StoryContext& context, std::vector<Problem>* all) {
    // The list must not be empty, because its front becomes the result. On success all is left
    // untouched.
    const auto failed_with = [all](std::vector<Problem> found) -> Result<StorySource> {
        if (all) *all = found;
        return found.front();
    };
    auto tokens = tokenize(source, file);
    if (!tokens.ok()) return failed_with({tokens.problem()});
    // The texts first: their lines are no story lines, and the story refers to them by their numbers.
    std::vector<Problem> found;
    const MessageSet* messages = context.messages ? &*context.messages : nullptr;
    // Collects its problems in found and does not stop the function itself, so several can reach
    // the caller together.
    InlineTexts texts =
        read_inline_texts(source, tokens.value(), file, messages, context.messages_file, found);
    if (!found.empty()) return failed_with(found);
    std::vector<TokenLine> lines;
    // The tokens are moved out, so the tokenized source must not be used for lines after this
    // loop.
    for (TokenLine& line : tokens.value())
        if (!texts.text_lines.count(line.number)) lines.push_back(std::move(line));
    // Stays without messages unless there are both a message set and inline texts. Only then is
    // the caller's context copied and its messages replaced by the merged set, which leaves the
    // original unchanged.
    StoryContext with_texts;
    if (messages && !texts.texts.empty()) {
        auto merged = with_inline_texts(*messages, texts, file);
        if (!merged.ok()) return failed_with({merged.problem()});
        with_texts = context;
        with_texts.messages = std::move(merged).value();
    }
    // The parser gets a pointer to texts and reads it while parsing, so texts must stay in place
    // until the last line is done.
    StoryParser parser(file, with_texts.messages ? with_texts : context, &texts);
    if (auto p = parser.collect_names(lines)) return failed_with({*p});
    for (const TokenLine& line : lines)
        if (auto p = parser.parse(line)) return failed_with({*p});
    // Comes after the loop because scenes are filled line by line; earlier, a scene defined
    // further down would look empty.
    if (auto p = parser.check_named_pages()) return failed_with({*p});
    parser.check_page_moves();
    // Taken after check_page_moves, which still adds its findings and notes to the result.
    StorySource result = parser.take_result();
    result.inline_texts = std::move(texts);
    // Uses the caller's messages, not the merged set. If two names share a number, the one met
    // last stays.
    if (context.messages)
        for (const auto& [name, n] : context.messages->names) result.names.messages[n] = name;
    // The third entry of a picture's names is the one shown; a picture with fewer than three gets
    // no name in the result.
    if (context.pictures)
        for (const PictureSource& p : context.pictures->pictures)
            if (p.names.size() > 2) result.names.pictures[p.number] = p.names[2];
    return result;
}

// The order of the tables is the file's layout, and read_story_file must take them in the same
// order.
Bytes story_bytes(const ChapterStory& story) {
    return story_file(story.actors, story.image_sets, story.hotspots, story.scenes);
}

// The exact size is checked before anything is copied, since the copies below do no bounds checks
// of their own.
Result<ChapterStory> read_story_file(std::span<const std::uint8_t> bytes, const std::string& file) {
    // The smaller size is where the file goes wrong: a file of 100 bytes is reported at offset
    // 100, one that is too long at its first extra byte.
    if (bytes.size() != story_file_size)
        return byte_problem(file, long(std::min(bytes.size(), story_file_size)),
                            "a story file holds 8164 bytes, this one " + std::to_string(bytes.size()));
    ChapterStory story;
    std::size_t at = 0;
    // Overwrites a table's bytes in place with the next stretch of the file. The offset is shared,
    // so each call starts where the one before ended.
    const auto take = [&](auto& table) {
        auto target = record_bytes(table);
        std::copy(bytes.begin() + long(at), bytes.begin() + long(at + target.size()), target.begin());
        at += target.size();
    };
    take(story.actors);
    take(story.image_sets);
    take(story.hotspots);
    take(story.scenes);
    return story;
}

// Chooses by the file's ending: .dat in upper or lower case is read as binary tables, and any
// other name as a text source with the messages and pictures found beside it.
Result<StorySource> load_story(std::span<const std::uint8_t> bytes, const std::string& file) {
    std::string lower = file;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) { return char(std::tolower(ch)); });
    // The length is tested first because size() - 4 would wrap around for a shorter name.
    if (lower.size() >= 4 && lower.substr(lower.size() - 4) == ".dat") {
        auto story = read_story_file(bytes, file);
        if (!story.ok()) return story.problem();
        // Only the tables are filled; the names and source places that a text source would supply
        // stay empty.
        return StorySource{story.value(), {}, {}, {}, {}, {}, {}, {}};
    }
    // The view reads the caller's bytes without copying them, so they must stay alive during the
    // call.
    return parse_story_source(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              file, story_context_beside(file));
}

}  // namespace morvantis::kit
