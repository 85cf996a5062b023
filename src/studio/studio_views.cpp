/*
 * Turns the studio page's requests into answers of a status, a body and a type: a page drawn as a
 * PNG, a page's places and texts, a place moved in its story source, and texts fitted while they
 * are typed. Each call works from the source tree or the build's data directory and keeps nothing
 * for the next. page_places gives out the story's path and version, and move_place wants both
 * back, so a move over a file that has changed since ends in 409. A mistake in a story goes back
 * as a described problem for the page to show, not as an exception.
 */
#include "studio/studio_views.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <span>

#include "common/read_file.h"
#include "host/display_palette.h"
#include "host/png_file.h"
#include "kit/explorer.h"
#include "kit/inline_texts.h"
#include "kit/message_source.h"
#include "kit/page_preview.h"
#include "kit/picture_files.h"
#include "kit/source_tokens.h"
#include "kit/story_source.h"
#include "kit/text_fit.h"
#include "machine/ega.h"
#include "studio/story_layout.h"
#include "studio/story_map.h"
#include "studio/studio_access.h"

namespace morvantis::studio {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// These two bound what move_place accepts: x from 0 to 319 and y from 0 to 199.
constexpr int screen_width = 320;  // the story's positions, each drawn two pixels wide on the screen
constexpr int screen_height = 200;
// The hit test counts its cells from 1, so cell_map takes one off the row and the column to index
// its table.
constexpr int pointer_columns = 38;
constexpr int pointer_rows = 23;
// Bounds the rounds of fit_messages, each of which parses the whole text again. It does not bound
// the findings of the last round, which adds all the texts that leave the text area.
constexpr std::size_t most_fit_findings = 32;

Answer json_answer(int status, const json& body) {
    // A source's bytes that are not UTF-8 reach the page as replacement characters, never as a throw.
    return {status, body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json"};
}

// Chapter 3 gives "chapter3/story.txt", relative to the tree's root. page_places also sends this
// path to the page.
std::string story_path(int chapter) {
    return "chapter" + std::to_string(chapter) + "/story.txt";
}

// The chapters the sources hold: their folders chapter0 to chapter9.
json chapters_of(const SourceTree& tree) {
    // A folder usually holds several sources; the set keeps its chapter once and puts the numbers
    // in rising order.
    std::set<int> found;
    // The length is tested first, so that bytes 7 and 8 exist when they are read.
    // "chapter3/story.txt" has its digit at 7 and the slash at 8; "chapter10/story.txt" has '0' at
    // 8 and is passed over.
    for (const TreeEntry& e : tree.list())
        if (e.path.size() > 9 && e.path.starts_with("chapter") && std::isdigit(std::uint8_t(e.path[7])) &&
            e.path[8] == '/')
            found.insert(e.path[7] - '0');
    return json(found);
}

// The name the source gives `n` among `kind_names`, or null: the page labels it by number alone.
json name_or_null(const std::map<int, std::string>& kind_names, int n) {
    const std::string name = kit::StoryNames::name_of(kind_names, n);
    return name.empty() ? json(nullptr) : json(name);
}

// Each picture's size from the build's picture bank of the chapter, the engine's own decoding.
void add_picture_sizes(json& box, const std::string& data_directory, int chapter, int picture) {
    // A bank that cannot be read or a picture that cannot be decoded leaves the box without
    // "width" and "height". The place itself is still listed, so one bad picture does not cost the
    // page its answer.
    const std::string file =
        (fs::path(data_directory) / ("image" + std::to_string(chapter) + ".bin")).string();
    const FileRead read = read_bounded_file(file, std::size_t(1) << 20);
    if (!read.bytes) return;
    // The span only looks into the bytes that `read` owns, so `read` has to live until the picture
    // is decoded.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(read.bytes->data()),
                                              read.bytes->size());
    const auto decoded = kit::read_bank_picture(bytes, picture, file);
    if (!decoded.ok()) return;
    box["width"] = decoded.value().width_pixels();
    box["height"] = decoded.value().rows;
}

// Which hotspot each pointer cell picks (0: none), rows 1-23 of columns 1-38, by the engine's hit test.
json cell_map(const HotspotTable& hotspots) {
    // Rows are the outer list: the cell at column 5 of row 2 is rows[1][4]. Hotspots are asked in
    // rising order, so a cell reported for two of them would keep the higher number.
    std::vector<std::vector<int>> rows(pointer_rows, std::vector<int>(pointer_columns, 0));
    for (std::uint16_t h = 1; h <= hotspot_count; ++h)
        for (const auto& [column, row] : kit::cells_picking(hotspots, h))
            rows[std::size_t(row - 1)][std::size_t(column - 1)] = h;
    return rows;
}

// Sets `out` and returns true for a JSON integer from low to high, both included. A missing field,
// a text or a number such as 12.0 gives false and leaves `out` as it was.
bool integer_in(const json& request, const char* name, int low, int high, int& out) {
    const auto found = request.find(name);
    if (found == request.end() || !found->is_number_integer()) return false;
    // Compared while still 64 bits wide: 4294967296 is refused here, where an int might have
    // turned it into 0 first.
    const auto value = found->get<long long>();
    if (value < low || value > high) return false;
    out = int(value);
    return true;
}

}  // namespace

