#include "kit/output_batch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/replace_file.h"

namespace morvantis::kit {

std::vector<std::pair<std::string, Problem>> write_outputs_together(
    const std::vector<std::pair<std::string, Bytes>>& outputs) {
    std::vector<std::pair<std::string, Problem>> problems;
    const auto failed = [&problems](const std::string& path, const std::string& reason) {
        problems.emplace_back(path, file_problem(path, "cannot write: " + reason));
    };
    std::vector<std::pair<std::string, std::unique_ptr<ReplacementFile>>> files;
    for (const auto& [path, bytes] : outputs) {
        auto file = std::make_unique<ReplacementFile>();
        std::string error;
        if (!file->open(path, error)) {
            failed(path, error);
            continue;
        }
        if (!file->write(bytes.data(), bytes.size()) || !file->flush()) {
            file->commit(error);  // takes the temporary back and gives the reason
            failed(path, error);
            continue;
        }
        files.emplace_back(path, std::move(file));
    }
    if (files.empty()) return problems;
    // Every temporary's bytes on the disk before any of them is renamed over its target: one output
    // alone is synced by itself, which never waits for what other programs wrote on the file system.
    const int fd = files.front().second->descriptor();
    if ((files.size() == 1 ? ::fsync(fd) : ::syncfs(fd)) != 0) {
        const std::string reason = std::strerror(errno);
        for (auto& [path, file] : files) {
            file->abandon();
            failed(path, reason);
        }
        return problems;
    }
    std::vector<std::string> renamed;
    for (auto& [path, file] : files) {
        std::string error;
        if (file->commit(error, Durability::plain))
            renamed.push_back(path);
        else
            failed(path, error);
    }
    // The outputs of one build share a directory: one sync makes every rename durable.
    if (!renamed.empty())
        if (const int error = sync_directory_of(renamed.front()); error != 0)
            for (const std::string& path : renamed) failed(path, std::strerror(error));
    return problems;
}

}  // namespace morvantis::kit
