/*
 * Finds the messages and pictures that stand beside a story source, and words the hint for a name
 * that is not known. The one-path story_context_beside only reads messages.txt and hands the
 * result to the other form, which parses it and lists the pictures folder. What succeeds fills its
 * optional and path; what is there but fails leaves only its path in the matching with_problem
 * field.
 */
#include "kit/story_context.h"

#include <algorithm>
#include <filesystem>

#include "kit/output_files.h"

namespace morvantis::kit {

StoryContext story_context_beside(const std::string& story_file) {
    const std::string messages = (std::filesystem::path(story_file).parent_path() / "messages.txt").string();
    // With the error code, a path that cannot be examined counts as not there instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(messages, ec)) return story_context_beside(story_file, FileRead{});
    return story_context_beside(story_file, read_bounded_file(messages, default_read_limit));
}

StoryContext story_context_beside(const std::string& story_file, const FileRead& messages_read) {
    namespace fs = std::filesystem;
    StoryContext context;
    const fs::path folder = fs::path(story_file).parent_path();
    std::error_code ec;
    const fs::path messages = folder / "messages.txt";
    if (messages_read.bytes) {
        auto set = parse_message_source(*messages_read.bytes, messages.string());
        if (set.ok()) {
            context.messages = std::move(set).value();
            context.messages_file = messages.string();
        } else {
            context.messages_with_problem = messages.string();
        }
    }
    const fs::path pictures = folder / "pictures";
    if (fs::is_directory(pictures, ec)) {
        PictureFolder listed = list_picture_folder(pictures.string());
        if (listed.problems.empty()) {
            context.pictures = std::move(listed);
            context.pictures_folder = pictures.string();
        } else {
            context.pictures_with_problem = pictures.string();
        }
    }
    return context;
}

namespace {

std::size_t edit_distance(std::string_view a, std::string_view b) {
    // One row is enough: row[j] is the distance from the first i characters of a to the first j of
    // b, and diagonal keeps the previous row's value at j - 1 before it is overwritten.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string did_you_mean(std::string_view name, const std::vector<std::string>& known) {
    const std::string* best = nullptr;
    // One more than the largest distance accepted: a name of 7 characters allows 7 / 3 = 2 edits,
    // one of up to 5 allows 1. Of equally near names the first in known wins.
    std::size_t best_distance = std::max<std::size_t>(1, name.size() / 3) + 1;
    for (const std::string& k : known) {
        const std::size_t d = edit_distance(name, k);
        if (d < best_distance) {
            best_distance = d;
            best = &k;
        }
    }
    return best ? "; did you mean " + *best + "?" : "";
}

}  // namespace morvantis::kit
