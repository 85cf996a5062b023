#include "kit/data_dir_check.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "common/quote_input.h"
#include "common/read_file.h"
#include "common/replace_file.h"
#include "game/record/rules.h"
#include "game/story/chapter0_tables.h"
#include "kit/build_record.h"
#include "kit/message_source.h"
#include "kit/output_files.h"
#include "kit/picture_files.h"
#include "kit/score_source.h"
#include "kit/source_checks.h"
#include "kit/story_analysis.h"
#include "kit/text_fit.h"

namespace morvantis::kit {

namespace {

namespace fs = std::filesystem;

// Widths are counted in cells of 8 pixels and heights in pixel rows, so 40 columns stand for the
// 320 pixels named in the findings.
constexpr int screen_columns = 40;
constexpr int screen_height = 200;
// The frame takes rows 0 to 143 and the panel starts right below it, which leaves the panel 200 -
// 144 = 56 rows.
constexpr int panel_y = 144;
constexpr int frame_rows = 144;
constexpr int title_rows = 200;
// In pixels, unlike the column that fits() takes: run() divides it by 8, so the ending starts at
// column 1 and may be at most 39 columns wide and 192 rows high.
constexpr int ending_x = 8;
constexpr int ending_y = 8;
// Message numbers count from 1. These two are looked up in each chapter's own message file,
// whether or not a scene uses them.
constexpr int save_prompt_message = 3;
constexpr int after_prompt_message = 2;

std::string lower(std::string s) {
    // The parameter is unsigned because std::tolower is undefined for a negative char, which a
    // byte above 127 in a file name can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// draw_bank_picture's rounding of x to a cell column: halves upwards.
int cell_column_for(int x) {
    // x = 11 gives m = 3 and column 1; x = 12 gives m = 4 and column 2. The mask also works left
    // of the screen: x = -5 gives m = 3 and column -1, which fits() then reports.
    const int m = x & 7;
    return (m < 4 ? x - m : x + 8 - m) / 8;
}

class DirectoryCheck {
  public:
    DirectoryCheck(std::string directory, std::string source_dir, const PendingFiles* pending)
        : directory_(std::move(directory)), source_dir_(std::move(source_dir)), pending_(pending) {
        std::error_code ec;
        // Every entry is a name the game can ask for: one that is not a regular file is found, and then
        // will not open, as the game finds it.
        for (const auto& entry : fs::directory_iterator(directory_, ec)) {
            const std::string name = entry.path().filename().string();
            if (pending_ != nullptr && pending_->temporaries.count(name)) continue;
            if (is_temporary_name(name.c_str()))
                temporaries_.push_back(name);
            else
                names_.emplace(lower(name), entry.path().string());
        }
        // There as soon as its temporary is renamed, which may be after the listing.
        if (pending_ != nullptr)
            for (const auto& [name, bytes] : pending_->bytes)
                names_.emplace(lower(name), (fs::path(directory_) / name).string());
        std::sort(temporaries_.begin(), temporaries_.end());
    }

    // A chapter whose key is remembered is not checked again; every chapter's key and findings are kept.
    void remember(const ChapterChecks* remembered, ChapterChecks* kept) {
        remembered_ = remembered;
        kept_ = kept;
    }
    void run();
    void check_text_fit(const MessageSet& set, const ChapterStory& story, const std::string& texts,
                        const std::string& of);
    std::vector<DirFinding>& findings() { return findings_; }

  private:
    // One place where a message or a picture is used: its number, where it is drawn in pixels (0
    // for messages) and the text that names the user in a finding.
    struct Use {
        int number = 0;
        int x = 0, y = 0;
        std::string record;
    };

    std::optional<Bytes> open(const std::string& name);
    // The file `name`, from its pending bytes when it has them.
    FileRead read_data_file(const std::string& name, std::size_t limit) const {
        if (pending_ != nullptr)
            if (const std::string* bytes = pending_->find(name))
                return within_limit(FileRead{*bytes, ""}, limit);
        return read_bounded_file(path(name), limit);
    }
    // The value, or nothing with the problem as a finding.
    template <typename T>
    std::optional<T> accept(Result<T> result) {
        if (result.ok()) return std::move(result).value();
        add(result.problem());
        return std::nullopt;
    }
    // The file `name` read by `reader`, or nothing with why as a finding.
    template <typename Reader>
    auto read(const std::string& name, Reader reader) -> decltype(accept(reader(Bytes{}, name))) {
        const auto bytes = open(name);
        if (!bytes) return std::nullopt;
        return accept(reader(*bytes, path(name)));
    }
    std::string path(const std::string& name) const {
        const auto found = names_.find(lower(name));
        return found != names_.end() ? found->second : (fs::path(directory_) / name).string();
    }
    void add(const std::string& name, std::string record, std::string text) {
        std::string place = source_place(record);
        findings_.push_back({path(name), std::move(record), std::move(text), std::move(place)});
    }
    // "src/chapter1.story:12:3" for a record the story source gives ("message 9, used by scene 5 show of
    // str1.dat"): the clause's line and column, or the line of its scene or image set.
    std::string source_place(const std::string& record) const {
        if (source_file_.empty()) return "";
        std::string key =
            record.substr(record.find("used by ") == std::string::npos ? 0 : record.find("used by ") + 8);
        key = key.substr(0, key.find(" of "));
        if (const auto found = source_.places.find(key); found != source_.places.end())
            return source_file_ + ":" + std::to_string(found->second.first) + ":" +
                   std::to_string(found->second.second);
        for (std::size_t end = key.size(); end != std::string::npos && end > 0;
             end = key.rfind(' ', end - 1)) {
            if (const auto line = source_.lines.find(key.substr(0, end)); line != source_.lines.end())
                return source_file_ + ":" + std::to_string(line->second);
        }
        return "";
    }
    // At the message source's character when there is one, else as add() places it.
    void add_at(std::string place, const std::string& name, std::string record, std::string text) {
        if (place.empty()) return add(name, std::move(record), std::move(text));
        findings_.push_back({path(name), std::move(record), std::move(text), std::move(place)});
    }
    void add(const Problem& problem) { findings_.push_back({problem.file, "", problem.detail(), ""}); }
    void fits(const std::string& name, const std::string& record, const PictureSize& p, int column, int y);
    void fills_width(const std::string& name, const std::string& record, const PictureSize& p, int rows,
                     const std::string& what);
    void check_chapter(int chapter);
    // Reads the chapter's files, each once: what check_chapter then finds is a function of this key.
    BuildHash chapter_key(int chapter);
    // Reads the chapter's sources, each once: the findings of their lines come from these bytes, which
    // the chapter's key holds.
    BuildHash read_sources(int chapter);
    // The chapter's story source and message source in the source directory, there or not.
    std::vector<std::string> chapter_sources(int chapter) const;
    // Takes the chapter's message source, whose places name the character a text goes wrong at.
    void use_message_source(int chapter);
    // "messages.txt:12:5" for byte `byte` of message n, or empty.
    std::string message_place(int n, std::size_t byte) const;
    // Takes the chapter's story source when the source directory has one that compiles to `story`.
    void use_source(int chapter, const ChapterStory& story);
    void check_story_uses(int chapter, const ChapterStory& story, const std::string& story_name);

    std::string directory_;
    std::string source_dir_;
    const PendingFiles* pending_ = nullptr;
    // The story source of the chapter being checked: its file and where it gives each record.
    std::string source_file_;
    StorySource source_;
    std::string messages_file_;
    MessageSet messages_source_;
    std::map<std::string, FileRead> sources_read_;  // by read_sources, of the chapter below
    int sources_read_for_ = -1;
    std::map<std::string, std::string> names_;
    std::vector<std::string> temporaries_;
    std::vector<DirFinding> findings_;
    std::optional<MessageSet> titles_;
    const ChapterChecks* remembered_ = nullptr;
    ChapterChecks* kept_ = nullptr;
    std::map<std::string, FileRead> loaded_;  // by chapter_key, for open()
};

// What the game can read of each kind of file: a file longer than that is not read whole.
std::size_t read_limit_for(const std::string& lower_name) {
    // Expects a name already in lower case. The names not tested here, such as the title, the
    // ending, the frame and the picture banks, fall through to the picture limit.
    if (lower_name == "palette.dat") return palette_file_limit;
    if (lower_name.starts_with("str")) return story_file_limit;
    if (lower_name.starts_with("texte")) return message_file_limit;
    if (lower_name.starts_with("music")) return score_file_limit;
    if (lower_name.starts_with("qavo")) return slot_file_limit;
    return picture_file_limit;
}

std::optional<Bytes> DirectoryCheck::open(const std::string& name) {
    if (!names_.count(lower(name))) {
        add(name, "",
            "missing: the game opens this file and waits at the disk-error prompt until it is there");
        return std::nullopt;
    }
    // A pending file is the build's own, made now or read by it: it opens.
    if (pending_ == nullptr || pending_->find(name) == nullptr) {
        const OpenedInput in = open_input_file(path(name).c_str());
        if (in.fd < 0) {
            add(name, "",
                std::string("cannot open: ") + input_problem(in) +
                    "; the game waits at the disk-error prompt until it opens");
            return std::nullopt;
        }
        ::close(in.fd);
    }
    const auto loaded = loaded_.find(name);
    const FileRead read =
        loaded != loaded_.end() ? loaded->second : read_data_file(name, read_limit_for(lower(name)));
    if (!read.bytes) {
        add(file_problem(path(name), "cannot read: " + read.problem));
        return std::nullopt;
    }
    return Bytes(read.bytes->begin(), read.bytes->end());
}

void DirectoryCheck::fits(const std::string& name, const std::string& record, const PictureSize& p,
                          int column, int y) {
    if (column < 0 || y < 0 || column + p.columns > screen_columns || y + p.rows > screen_height)
        add(name, record,
            std::to_string(p.columns * 8) + " x " + std::to_string(p.rows) + " drawn at cell column " +
                std::to_string(column) + ", row " + std::to_string(y) +
                " crosses the screen's edge and is cut off");
}

// A picture drawn from the top left over the whole width is meant to be exactly that size.
void DirectoryCheck::fills_width(const std::string& name, const std::string& record, const PictureSize& p,
                                 int rows, const std::string& what) {
    if (p.columns != screen_columns || p.rows != rows)
        add(name, record,
            "is " + std::to_string(p.columns * 8) + " x " + std::to_string(p.rows) + "; " + what +
                " fills 320 x " + std::to_string(rows));
}

void DirectoryCheck::run() {
    for (const std::string& temporary : temporaries_)
        add(temporary, "",
            "a temporary file left by a save or an output that was interrupted; the game removes it at its "
            "next start or save");
    read("Palette.dat", read_palette_file);
    if (const auto title = read("garde0.bin", read_single_picture_size))
        fills_width("garde0.bin", "the title picture", *title, title_rows, "the title");
    if (const auto ending = read("final1.bin", read_single_picture_size))
        fits("final1.bin", "the ending picture", *ending, ending_x / 8, ending_y);
    titles_ = read("texte5.bin", read_message_file);
    for (const std::uint16_t chapter : played_chapters) {
        if (kept_ == nullptr) {
            check_chapter(chapter);
            continue;
        }
        const BuildHash key = chapter_key(chapter);
        if (const auto known = remembered_->find(key); known != remembered_->end()) {
            findings_.insert(findings_.end(), known->second.begin(), known->second.end());
            (*kept_)[key] = known->second;
            continue;
        }
        const std::size_t from = findings_.size();
        check_chapter(chapter);
        (*kept_)[key] = std::vector<DirFinding>(findings_.begin() + std::ptrdiff_t(from), findings_.end());
    }
}

BuildHash DirectoryCheck::chapter_key(int chapter) {
    const std::string digit = std::to_string(chapter);
    // Findings name the files by their paths in the directory.
    BuildHash h = build_hash_field(build_hash_field(build_hash_start, directory_), "chapter " + digit);
    h = build_hash_field(h, titles_ ? std::to_string(titles_->messages.size()) : "no titles");
    for (const char* kind : {"prese", "str", "music", "texte", "image"}) {
        if (chapter == 0 && kind == std::string("str")) continue;
        const std::string name = kind + digit + (kind == std::string("str") ? ".dat" : ".bin");
        const auto found = names_.find(lower(name));
        if (found == names_.end()) {
            h = build_hash_field(h, name + " missing");
            continue;
        }
        const FileRead& read = loaded_[name] = read_data_file(name, read_limit_for(lower(name)));
        h = build_hash_field(h, found->second);
        h = build_hash_field(h, read.bytes ? *read.bytes : "unread: " + read.problem);
    }
    // The sources give the findings their lines: the same data from another source is checked again.
    return build_hash_field(h, std::to_string(read_sources(chapter)));
}

BuildHash DirectoryCheck::read_sources(int chapter) {
    BuildHash h = build_hash_start;
    sources_read_.clear();
    sources_read_for_ = chapter;
    if (!source_dir_.empty())
        for (const std::string& file : chapter_sources(chapter)) {
            const FileRead& read = sources_read_[file] = read_bounded_file(file, default_read_limit);
            h = build_hash_field(build_hash_field(h, file), read.bytes ? *read.bytes : "unread");
        }
    return h;
}

std::vector<std::string> DirectoryCheck::chapter_sources(int chapter) const {
    const std::string folder = source_dir_ + "/chapter" + std::to_string(chapter);
    std::string story = folder + "/story.txt";
    std::error_code ec;
    if (!fs::exists(story, ec)) story = folder + ".story";
    return {story, folder + "/messages.txt"};
}

void DirectoryCheck::use_source(int chapter, const ChapterStory& story) {
    source_file_.clear();
    if (source_dir_.empty()) return;
    const std::string digit = std::to_string(chapter);
    const std::vector<std::string> files = chapter_sources(chapter);
    const std::string& file = files[0];
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    const FileRead& read = sources_read_[file];
    if (!read.bytes) return add(file_problem(file, "cannot read: " + read.problem));
    auto parsed = parse_story_source(*read.bytes, file, story_context_beside(file, sources_read_[files[1]]));
    // At its line and column, as the build tells the same problem of its story step.
    if (!parsed.ok())
        return findings_.push_back({file_line(parsed.problem()), "", parsed.problem().text, ""});
    if (story_bytes(parsed.value().story) != story_bytes(story))
        return findings_.push_back(
            {file, "", "does not compile to str" + digit + ".dat; its lines are not named", ""});
    source_ = std::move(parsed).value();
    source_file_ = file;
}

void DirectoryCheck::use_message_source(int chapter) {
    messages_file_.clear();
    if (source_dir_.empty() || chapter == 0) return;
    const std::vector<std::string> files = chapter_sources(chapter);
    const std::string& file = files[1];
    const FileRead& read = sources_read_[file];
    if (!read.bytes) return;
    // With the texts the story writes at its scenes, each at its place in the story.
    auto set = chapter_message_set(read.bytes, file, sources_read_[files[0]].bytes, files[0]);
    if (!set.ok()) return;  // the build names its problem
    messages_source_ = std::move(set).value();
    messages_file_ = file;
}

std::string DirectoryCheck::message_place(int n, std::size_t byte) const {
    if (messages_file_.empty() || n < 1 || std::size_t(n) > messages_source_.places.size()) return "";
    const std::vector<SourcePlace>& places = messages_source_.places[std::size_t(n - 1)];
    if (places.empty()) return "";
    const SourcePlace at = places[std::min(byte, places.size() - 1)];
    const auto own = messages_source_.files.find(n);
    return (own == messages_source_.files.end() ? messages_file_ : own->second) + ":" +
           std::to_string(at.line) + ":" + std::to_string(at.column);
}

void DirectoryCheck::check_chapter(int chapter) {
    source_file_.clear();
    if (sources_read_for_ != chapter) read_sources(chapter);
    use_message_source(chapter);
    const std::string digit = std::to_string(chapter);
    if (titles_ && int(titles_->messages.size()) < chapter + 1)
        add("texte5.bin", "message " + std::to_string(chapter + 1),
            "chapter " + digit + "'s title does not exist: the file holds " +
                std::to_string(titles_->messages.size()) + " messages");

    const std::string prese = "prese" + digit + ".bin";
    if (auto bytes = open(prese)) {
        // The frame is taken at the start of the pictures, whatever its table entry says.
        if (const auto frame = accept(picture_size_in(picture_file_body(*bytes), picture_bank_data_offset,
                                                      path(prese), "picture 1, the frame,")))
            fills_width(prese, "picture 1, the frame", *frame, frame_rows, "the frame");
        if (const auto panel = accept(read_bank_picture_size(*bytes, 2, path(prese))))
            fits(prese, "picture 2, the panel", *panel, 0, panel_y);
    }

    ChapterStory story;
    std::string story_name = "the built-in tables";
    bool have_story = true;
    if (chapter == 0) {
        story.actors = chapter0_actors();
        story.image_sets = chapter0_image_sets();
        story.hotspots = chapter0_hotspots();
        story.scenes = chapter0_scenes();
    } else {
        story_name = "str" + digit + ".dat";
        have_story = false;
        if (auto file_story = read(story_name, read_story_file)) {
            story = std::move(*file_story);
            have_story = true;
            use_source(chapter, story);
            for (const StoryFinding& f : story_limit_breaks(story, {})) add(story_name, f.record, f.text);
        }
    }

    const std::string music = "music" + digit + ".bin";
    read(music, read_score_file);
    if (have_story) check_story_uses(chapter, story, story_name);
}

// Every message a scene or a prompt prints, alone in the text area; every choice after its scene's text.
void DirectoryCheck::check_text_fit(const MessageSet& set, const ChapterStory& story,
                                    const std::string& texts, const std::string& of) {
    const auto exists = [&](int n) { return n >= 1 && n <= int(set.messages.size()); };
    // One model PC prints every text of the chapter: making one is most of what a text costs.
    TextPrinter printer;
    std::set<int> alone = {after_prompt_message, save_prompt_message};
    for (const SceneRecord& scene : story.scenes)
        for (const MessagePicture& alt : scene.alternatives)
            if (alt.message != 0) alone.insert(alt.message);
    for (const int n : alone)
        if (exists(n))
            if (const auto overflow =
                    text_overflow(printer, set.messages[std::size_t(n - 1)], text_area_start()))
                add_at(message_place(n, overflow->byte), texts, "message " + std::to_string(n),
                       describe_overflow(*overflow));
    for (int s = 0; s < scene_count; ++s) {
        const SceneRecord& scene = story.scenes[std::size_t(s)];
        const int m = scene.alternatives[0].message;
        const PrintedText before = exists(m)
                                       ? printer.print(set.messages[std::size_t(m - 1)], text_area_start())
                                       : PrintedText{{}, text_area_start()};
        for (std::size_t j = 0; j < 3; ++j) {
            const int c = scene.choice_messages[j];
            if (c == 0 || !exists(c)) continue;
            if (const auto overflow =
                    text_overflow(printer, set.messages[std::size_t(c - 1)], before.after, before.cells))
                add_at(message_place(c, overflow->byte), texts,
                       "message " + std::to_string(c) + ", scene " + std::to_string(s) + " choice " +
                           std::to_string(j + 1) + of + ", after message " + std::to_string(m),
                       describe_overflow(*overflow));
        }
    }
}

void DirectoryCheck::check_story_uses(int chapter, const ChapterStory& story, const std::string& story_name) {
    const std::string digit = std::to_string(chapter);
    const std::string of = " of " + story_name;

    // Messages: the save and load prompts of every chapter, and every message a used scene shows.
    std::vector<Use> messages = {{after_prompt_message, 0, 0, "the prompt after a save or load"},
                                 {save_prompt_message, 0, 0, "the save and load prompt"}};
    std::vector<Use> pictures;
    std::set<int> sets_used;
    if (chapter == last_chapter) sets_used.insert(first_image_set);  // shown before the ending
    for (int s = 0; s < scene_count; ++s) {
        const SceneRecord& scene = story.scenes[std::size_t(s)];
        if (scene_is_empty(scene)) continue;
        for (std::size_t k = 0; k < 2; ++k) {
            const std::string record = "scene " + std::to_string(s) + (k == 0 ? " show" : " otherwise") + of;
            const MessagePicture& alt = scene.alternatives[k];
            if (alt.message != 0) messages.push_back({alt.message, 0, 0, record});
            if (alt.picture != 0 && alt.picture <= last_single_picture)
                pictures.push_back({alt.picture, scene.positions[k].x.get_signed(),
                                    scene.positions[k].y.get_signed(), record});
            else if (alt.picture >= first_image_set && alt.picture < first_image_set + image_set_count)
                sets_used.insert(alt.picture);
        }
        for (std::size_t j = 0; j < 3; ++j)
            if (scene.choice_messages[j] != 0)
                messages.push_back({scene.choice_messages[j], 0, 0,
                                    "scene " + std::to_string(s) + " choice " + std::to_string(j + 1) + of});
    }
    for (const int n : sets_used) {
        const ImageSetRecord& set = story.image_sets[std::size_t(n - first_image_set)];
        for (std::size_t k = 0; k < std::min<std::size_t>(set.count, image_set_count); ++k)
            if (set.pictures[k] != 0)
                pictures.push_back(
                    {set.pictures[k], set.picture_x[k].get_signed(), set.picture_y[k].get_signed(),
                     "image-set " + std::to_string(n) + " picture " + std::to_string(k + 1) + of});
    }
    // Portraits: every actor a thread can show is drawn beside the panel.
    std::set<int> actors;
    for (const ThreadPage& p : thread_starts(story)) actors.insert(p.first);
    for (const SceneRecord& scene : story.scenes)
        for (const PageMove& m : scene_moves(scene))
            if (m.actor >= 1 && m.actor <= actor_count && m.page != 0) actors.insert(m.actor);
    for (const int a : actors)
        pictures.push_back({a, portrait_x, portrait_y, "the portrait of actor " + std::to_string(a)});

    const std::string texts = "texte" + digit + ".bin";
    if (const auto set = read(texts, read_message_file)) {
        for (const Use& use : messages)
            if (use.number > int(set->messages.size()))
                add(texts, "message " + std::to_string(use.number) + ", used by " + use.record,
                    "does not exist: the file holds " + std::to_string(set->messages.size()) + " messages");
        check_text_fit(*set, story, texts, of);
    }

    const std::string images = "image" + digit + ".bin";
    const auto bytes = open(images);
    if (!bytes) return;
    const int count = bank_picture_count(picture_file_body(*bytes));
    std::map<int, Result<PictureSize>> decoded;
    for (const Use& use : pictures) {
        const std::string record = "picture " + std::to_string(use.number) + ", used by " + use.record;
        if (use.number > count) {
            add(images, record, "does not exist: the bank holds " + std::to_string(count) + " pictures");
            continue;
        }
        auto found = decoded.find(use.number);
        if (found == decoded.end()) {
            found =
                decoded.emplace(use.number, read_bank_picture_size(*bytes, use.number, path(images))).first;
            if (!found->second.ok()) add(found->second.problem());
        }
        if (found->second.ok()) fits(images, record, found->second.value(), cell_column_for(use.x), use.y);
    }
}

}  // namespace

std::string DirFinding::describe() const {
    // The file is a name found on the disk, a temporary's among them: any bytes at all.
    return (source.empty() ? "" : quote_input(source, quoted_path_chars) + ": ") +
           quote_input(file, quoted_path_chars) + ": " + (record.empty() ? "" : record + ": ") + text;
}

namespace {

std::vector<DirFinding> run_check(const std::string& directory, const std::string& source_dir,
                                  const ChapterChecks* remembered, ChapterChecks* kept,
                                  const PendingFiles* pending) {
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) return {DirFinding{directory, "", "is not a directory", ""}};
    DirectoryCheck check(directory, source_dir, pending);
    check.remember(remembered, kept);
    check.run();
    return std::move(check.findings());
}

}  // namespace

std::vector<DirFinding> check_data_directory(const std::string& directory, const std::string& source_dir) {
    return run_check(directory, source_dir, nullptr, nullptr, nullptr);
}

std::vector<DirFinding> check_data_directory(const std::string& directory, const std::string& source_dir,
                                             const ChapterChecks& remembered, ChapterChecks& kept,
                                             const PendingFiles* pending) {
    return run_check(directory, source_dir, &remembered, &kept, pending);
}

const std::string* PendingFiles::find(const std::string& name) const {
    const auto found = bytes.find(name);
    return found == bytes.end() ? nullptr : &found->second;
}

}  // namespace morvantis::kit
