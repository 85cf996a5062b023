/*
 * Answers two requests in JSON: a chapter's scenes with the moves between them, and a search
 * through the text sources. For the map, the story is read as far as its references allow, its
 * scenes, moves and starts are gathered in one JSON object, and lay_out then adds columns, rows
 * and bends to that object. The search works on the bytes of the files, whether they parse or not.
 * Both read their text through the SourceTree, so its path rules and size limit hold here too.
 */
#include "studio/story_map.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "game/record/rules.h"
#include "kit/inline_texts.h"
#include "kit/message_source.h"
#include "kit/story_analysis.h"
#include "kit/story_graph.h"
#include "kit/story_source.h"
#include "studio/map_layout.h"
#include "studio/story_layout.h"

namespace morvantis::studio {

namespace {

using nlohmann::json;

constexpr std::size_t words_on_a_node = 48;
constexpr std::size_t words_on_an_arrow = 20;
constexpr std::size_t most_results = 200;
constexpr std::size_t longest_query = 200;

// Search results carry raw lines from the disk, and dump throws on bytes that are not UTF-8 unless
// it is told to replace them.
Answer json_answer(const json& body) {
    return {200, body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json"};
}

// Changes bytes one for one, so an offset in the result is the same offset in the original, which
// search_sources counts on. The unsigned char matters: tolower is undefined for negative values
// other than EOF.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool is_text_source(const std::string& path) {
    return path.ends_with(".txt") || path.ends_with(".prose") || path.ends_with(".keys") ||
           path.ends_with(".story");
}

// Each scene's "column" and "row" on the map, and each move's "bends" ([column, row] each) on its way
// to the scene it leads to.
void lay_out(json& map) {
    // Scene numbers can have gaps, while lay_out_map takes indexes from 0: scenes 3, 7 and 9
    // become pages 0, 1 and 2.
    std::map<int, int> index;  // scene -> its place among the map's pages
    for (const json& s : map["scenes"]) index.emplace(s["scene"].get<int>(), int(index.size()));
    std::vector<MapArrow> arrows;
    // drawn[i] is the move that arrows[i] was made from, which is how the bends find their way
    // back to it. The pointers hold as long as nothing is added to or removed from map["moves"].
    std::vector<json*> drawn;
    for (json& m : map["moves"]) {
        const auto from = index.find(m["from"].get<int>()), to = index.find(m["to"].get<int>());
        if (from == index.end() || to == index.end()) continue;  // an end, a stop or an empty scene
        arrows.push_back({from->second, to->second});
        drawn.push_back(&m);
    }
    std::vector<int> starts;
    for (const json& s : map["starts"])
        if (const auto at = index.find(s["scene"].get<int>()); at != index.end())
            starts.push_back(at->second);
    const MapLayout layout = lay_out_map(int(index.size()), arrows, starts);
    for (json& s : map["scenes"]) {
        const auto at = std::size_t(index.at(s["scene"].get<int>()));
        s["column"] = layout.column[at];
        s["row"] = layout.row[at];
    }
    // Moves without an arrow get an empty list too.
    for (json& m : map["moves"]) m["bends"] = json::array();
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (const MapBend& b : layout.bends[i])
            (*drawn[i])["bends"].push_back(json::array({b.column, b.row}));
    map["crossings"] = layout.crossings;
}

}  // namespace

kit::StoryContext messages_context(const SourceTree& tree, int chapter) {
    kit::StoryContext context;
    const std::string path = "chapter" + std::to_string(chapter) + "/messages.txt";
    // A file that is missing or does not parse leaves the context empty; messages and
    // messages_file are set together or not at all.
    if (const TreeFile m = tree.read(path); m.status == TreeStatus::ok)
        if (auto set = kit::parse_message_source(m.bytes, path); set.ok()) {
            context.messages = std::move(set).value();
            context.messages_file = path;
        }
    return context;
}

kit::Result<kit::StorySource> read_chapter_story(const SourceTree& tree, int chapter, std::string_view bytes,
                                                 const std::string& path) {
    namespace fs = std::filesystem;
    const kit::StoryContext messages = messages_context(tree, chapter);
    // Up to four readings follow, each asking less than the one before: with messages and
    // pictures, the same without insisting on the numbers, with messages alone, and with nothing
    // beside the story. `messages` stays a separate constant so that relaxing `named` does not
    // reach the third.
    kit::StoryContext named = messages;
    std::error_code ec;
    const fs::path pictures = tree.root() / ("chapter" + std::to_string(chapter)) / "pictures";
    // A folder whose listing has any problem is left out whole, not used in part.
    if (fs::is_directory(pictures, ec))
        if (kit::PictureFolder listed = kit::list_picture_folder(pictures.string());
            listed.problems.empty()) {
            named.pictures = std::move(listed);
            named.pictures_folder = pictures.string();
        }
    auto first = kit::parse_story_source(bytes, path, named);
    if (first.ok()) return first;
    // A message or picture number that is not there is the build's problem; the rest still reads.
    named.numbers_must_be_there = false;
    if (auto lenient = kit::parse_story_source(bytes, path, named); lenient.ok()) return lenient;
    if (auto without_pictures = kit::parse_story_source(bytes, path, messages); without_pictures.ok())
        return without_pictures;
    if (auto alone = kit::parse_story_source(bytes, path); alone.ok()) return alone;
    return first;
}

std::optional<kit::MessageSet> chapter_messages(const SourceTree& tree, int chapter,
                                                const std::string& story) {
    const std::string folder = "chapter" + std::to_string(chapter);
    const TreeFile m = tree.read(folder + "/messages.txt");
    if (m.status != TreeStatus::ok) return std::nullopt;
    auto set = kit::chapter_message_set(m.bytes, folder + "/messages.txt", story, folder + "/story.txt");
    if (!set.ok()) return std::nullopt;
    return std::move(set).value();
}

std::string start_of_scene(const kit::ChapterStory& story, int chapter, int scene) {
    // A start reads chapter:actor:page, so "2:3:1" is page 1 of actor 3 in chapter 2. Actors are
    // tried in order, and each one's pages in order; the first pair that can be reached wins, and
    // failing that the first that shows the scene at all. A scene on no page gives an empty
    // string.
    const kit::Reach reach = kit::reach_from(story, kit::thread_starts(story));
    std::string any;
    for (int a = 1; a <= actor_count; ++a)
        for (int p = 1; p < page_end_marker; ++p) {
            if (kit::scene_of(story, {a, p}) != scene) continue;
            const std::string start =
                std::to_string(chapter) + ":" + std::to_string(a) + ":" + std::to_string(p);
            if (reach.pages.count({a, p})) return start;
            if (any.empty()) any = start;
        }
    return any;
}

Answer story_map(const SourceTree& tree, int chapter) {
    const std::string path = "chapter" + std::to_string(chapter) + "/story.txt";
    json out{{"chapter", chapter},
             {"story", nullptr},
             {"scenes", json::array()},
             {"moves", json::array()},
             {"starts", json::array()}};
    const TreeFile file = tree.read(path);
    // A chapter without a story is answered with empty lists and a null story, not with an error;
    // a story that may not be read gets 403, and one that does not parse gets 422.
    if (file.status == TreeStatus::missing) return json_answer(out);
    if (file.status != TreeStatus::ok) return error_answer(403, path + ": " + file.problem);
    auto parsed = read_chapter_story(tree, chapter, file.bytes, path);
    if (!parsed.ok()) return error_answer(422, parsed.problem().describe());
    out["story"] = path;
    const kit::StorySource& source = parsed.value();
    const kit::ChapterStory& story = source.story;
    // The page's first words from the chapter's message source, when it parses.
    const std::optional<kit::MessageSet> messages = chapter_messages(tree, chapter, file.bytes);

    const kit::Reach reach = kit::reach_from(story, kit::thread_starts(story));
    // Reach is found for pages of actors, and several pages can show one scene, so it is gathered
    // by scene here.
    std::set<int> reached;
    for (const kit::ThreadPage& p : reach.pages)
        if (const int s = kit::scene_of(story, p); s >= 0) reached.insert(s);
    for (int s = 0; s < scene_count; ++s) {
        const SceneRecord& scene = story.scenes[std::size_t(s)];
        if (kit::scene_is_empty(scene)) continue;
        const MessagePicture& shown = scene.alternatives[0];
        json node{{"scene", s},
                  {"name", nullptr},
                  {"line", 0},
                  {"words", ""},
                  {"message", shown.message},
                  {"picture", shown.picture},
                  {"reached", reached.count(s) != 0},
                  {"start", start_of_scene(story, chapter, s)}};
        if (const auto n = source.names.scenes.find(s); n != source.names.scenes.end())
            node["name"] = n->second;
        if (const auto l = source.lines.find("scene " + std::to_string(s)); l != source.lines.end())
            node["line"] = l->second;
        // Messages count from 1 and 0 is none, so message 3 is element 2. The upper bound is
        // needed because a relaxed reading can leave a number in the story that the set does not
        // have.
        if (messages && shown.message != 0 && shown.message <= messages->messages.size())
            node["words"] =
                kit::message_words(messages->messages[std::size_t(shown.message - 1)], words_on_a_node);
        out["scenes"].push_back(std::move(node));
        // A choice's own text names its arrow; a page with one move and no text has none.
        const auto choice_words = [&](int choice) -> std::string {
            const std::uint8_t message = scene.choice_messages[std::size_t(choice)];
            if (!messages || message == 0 || message > messages->messages.size()) return "";
            // Asks for two more than the arrow's limit to make up for the pointer taken off next.
            std::string words =
                kit::message_words(messages->messages[std::size_t(message - 1)], words_on_an_arrow + 2);
            if (words.starts_with("> ")) words.erase(0, 2);  // the choice's pointer, drawn by the page
            return words;
        };
        for (const kit::PageMove& m : kit::scene_moves(scene)) {
            if (m.actor < 1 || m.actor > actor_count) continue;
            // -1 stands for an end or a stop. A move to a page that shows no scene would come out
            // as -1 too and is dropped below, so in the answer -1 goes with "end" or "stop" being
            // true.
            const int to =
                m.page == 0 || m.page == page_end_marker ? -1 : kit::scene_of(story, {m.actor, m.page});
            if (to < 0 && m.page != 0 && m.page != page_end_marker) continue;
            out["moves"].push_back(json{{"from", s},
                                        {"to", to},
                                        {"end", m.page == page_end_marker},
                                        {"stop", m.page == 0},
                                        {"choice", m.choice + 1},
                                        {"words", choice_words(m.choice)},
                                        {"fail", m.fail},
                                        {"actor", source.names.actor(m.actor)}});
        }
    }
    for (int h = first_actor_hotspot; h <= hotspot_count; ++h)
        for (const std::uint8_t a : story.hotspots[std::size_t(h - 1)].actor_numbers) {
            if (a < 1 || a > actor_count) continue;
            if (const int s = kit::scene_of(story, {a, 1}); s >= 0)
                out["starts"].push_back(json{{"hotspot", h}, {"actor", source.names.actor(a)}, {"scene", s}});
        }
    // Has to come last, since it reads the finished scenes, moves and starts and keeps pointers
    // into the moves while it works.
    lay_out(out);
    return json_answer(out);
}

Answer search_sources(const SourceTree& tree, std::string_view query) {
    if (query.empty()) return error_answer(400, "q= is needed: the text to search for");
    if (query.size() > longest_query) return error_answer(400, "q= is too long");
    const std::string wanted = lower(query);
    json results = json::array();
    bool more = false;
    for (const TreeEntry& e : tree.list()) {
        if (!is_text_source(e.path)) continue;
        const TreeFile file = tree.read(e.path);
        if (file.status != TreeStatus::ok) continue;
        // Matches are found in the lowered copy, but the line shown is cut from the original at
        // the same offsets.
        const std::string text = lower(file.bytes);
        std::size_t line_start = 0;
        int line = 1;
        for (std::size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
            // Moves line_start and line on to the line that holds the match. They carry over from
            // one match to the next, so each newline is counted once.
            for (std::size_t i = text.find('\n', line_start); i != std::string::npos && i < at;
                 i = text.find('\n', line_start)) {
                line_start = i + 1;
                ++line;
            }
            // Tested when a match is found, not after one is stored, so more is true when there is
            // a 201st result and not when there are exactly 200.
            if (results.size() == most_results) {
                more = true;
                break;
            }
            // On a last line without a newline find gives npos, and min turns that into the end of
            // the file. The search goes on from end + 1, the start of the next line.
            const std::size_t end = std::min(file.bytes.find('\n', line_start), file.bytes.size());
            results.push_back(json{{"path", e.path},
                                   {"line", line},
                                   {"column", int(at - line_start) + 1},
                                   {"text", file.bytes.substr(line_start, end - line_start)}});
            at = end;  // one result a line
        }
        if (more) break;
    }
    return json_answer(json{{"results", results}, {"more", more}});
}

}  // namespace morvantis::studio
