#include "kit/story_context.h"

#include <filesystem>

#include "kit/output_files.h"

namespace morvantis::kit {

StoryContext story_context_beside(const std::string& story_file) {
    const std::string messages = (std::filesystem::path(story_file).parent_path() / "messages.txt").string();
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

}  // namespace morvantis::kit