// The failures here share this shape, {"error": reason}; those that have more to tell, such as a
// version or a line, build their own body.
Answer error_answer(int status, const std::string& reason) {
    return json_answer(status, json{{"error", reason}});
}

Answer page_picture(const std::string& data_directory, const PageQuery& page) {
    kit::PageChoice choice;
    choice.chapter = page.chapter;
    choice.scene = page.scene;
    choice.alternative = page.alternative;
    choice.choice = page.choice;
    // The page is drawn from the built data files, not from the sources, so an edit shows once a
    // build has taken it in.
    auto screen = kit::preview_page(data_directory, choice);
    if (!screen.ok()) return error_answer(422, screen.problem().detail());
    // libpng writes to a file here: a name of its own in the system's temporary folder, read back whole.
    const fs::path file = fs::temp_directory_path() / ("morvantis-studio-page-" + random_token() + ".png");
    const std::vector<std::uint32_t> palette = host::display_palette();
    std::string error;
    if (!host::write_indexed_png(file.string(), machine::Ega::width_pixels, machine::Ega::height_pixels,
                                 screen.value(), palette, error))
        return error_answer(500, error);
    FileRead read = read_bounded_file(file.string(), std::size_t(1) << 20);
    // Removed before the read is checked, so a failed read leaves no file behind either. With the
    // error code a failed removal does not throw, and the picture is still answered.
    std::error_code ec;
    fs::remove(file, ec);
    if (!read.bytes) return error_answer(500, read.problem);
    return {200, std::move(*read.bytes), "image/png"};
}

