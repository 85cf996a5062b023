/*
 * Gives readable names to a chapter's numbered messages, actors, scenes, flags, hotspots and
 * pictures, built from its texts and from how its records refer to one another. Each kind goes
 * through its own Namer, which keeps recorded names and makes new ones unique within the kind. The
 * kinds are named in a fixed order, because later names are built from earlier ones.
 * names_for_data_file collects the inputs from the directory of a data file for complete_names,
 * while names_readable_at cuts a set of names down to those that still mean the same number beside
 * a given source.
 */
#include "kit/decompile_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <vector>

#include "kit/name_record.h"
#include "kit/output_files.h"
#include "kit/story_analysis.h"
#include "kit/story_context.h"
#include "kit/story_graph.h"
#include "kit/story_parser.h"

namespace morvantis::kit {

namespace {

namespace fs = std::filesystem;

// An actor the story has: its record holds something, or a hotspot or a page move names it.
bool in_story(const ChapterStory& story, int a) {
    // Actors count from 1 but are stored from index 0, so a must lie in 1 to actor_count; 0 would
    // index outside the table.
    const ActorRecord& r = story.actors[std::size_t(a - 1)];
    if (r.first_scene != 0 || r.started != 0 || r.page != 0 || r.spare != 0) return true;
    for (const HotspotRecord& h : story.hotspots)
        if (std::find(h.actor_numbers.begin(), h.actor_numbers.end(), a) != h.actor_numbers.end())
            return true;
    for (const SceneRecord& s : story.scenes)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 4; ++k)
                if (s.choice_pass_pages[j][k].actor == a || s.choice_fail_pages[j][k].actor == a) return true;
    return false;
}

// Capitalised words that are seldom anyone's name.
const std::set<std::string> not_names = {"a",   "an",   "and",   "at",   "but",    "he",      "her",  "his",
                                         "i",   "in",   "it",    "its",  "of",     "on",      "or",   "she",
                                         "the", "then", "they",  "this", "that",   "there",   "to",   "we",
                                         "you", "page", "press", "esc",  "choice", "chapter", "done", "slot"};

// The ASCII words of a message's text, as written (case and the punctuation after each kept apart).
struct Word {
    std::string text;     // letters and digits
    bool sentence_start;  // first of the message, or after . ! ? or :
};

std::vector<Word> words_of(const Bytes& message) {
    const std::string text = message_words(message, 4096);
    std::vector<Word> words;
    bool start = true;
    std::string word;
    // An empty word leaves the start mark standing, so in a sentence that opens with a quotation
    // mark the first real word still gets it.
    const auto close = [&] {
        if (word.empty()) return;
        words.push_back({word, start});
        start = false;
        word.clear();
    };
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += c;
            continue;
        }
        if (c == '\'' && !word.empty()) {  // Wren's, don't: the word before the apostrophe
            // The apostrophe becomes the first character of the next piece and marks it for
            // removal at the end: Wren's is split into Wren and 's, and only Wren stays.
            close();
            word = "'";
            continue;
        }
        if (word == "'") word.clear();
        close();
        // Set after close(), so that the word before the mark keeps its own flag and only the word
        // after it counts as a start.
        if (c == '.' || c == '!' || c == '?' || c == ':') start = true;
    }
    if (word == "'") word.clear();
    close();
    words.erase(std::remove_if(words.begin(), words.end(), [](const Word& w) { return w.text[0] == '\''; }),
                words.end());
    return words;
}

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The first three words, joined by _; "" for a text without one.
std::string first_words(const Bytes& message) {
    // A text reading "Don't go there now" gives don_go_there, as the 't is dropped before the
    // words are counted.
    std::string name;
    const std::vector<Word> words = words_of(message);
    for (std::size_t i = 0; i < words.size() && i < 3; ++i) name += (i ? "_" : "") + lower(words[i].text);
    return name;
}

