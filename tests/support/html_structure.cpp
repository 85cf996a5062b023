/*
 * Splits a page into tags with one forward pass, and stops at the first construct it cannot
 * follow. Reader::read looks for each "<" and hands over to tag, which calls attribute for each
 * attribute and raw_text for elements whose content is not markup. They share the position at_ and
 * the result, and a false return travels up to read, which then gives back the tags found so far
 * together with the problem. html_structure reduces such a result to names that can be compared.
 */
#include "support/html_structure.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace morvantis::testing {

namespace {

// The whitespace of HTML, which unlike std::isspace leaves out the vertical tab.
bool space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The length stays the same, so an offset found in the lowered text also holds in the original.
// The lambda takes an unsigned char because std::tolower is undefined for negative values other
// than EOF.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

class Reader {
  public:
    explicit Reader(std::string_view page) : page_(page) {}
    HtmlPage read();

  private:
    // Keeps the first problem and returns false, so that a caller can report and give up in one
    // statement.
    bool fail(std::string why) {
        if (result_.problem.empty()) result_.problem = std::move(why) + " at byte " + std::to_string(at_);
        return false;
    }
    // The text of character references decoded; only the references a page of ours uses are read, and
    // any other "&" is a problem, as the browser might read it as a reference this reading does not.
    bool decode(std::string_view text, std::string& out);
    bool tag();
    bool attribute(HtmlTag& tag);
    // The text of a script, style, title or textarea up to its end tag.
    bool raw_text(HtmlTag& tag);