// Where the page's texts are written, to open them in the editor: the show or otherwise's message and
// the choices', each in messages.txt at its [N] or in the story source at the text's first line.
json page_texts(const SourceTree& tree, const kit::StorySource& s, const PageQuery& page) {
    json texts = json::array();
    const std::string messages_path = "chapter" + std::to_string(page.chapter) + "/messages.txt";
    const kit::StoryContext context = messages_context(tree, page.chapter);
    // The scene and the alternative are used as indexes as they come; the caller must have kept
    // them within the story's tables.
    const SceneRecord& scene = s.story.scenes[std::size_t(page.scene)];
    std::vector<std::pair<std::string, int>> shown = {
        {page.alternative == 0 ? "show" : "otherwise",
         scene.alternatives[std::size_t(page.alternative)].message}};
    for (std::size_t j = 0; j < 3; ++j)
        shown.emplace_back("choice " + std::to_string(j + 1), scene.choice_messages[j]);
    for (const auto& [what, n] : shown) {
        if (n == 0) continue;
        json text{{"what", what}, {"message", n}, {"path", nullptr}, {"line", 0}};
        const int number = n;  // clang 14 captures no structured binding
        // The story's own texts are searched first; messages.txt is asked only for a number that
        // none of them has.
        const auto written = std::find_if(s.inline_texts.texts.begin(), s.inline_texts.texts.end(),
                                          [number](const kit::InlineText& t) { return t.number == number; });
        if (written != s.inline_texts.texts.end()) {
            text["path"] = story_path(page.chapter);
            text["line"] = written->first_line != 0 ? written->first_line : written->line;
        } else if (context.messages && std::size_t(n) <= context.messages->source_lines.size()) {
            text["path"] = messages_path;
            // Message n is entry n - 1 of the source lines; the test above keeps a number past the
            // end of messages.txt from being looked up.
            text["line"] = context.messages->source_lines[std::size_t(n - 1)];
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

Answer page_places(const SourceTree& tree, const std::string& data_directory, const PageQuery& page) {
    // These keys are in the answer even when the story is missing or cannot be read as one, so the
    // page finds empty lists there. "texts", "choices", "choice_names" and "start" are added only
    // once the story has been read.
    json out{{"chapter", page.chapter},       {"scene", page.scene},    {"alternative", page.alternative},
             {"chapters", chapters_of(tree)}, {"story", nullptr},       {"boxes", json::array()},
             {"scenes", json::array()},       {"flags", json::array()}, {"cells", nullptr}};
    const std::string path = story_path(page.chapter);
    const TreeFile file = tree.read(path);
    if (file.status == TreeStatus::missing) return json_answer(200, out);  // a chapter on built-in tables
    if (file.status != TreeStatus::ok) return error_answer(403, path + ": " + file.problem);
    out["story"] = path;
    out["version"] = file.version;
    // A story with a mistake still answers 200, with its path and version beside the problem.
    auto story = read_chapter_story(tree, page.chapter, file.bytes, path);
    if (!story.ok()) {
        out["problem"] = story.problem().describe();
        return json_answer(200, out);
    }
    const kit::StorySource& s = story.value();
    out["texts"] = page_texts(tree, s, page);
    // A scene counts as used when its first alternative has a message or a picture; one that has
    // only the second is left out of the list.
    for (int n = 0; n < scene_count; ++n) {
        const SceneRecord& scene = s.story.scenes[std::size_t(n)];
        if (scene.alternatives[0].message != 0 || scene.alternatives[0].picture != 0)
            out["scenes"].push_back(json{
                {"scene", n},
                {"name", name_or_null(s.names.scenes, n)},
                {"otherwise", scene.alternatives[1].message != 0 || scene.alternatives[1].picture != 0}});
    }
    const SceneRecord& scene = s.story.scenes[std::size_t(page.scene)];
    for (const std::uint8_t f : scene.required_flags) {
        if (f == 0) continue;
        // A flag without a name is shown by its number as text: flag 7 becomes "7".
        const auto named = s.names.flags.find(f);
        out["flags"].push_back(
            json{{"number", f}, {"name", named != s.names.flags.end() ? named->second : std::to_string(f)}});
    }
    // Counting stops at the first empty slot: choice messages 12, 0, 14 count as one choice.
    int choices = 0;
    while (choices < 3 && scene.choice_messages[std::size_t(choices)] != 0) ++choices;
    out["choices"] = choices;
    // Each choice by the name of its text's message, as the source writes it.
    out["choice_names"] = json::array();
    for (int j = 0; j < choices; ++j)
        out["choice_names"].push_back(name_or_null(s.names.messages, scene.choice_messages[std::size_t(j)]));
    out["start"] = start_of_scene(s.story, page.chapter, page.scene);
    for (const LayoutBox& b : page_layout(s, file.bytes, page.scene, page.alternative)) {
        json box{{"target", b.target}, {"kind", b.kind},
                 {"number", b.number}, {"x", b.at.x},
                 {"y", b.at.y},        {"line", b.line},
                 {"actors", b.actors}, {"name", b.name.empty() ? json(nullptr) : json(b.name)}};
        if (b.kind == "hotspot") {
            // A hotspot is told by its opposite corner, a picture by its size. Numbers from
            // first_image_set up are not looked for in the chapter's bank and get no size.
            box["x2"] = b.to.x;
            box["y2"] = b.to.y;
        } else if (b.number < first_image_set) {
            add_picture_sizes(box, data_directory, page.chapter, b.number);
        }
        out["boxes"].push_back(std::move(box));
    }
    // Taken over the hotspots of the whole chapter, not just those of this scene.
    out["cells"] = cell_map(s.story.hotspots);
    return json_answer(200, out);
}

// The request is checked in full before the file is read, and the new source is made in memory
// before anything is written, so each refusal up to the write leaves the story as it was.
Answer move_place(const SourceTree& tree, std::string_view request) {
    if (request.size() > most_view_request_bytes) return error_answer(413, "the request is too large");
    // With exceptions off, text that is not JSON comes back as a discarded value, which the next
    // line refuses.
    const json r = json::parse(request, nullptr, /*allow_exceptions=*/false);
    if (r.is_discarded() || !r.is_object()) return error_answer(400, "the request is not a JSON object");
    for (const char* field : {"path", "version", "target"})
        if (!r.contains(field) || !r[field].is_string())
            return error_answer(400, std::string(field) + " is needed, as text");
    LayoutMove move;
    move.target = r["target"].get<std::string>();
    const bool hotspot = move.target.starts_with("hotspot ");
    if (!integer_in(r, "x", 0, screen_width - 1, move.at.x) ||
        !integer_in(r, "y", 0, screen_height - 1, move.at.y))
        return error_answer(400, "x and y are needed, whole pixels of the 320 x 200 screen");
    // The lower bounds are the x and y just read, so these come second. With x at 100, x2 may be
    // 100 to 319.
    if (hotspot && (!integer_in(r, "x2", move.at.x, screen_width - 1, move.to.x) ||
                    !integer_in(r, "y2", move.at.y, screen_height - 1, move.to.y)))
        return error_answer(400, "x2 and y2 are needed, on the screen, right of and below x and y");
    const std::string path = r["path"].get<std::string>();
    const TreeFile file = tree.read(path);
    if (file.status == TreeStatus::missing) return error_answer(404, path + ": no such file");
    if (file.status != TreeStatus::ok) return error_answer(403, path + ": " + file.problem);
    // The move was aimed at the lines of the version the page holds; in a changed file the target
    // may lie elsewhere. The current version goes back with the refusal.
    if (file.version != r["version"].get<std::string>())
        return json_answer(
            409, json{{"error", path + " was changed since it was read"}, {"version", file.version}});
    auto edit = move_in_story(file.bytes, path, move, tree.root());
    if (!edit.ok())
        return json_answer(422, json{{"error", edit.problem().describe()}, {"line", edit.problem().line}});
    // The version is handed on because the file may change between the read above and this write;
    // that ends in the same 409.
    const TreeFile written = tree.write(path, edit.value().source, file.version);
    if (written.status == TreeStatus::conflict)
        return json_answer(409, json{{"error", written.problem}, {"version", written.version}});
    if (written.status != TreeStatus::ok) return error_answer(500, written.problem);
    return json_answer(200, json{{"version", written.version},
                                 {"line", edit.value().line},
                                 {"old_line", edit.value().before},
                                 {"new_line", edit.value().after},
                                 {"before", file.bytes},
                                 {"after", edit.value().source}});
}

namespace {

// A story source's texts, fitted with the chapter's messages.txt: every mistake of a text, or every text
// that leaves the text area, at the story's line and column.
json fit_story_texts(const SourceTree& tree, std::string_view source, const std::string& file) {
    json findings = json::array();
    // Only a path like "chapter3/story.txt" tells which messages.txt belongs to it: the digit at
    // 7, the first slash at 8. Any other gets an empty list.
    const std::size_t slash = file.find('/');
    if (slash != 8 || !file.starts_with("chapter") || !std::isdigit(std::uint8_t(file[7]))) return findings;
    const std::string messages_path = file.substr(0, slash) + "/messages.txt";
    const TreeFile m = tree.read(messages_path);
    std::optional<std::string> messages;
    // When messages.txt is missing or refused, the story's texts are fitted without it.
    if (m.status == TreeStatus::ok) messages = m.bytes;
    std::vector<kit::Problem> all;
    auto set = kit::chapter_message_set(messages, messages_path, std::string(source), file, &all);
    // Texts are fitted only when the whole set parses; otherwise `all` keeps the mistakes the
    // parser put there. The loop below drops those that lie in messages.txt, since the lines and
    // columns answered are the story's.
    if (set.ok()) all = kit::messages_off_the_text_area(set.value(), messages_path);
    for (const kit::Problem& p : all)
        if (p.file == file)
            findings.push_back(json{{"line", p.line}, {"column", p.column}, {"text", p.text}});
    return findings;
}

}  // namespace

Answer fit_messages(const SourceTree& tree, std::string_view source, const std::string& file) {
    if (source.size() > most_view_request_bytes) return error_answer(413, "the text is too large");
    if (file.ends_with("story.txt"))
        return json_answer(200, json{{"findings", fit_story_texts(tree, source, file)}});
    json findings = json::array();
    const auto add = [&findings](const kit::Problem& p) {
        findings.push_back(json{{"line", p.line}, {"column", p.column}, {"text", p.text}});
    };
    // The parser stops at the first problem. A character the font lacks is then taken out (a space in
    // its place keeps every column and the text's width) and the rest parsed again, so every such
    // character is found and the text's fit is still told; markup and message numbers are not
    // guessed at.
    std::string text(source);
    // The places already reported. A problem that returns at the same line and column was not
    // cured by the space put there, so the loop ends instead of reporting it again.
    std::set<std::pair<int, int>> places;
    for (std::size_t round = 0; round < most_fit_findings; ++round) {
        auto set = kit::parse_message_source(text, file);
        if (set.ok()) {
            for (const kit::Problem& p : kit::messages_off_the_text_area(set.value(), file)) add(p);
            break;
        }
        const kit::Problem& p = set.problem();
        if (!places.insert({p.line, p.column}).second) break;
        add(p);
        // Split anew in each round, because the lines point into `text`, which the replacement
        // below changes.
        auto lines = kit::split_lines(text, file);
        if (!lines.ok() || p.line < 1 || std::size_t(p.line) > lines.value().size()) break;
        const std::string_view line = lines.value()[std::size_t(p.line - 1)].text;
        // The column has to become a byte offset, since a UTF-8 character may take several bytes.
        const std::size_t at = byte_of_column(line, p.column);
        const auto c = kit::decode_utf8(line, at);
        if (at >= line.size() || !c || c->code == '{' || c->code == '}' || line.starts_with('[') ||
            line.starts_with('%'))
            break;
        // The line's address less the text's gives the line's offset in it. A two-byte "é" becomes
        // one space: the bytes after it move, their columns do not.
        text.replace(std::size_t(line.data() - text.data()) + at, std::size_t(c->length), " ");
    }
    return json_answer(200, json{{"findings", findings}});
}

}  // namespace morvantis::studio