// Names of one kind, each unique: a name taken, or one the source cannot hold, gets _2, _3, ...
class Namer {
  public:
    // Recorded names count as taken from the outset, so a new name for a low number cannot collide
    // with one recorded for a higher number. The map is held by reference: it must outlive the
    // Namer, and a name added to it by another route would be missing from taken_.
    explicit Namer(std::map<int, std::string>& names) : names_(names) {
        for (const auto& [n, name] : names_) taken_.insert(name);
    }
    bool has(int n) const { return names_.count(n) != 0; }
    bool taken(const std::string& name) const { return taken_.count(name) != 0; }
    void give(int n, std::string base) {
        // The first name given to a number stays. Callers rely on this: they offer names in order
        // of preference and need not check whether one is there already.
        if (has(n) || base.empty()) return;
        // A name must begin with a letter here, so 3_doors_open becomes n3_doors_open.
        if (!std::isalpha(static_cast<unsigned char>(base[0]))) base = "n" + base;
        std::string name = base;
        // With old_mill taken, the next scene of that base becomes old_mill_2 and the one after it
        // old_mill_3.
        for (int k = 2; taken(name) || !story_parsing::valid_name(name); ++k)
            name = base + "_" + std::to_string(k);
        names_[n] = name;
        taken_.insert(name);
    }

  private:
    std::map<int, std::string>& names_;
    std::set<std::string> taken_;
};

// Messages count from 1. A missing set, a number out of range (0 included) and an empty message
// all give null, so callers need only one test.
const Bytes* message_of(const MessageSet* messages, int n) {
    if (messages == nullptr || n < 1 || std::size_t(n) > messages->messages.size()) return nullptr;
    const Bytes& m = messages->messages[std::size_t(n - 1)];
    return m.empty() ? nullptr : &m;
}

// The actor whose thread holds `scene`: the one whose first scene is the latest at or before it.
int actor_of_scene(const ChapterStory& story, int scene) {
    int best = 0;
    for (int a = 1; a <= actor_count; ++a) {
        const ActorRecord& r = story.actors[std::size_t(a - 1)];
        // With first scenes 0, 10 and 25 for actors 1, 2 and 3, scene 12 belongs to actor 2. When
        // two actors share a first scene the lower number wins, since the comparison below is
        // strict; 0 is returned when no actor starts early enough.
        if (!in_story(story, a) || r.first_scene > scene) continue;
        if (best == 0 || r.first_scene > story.actors[std::size_t(best - 1)].first_scene) best = a;
    }
    return best;
}

// Names an actor after the capitalised word found most often in the messages of its scenes, and
// falls back to actor_N when no word will do.
void name_actors(const ChapterStory& story, const MessageSet* messages, Namer& actors) {
    for (int a = 1; a <= actor_count; ++a) {
        if (actors.has(a) || !in_story(story, a)) continue;
        std::map<std::string, int> count;
        std::vector<std::string> order;
        for (int s = 0; s < scene_count; ++s) {
            if (actor_of_scene(story, s) != a) continue;
            // A capital at the start of a sentence says nothing about a name, so those words are
            // passed over. The count is raised last in the condition, so only words that pass the
            // other tests are counted, and each enters the order once, when first met.
            for (const auto& alternative : story.scenes[std::size_t(s)].alternatives)
                if (const Bytes* m = message_of(messages, alternative.message))
                    for (const Word& w : words_of(*m))
                        if (!w.sentence_start && std::isupper(static_cast<unsigned char>(w.text[0])) &&
                            w.text.size() > 1 && count[lower(w.text)]++ == 0)
                            order.push_back(lower(w.text));
        }
        // The stable sort keeps words with equal counts in the order they were met, so the same
        // files give the same names.
        std::stable_sort(order.begin(), order.end(),
                         [&](const std::string& x, const std::string& y) { return count[x] > count[y]; });
        // A word already used for another actor is skipped rather than numbered: if wren is taken,
        // the next most frequent word is tried.
        const auto free = std::find_if(order.begin(), order.end(), [&](const std::string& w) {
            return !actors.taken(w) && !not_names.count(w) && story_parsing::valid_name(w);
        });
        actors.give(a, free == order.end() ? "actor_" + std::to_string(a) : *free);
    }
}