    // A view, not a copy: the page's text must outlive the Reader.
    std::string_view page_;
    // The next byte to read; the methods leave it just past what they consumed.
    std::size_t at_ = 0;
    HtmlPage result_;
};

// Appends to out in a single pass and never reads its own output again, so "&amp;lt;" becomes
// "&lt;" and not "<". The final semicolon is part of each reference, so "&amp" without it is a
// problem.
bool Reader::decode(std::string_view text, std::string& out) {
    static constexpr std::pair<std::string_view, char> references[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const auto* known = std::find_if(std::begin(references), std::end(references),
                                         [&](const auto& r) { return text.substr(i).starts_with(r.first); });
        if (known == std::end(references)) return fail("a character reference this reading does not know");
        out += known->second;
        i += known->first.size();
    }
    return true;
}

// Expects at_ on the first character of a name, where tag leaves it after skipping spaces and
// slashes. An attribute without "=" gets an empty value.
bool Reader::attribute(HtmlTag& tag) {
    const std::size_t start = at_;
    // A name may begin with "=", which is then part of it.
    if (at_ < page_.size() && page_[at_] == '=') ++at_;
    while (at_ < page_.size() && !space(page_[at_]) && page_[at_] != '/' && page_[at_] != '>' &&
           page_[at_] != '=') {
        if (page_[at_] == '"' || page_[at_] == '\'' || page_[at_] == '<')
            return fail("a quote or \"<\" in an attribute's name");
        ++at_;
    }
    std::string name = lower(page_.substr(start, at_ - start));
    while (at_ < page_.size() && space(page_[at_])) ++at_;
    std::string value;
    if (at_ < page_.size() && page_[at_] == '=') {
        ++at_;
        while (at_ < page_.size() && space(page_[at_])) ++at_;
        if (at_ >= page_.size()) return fail("the page ends in a tag");
        const char quote = page_[at_];
        std::size_t end;
        if (quote == '"' || quote == '\'') {
            // Searching for the same quote lets the value hold spaces, ">" and the other kind of
            // quote.
            end = page_.find(quote, at_ + 1);
            if (end == std::string_view::npos) return fail("an attribute's value runs to the end");
            if (!decode(page_.substr(at_ + 1, end - at_ - 1), value)) return false;
            at_ = end + 1;
        } else {
            // A slash does not end an unquoted value: in "<a href=x/>" the value is "x/".
            end = at_;
            while (end < page_.size() && !space(page_[end]) && page_[end] != '>') ++end;
            const std::string_view raw = page_.substr(at_, end - at_);
            if (raw.find_first_of("\"'<=`") != std::string_view::npos)
                return fail("a quote, \"<\", \"=\" or \"`\" in an unquoted value");
            if (!decode(raw, value)) return false;
            at_ = end;
        }
    }
    // A browser would drop the second of two equal names; here it is a problem. Names are already
    // in lower case, so "ID" and "id" count as the same.
    for (const auto& [other, unused] : tag.attributes)
        if (other == name) return fail("the attribute " + name + " twice");
    tag.attributes.emplace_back(std::move(name), std::move(value));
    return true;
}

// Expects at_ just past the ">" of the start tag. The search runs on lowered text, so "</SCRIPT>"
// also ends a script.
bool Reader::raw_text(HtmlTag& tag) {
    const std::string end_tag = "</" + tag.name;
    const std::size_t found = lower(page_.substr(at_)).find(end_tag);
    if (found == std::string::npos) return fail("a " + tag.name + " element that never ends");
    const std::size_t end = at_ + found;
    const std::size_t after = end + end_tag.size();
    // Rejects "</scripts>" after a script. An end tag cut off by the end of the page passes here,
    // and tag then reports it.
    if (after < page_.size() && !space(page_[after]) && page_[after] != '/' && page_[after] != '>')
        return fail("an end tag the browser reads otherwise");
    const std::string_view text = page_.substr(at_, end - at_);
    if (tag.name == "title" || tag.name == "textarea") {
        if (!decode(text, tag.text)) return false;
    } else {
        // "<!--" in a script's text makes the browser look for "<script" and "-->" to know where the
        // script ends; no script of ours needs it, so none may hold it.
        if (text.find("<!--") != std::string_view::npos) return fail("\"<!--\" in a script");
        // Kept undecoded, since character references mean nothing in a script or style.
        tag.text = std::string(text);
    }
    // Stops on the "<" of the end tag, so that read finds it next and records it as a tag of its
    // own.
    at_ = end;
    return true;
}

bool Reader::tag() {
    // at_ is just past "<".
    if (page_.substr(at_).starts_with("!--")) {
        const std::size_t end = page_.find("-->", at_ + 3);
        if (end == std::string_view::npos) return fail("a comment that never ends");
        result_.tags.push_back({"!", {}, std::string(page_.substr(at_ + 3, end - at_ - 3))});
        at_ = end + 3;
        return true;
    }
    if (at_ < page_.size() && (page_[at_] == '!' || page_[at_] == '?')) {
        const std::size_t end = page_.find('>', at_);
        if (end == std::string_view::npos) return fail("a declaration that never ends");
        result_.tags.push_back({"!", {}, lower(page_.substr(at_, end - at_))});
        at_ = end + 1;
        return true;
    }
    const bool end_tag = at_ < page_.size() && page_[at_] == '/';
    if (end_tag) ++at_;
    // For "a < b", nothing is recorded and read goes on with the text after the "<".
    if (at_ >= page_.size() || !std::isalpha(static_cast<unsigned char>(page_[at_])))
        return end_tag ? fail("\"</\" not followed by a name") : true;  // "<" as text
    const std::size_t start = at_;
    while (at_ < page_.size() && !space(page_[at_]) && page_[at_] != '/' && page_[at_] != '>') ++at_;
    // The slash in an end tag's name also keeps "/script" from matching the raw text names below,
    // which would start a search for another end tag.
    HtmlTag tag{(end_tag ? "/" : "") + lower(page_.substr(start, at_ - start)), {}, {}};
    for (;;) {
        while (at_ < page_.size() && (space(page_[at_]) || page_[at_] == '/')) ++at_;
        if (at_ >= page_.size()) return fail("the page ends in a tag");
        if (page_[at_] == '>') break;
        if (end_tag) return fail("an end tag with attributes");
        if (!attribute(tag)) return false;
    }
    // Steps over the ">" first, as raw_text takes everything from at_ on as the element's text.
    ++at_;
    const bool raw =
        tag.name == "script" || tag.name == "style" || tag.name == "title" || tag.name == "textarea";
    if (raw && !raw_text(tag)) return false;
    result_.tags.push_back(std::move(tag));
    return true;
}

HtmlPage Reader::read() {
    while (at_ < page_.size()) {
        const std::size_t open = page_.find('<', at_);
        std::string text;
        // The decoded text is thrown away; decoding it only checks that its references are known.
        if (!decode(page_.substr(at_, open == std::string_view::npos ? open : open - at_), text)) break;
        if (open == std::string_view::npos) break;
        at_ = open + 1;
        if (!tag()) break;
    }
    // Moves the result out, so a Reader serves for one read.
    return std::move(result_);
}

}  // namespace

HtmlPage read_html(std::string_view page) {
    return Reader(page).read();
}

// For "<a href=x>" the line is "a href", whatever the value. The page's problem does not show in
// the output, so a caller has to check it separately: a reading that stopped early just gives
// fewer lines.
std::string html_structure(const HtmlPage& page) {
    std::string out;
    for (const HtmlTag& tag : page.tags) {
        out += tag.name;
        for (const auto& [name, value] : tag.attributes) out += " " + name;
        out += "\n";
    }
    return out;
}

}  // namespace morvantis::testing
