#include "kit/output_batch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/replace_file.h"

namespace morvantis::kit {

namespace {

void failed(OutputProblems& problems, const std::string& path, const std::string& reason) {
    problems.emplace_back(path, file_problem(path, "cannot write: " + reason));
}

}  // namespace

OutputBatch::OutputBatch(const std::vector<std::pair<std::string, Bytes>>& outputs) {
    for (const auto& [path, bytes] : outputs) {
        auto file = std::make_unique<ReplacementFile>();
        std::string error;
        if (!file->open(path, error)) {
            failed(problems_, path, error);
            continue;
        }
        if (!file->write(bytes.data(), bytes.size()) || !file->flush()) {
            file->commit(error);  // takes the temporary back and gives the reason
            failed(problems_, path, error);
            continue;
        }
        files_.emplace_back(path, std::move(file));
    }
}

OutputBatch::~OutputBatch() = default;

std::vector<std::pair<std::string, std::string>> OutputBatch::temporaries() const {
    std::vector<std::pair<std::string, std::string>> paths;
    for (const auto& [path, file] : files_) paths.emplace_back(path, file->temporary());
    return paths;
}

void OutputBatch::sync() {
    synced_ = true;
    if (files_.empty()) return;
    // Every temporary's bytes on the disk before any of them is renamed over its target: one output
    // alone is synced by itself, which never waits for what other programs wrote on the file system.
    const int fd = files_.front().second->descriptor();
    if ((files_.size() == 1 ? ::fsync(fd) : ::syncfs(fd)) == 0) return;
    const std::string reason = std::strerror(errno);
    for (auto& [path, file] : files_) {
        file->abandon();
        failed(problems_, path, reason);
    }
    files_.clear();
}

OutputProblems OutputBatch::commit(const std::set<std::string>& withheld) {
    if (!synced_) sync();
    OutputProblems problems = std::move(problems_);
    std::vector<std::pair<std::string, std::unique_ptr<ReplacementFile>>> files = std::move(files_);
    std::vector<std::string> renamed;
    for (auto& [path, file] : files) {
        std::string error;
        if (withheld.count(path))
            file->abandon();
        else if (file->commit(error, Durability::plain))
            renamed.push_back(path);
        else
            failed(problems, path, error);
    }
    // The outputs of one build share a directory: one sync makes every rename durable.
    if (!renamed.empty())
        if (const int error = sync_directory_of(renamed.front()); error != 0)
            for (const std::string& path : renamed) failed(problems, path, std::strerror(error));
    return problems;
}

}  // namespace morvantis::kit