void name_scenes(const ChapterStory& story, const MessageSet* messages, const StoryNames& names,
                 Namer& scenes) {
    for (int s = 0; s < scene_count; ++s) {
        const SceneRecord& scene = story.scenes[std::size_t(s)];
        if (scene_is_empty(scene)) continue;
        std::string base;
        // The first alternative whose message yields a word decides; one with only punctuation
        // leaves base empty and the next is tried.
        for (const auto& alternative : scene.alternatives)
            if (const Bytes* m = message_of(messages, alternative.message); base.empty() && m)
                base = first_words(*m);
        // Without words, the scene is named by its place in its actor's thread: scene 14 of an
        // actor wren whose first scene is 10 becomes wren_5.
        if (base.empty()) {
            const int a = actor_of_scene(story, s);
            const auto actor = names.actors.find(a);
            base = actor == names.actors.end()
                       ? "scene_" + std::to_string(s)
                       : actor->second + "_" +
                             std::to_string(s - story.actors[std::size_t(a - 1)].first_scene + 1);
        }
        scenes.give(s, base);
    }
}

void name_flags(const ChapterStory& story, const StoryNames& names, Namer& flags) {
    const auto scene_name = [&](int s) {
        const auto found = names.scenes.find(s);
        return found == names.scenes.end() ? "scene_" + std::to_string(s) : found->second;
    };
    // The first scene that sets a flag names it, and within a scene its own flags come before
    // those of its choices.
    for (int s = 0; s < scene_count; ++s) {
        const SceneRecord& scene = story.scenes[std::size_t(s)];
        for (const std::uint8_t f : scene.set_flags)
            if (f != 0) flags.give(f, "saw_" + scene_name(s));
        for (std::size_t j = 0; j < 3; ++j)
            for (const std::uint8_t f : scene.choice_set_flags[j]) {
                if (f == 0) continue;
                const auto message = names.messages.find(scene.choice_messages[j]);
                flags.give(f, "chose_" + (message != names.messages.end()
                                              ? message->second
                                              : scene_name(s) + "_" + std::to_string(j + 1)));
            }
    }
    // This needs a pass of its own after all setters: a scene may require a flag that only a later
    // scene sets, and would otherwise fix it as flag_N too early.
    for (const SceneRecord& scene : story.scenes) {
        for (const std::uint8_t f : scene.required_flags)
            if (f != 0) flags.give(f, "flag_" + std::to_string(f));
        for (const auto& list : scene.choice_required_flags)
            for (const std::uint8_t f : list)
                if (f != 0) flags.give(f, "flag_" + std::to_string(f));
    }
}

void name_hotspots(const ChapterStory& story, const StoryNames& names, Namer& hotspots) {
    static const char* const roles[] = {"previous_choice", "next_choice", "previous_actor",
                                        "next_actor",      "continue",    "confirm"};
    for (int h = 1; h <= hotspot_count; ++h) {
        const HotspotRecord& r = story.hotspots[std::size_t(h - 1)];
        const auto bytes = record_bytes(r);
        if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; })) continue;
        // The first six hotspots are named by number alone, whatever actors they list; the rest
        // join their actors' names, as in wren_mara.
        if (h <= 6) {
            hotspots.give(h, roles[h - 1]);
            continue;
        }
        std::string base;
        for (const std::uint8_t a : r.actor_numbers) {
            if (a == 0) continue;
            const auto actor = names.actors.find(a);
            base += (base.empty() ? "" : "_") +
                    (actor == names.actors.end() ? "actor_" + std::to_string(a) : actor->second);
        }
        hotspots.give(h, base.empty() ? "hotspot_" + std::to_string(h) : base);
    }
}

