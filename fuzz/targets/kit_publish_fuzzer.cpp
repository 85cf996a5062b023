// The published page's templating, as `morvantis-tool publish` makes the page.
//
// Input: a control byte (bit 0: one file; bit 1: a template with the title in every context a title may
// stand in, else the web build's page.html), then the title and up to eight file names, each ended by
// 0xFF (a byte no UTF-8 text holds). The page made from them must read to its end as a browser's
// tokenizer reads it with exactly the elements and attributes the page has with a plain title and plain
// names; the title must stand as text wherever the template puts it, and the comic's description must
// parse as JSON giving back the title and the names. A title or a name the page refuses must be one a
// plain one could not be: not UTF-8, or (a title) with a control character.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "common/read_file.h"
#include "kit/web_page.h"
#include "support/fuzz_check.h"
#include "support/fuzz_input.h"
#include "support/html_structure.h"

using namespace morvantis;
using namespace morvantis::fuzz;

namespace {

// The title as an element's text, in both quoted attributes and after the comic's script.
constexpr std::string_view contexts_template =
    "<!doctype html><html><head><title>@MORVANTIS_TITLE@</title></head><body>\n"
    "<p id=\"a\" title=\"@MORVANTIS_TITLE@\" class='@MORVANTIS_TITLE@'>@MORVANTIS_TITLE@</p>\n"
    "<script>window.morvantisComic = @MORVANTIS_COMIC@;</script>\n@MORVANTIS_SCRIPTS@\n"
    "<textarea>@MORVANTIS_TITLE@</textarea></body></html>\n";

const std::string& page_template() {
    static const std::string text = read_file(MORVANTIS_PAGE_TEMPLATE).value_or("");
    return text;
}

kit::PageContent content(std::string title, const std::vector<std::string>& names, bool single_file) {
    kit::PageContent c;
    c.title = std::move(title);
    c.id = "0123456789abcdef";
    for (const std::string& name : names) c.files.push_back({name, kit::Bytes(name.begin(), name.end())});
    c.single_file = single_file;
    c.engine_script = "engine('</script>');";
    c.page_script = "page();";
    c.wasm = {0x00, 0x61, 0x73, 0x6D};
    return c;
}

bool plain_text(const std::string& text, bool title) {
    return std::all_of(text.begin(), text.end(), [title](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x80 && (!title || (u >= 0x20 && u != 0x7F));
    });
}

const nlohmann::json* comic_of(const testing::HtmlPage& page, nlohmann::json& comic) {
    constexpr std::string_view start = "window.morvantisComic = ";
    for (const testing::HtmlTag& tag : page.tags)
        if (tag.name == "script" && tag.text.starts_with(start) && tag.text.ends_with(";")) {
            comic = nlohmann::json::parse(tag.text.substr(start.size(), tag.text.size() - start.size() - 1),
                                          nullptr, false);
            return &comic;
        }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t control = in.byte();
    const bool single_file = (control & 1) != 0;
    const std::string_view page = (control & 2) != 0 ? contexts_template : std::string_view(page_template());
    FUZZ_CHECK(!page.empty());
    std::vector<std::string> parts(1);
    for (const std::uint8_t b : in.rest()) {
        if (b != 0xFF) {
            parts.back() += char(b);
        } else if (parts.size() < 9) {
            parts.emplace_back();
        }
    }
    const std::string title = parts.front();
    std::vector<std::string> names(parts.begin() + 1, parts.end());
    // A comic's names are distinct, as a directory's are.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    const auto made = kit::comic_page(page, content(title, names, single_file));
    if (!made.ok()) {
        FUZZ_CHECK(!plain_text(title, true) || !std::all_of(names.begin(), names.end(), [](const auto& n) {
            return plain_text(n, false);
        }));
        return 0;
    }
    std::vector<std::string> plain_names;
    for (std::size_t i = 0; i < names.size(); ++i) plain_names.push_back("f" + std::to_string(i) + ".bin");
    const auto plain = kit::comic_page(page, content("Plain", plain_names, single_file));
    FUZZ_CHECK(plain.ok());

    const testing::HtmlPage read = testing::read_html(made.value());
    const testing::HtmlPage expected = testing::read_html(plain.value());
    FUZZ_CHECK(expected.problem.empty());
    FUZZ_CHECK(read.problem.empty());
    FUZZ_CHECK(testing::html_structure(read) == testing::html_structure(expected));
    // Wherever the plain page holds its title, this one holds the title as given, and nothing else of
    // the page changed (the structures are equal, so the tags and attributes pair up in order).
    FUZZ_CHECK(read.tags.size() == expected.tags.size());
    for (std::size_t t = 0; t < read.tags.size(); ++t) {
        const testing::HtmlTag& tag = read.tags[t];
        const testing::HtmlTag& plain_tag = expected.tags[t];
        if (tag.name == "title" || tag.name == "textarea") FUZZ_CHECK(tag.text == title);
        FUZZ_CHECK(tag.attributes.size() == plain_tag.attributes.size());
        for (std::size_t a = 0; a < tag.attributes.size(); ++a) {
            const std::string& value = tag.attributes[a].second;
            const std::string& plain_value = plain_tag.attributes[a].second;
            FUZZ_CHECK(value == (plain_value == "Plain" ? title : plain_value));
        }
    }
    nlohmann::json comic;
    FUZZ_CHECK(comic_of(read, comic) != nullptr && comic.is_object());
    FUZZ_CHECK(comic.at("title") == title);
    std::vector<std::string> listed;
    if (single_file) {
        for (const auto& [name, unused] : comic.at("embedded").items()) listed.push_back(name);
    } else {
        listed = comic.at("files").get<std::vector<std::string>>();
    }
    std::sort(listed.begin(), listed.end());
    FUZZ_CHECK(listed == names);
    return 0;
}