// Pictures 1 to actor_count take the name of the actor with the same number. Scenes come next and
// image sets last, so a picture used in several places keeps the earliest of these names.
void name_pictures(const ChapterStory& story, const StoryNames& names, Namer& pictures) {
    for (int a = 1; a <= actor_count; ++a)
        if (const auto actor = names.actors.find(a); actor != names.actors.end())
            pictures.give(a, actor->second);
    for (int s = 0; s < scene_count; ++s)
        for (const auto& alternative : story.scenes[std::size_t(s)].alternatives)
            if (const auto scene = names.scenes.find(s);
                alternative.picture != 0 && scene != names.scenes.end())
                pictures.give(alternative.picture, scene->second);
    for (std::size_t i = 0; i < story.image_sets.size(); ++i)
        for (const std::uint8_t p : story.image_sets[i].pictures)
            if (p != 0) pictures.give(p, "set_" + std::to_string(first_image_set + int(i)));
}

}  // namespace

StoryNames complete_names(const StoryNames& recorded, const ChapterStory* story, const MessageSet* messages) {
    StoryNames names = recorded;
    Namer message_namer(names.messages);
    if (messages != nullptr)
        for (std::size_t n = 1; n <= messages->messages.size(); ++n)
            if (const Bytes* m = message_of(messages, int(n))) message_namer.give(int(n), first_words(*m));
    if (story == nullptr) return names;
    Namer actors(names.actors), scenes(names.scenes), flags(names.flags), hotspots(names.hotspots),
        pictures(names.pictures);
    // The maps read through names are the ones the Namers fill, so each call sees the names given
    // before it. Moving scenes ahead of actors would turn wren_5 into scene_14.
    name_actors(*story, messages, actors);
    name_scenes(*story, messages, names, scenes);
    name_flags(*story, names, flags);
    name_hotspots(*story, names, hotspots);
    name_pictures(*story, names, pictures);
    return names;
}

int chapter_of_data_file(const std::string& file) {
    const std::string name = fs::path(file).filename().string();
    // Only the first digit of the file name counts, and digits in the directory are ignored:
    // texte3.bin gives 3, and a name without a digit gives -1.
    const auto digit = std::find_if(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digit == name.end() ? -1 : *digit - '0';
}

StoryNames names_for_data_file(const std::string& file) {
    const int chapter = chapter_of_data_file(file);
    if (chapter < 0) return {};
    const fs::path data = fs::path(file).parent_path();
    const std::string n = std::to_string(chapter);
    std::optional<ChapterStory> story;
    // A story or message file that cannot be read is left out without an error, and the names are
    // then made from what remains.
    if (const auto bytes = read_input((data / ("str" + n + ".dat")).string()); bytes.ok())
        if (auto read = read_story_file(bytes.value(), file); read.ok()) story = read.value();
    std::optional<MessageSet> messages;
    if (const auto bytes = read_input((data / ("texte" + n + ".bin")).string()); bytes.ok())
        if (auto read = read_message_file(bytes.value(), file); read.ok()) messages = std::move(read).value();
    const StoryNames recorded = read_name_record(data.string(), chapter).value_or(StoryNames{});
    return complete_names(recorded, story ? &*story : nullptr, messages ? &*messages : nullptr);
}

StoryNames names_readable_at(StoryNames names, const std::string& source) {
    // Names are looked up in reverse: an entry stays only if its name leads back to its own
    // number. If message 12 is called old_mill but the context gives old_mill as 14, the entry
    // goes; without a message context all message names go. Actor, scene, flag and hotspot names
    // are left alone.
    const StoryContext context = story_context_beside(source);
    std::erase_if(names.messages, [&](const auto& entry) {
        if (!context.messages) return true;
        const auto found = context.messages->names.find(entry.second);
        return found == context.messages->names.end() || found->second != entry.first;
    });
    std::erase_if(names.pictures, [&](const auto& entry) {
        const PictureSource* found = context.pictures ? context.pictures->find(entry.second) : nullptr;
        return found == nullptr || found->number != entry.first;
    });
    return names;
}

}  // namespace morvantis::kit
