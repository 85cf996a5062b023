#include "kit/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "common/read_file.h"

namespace morvantis::kit {

bool write_file(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0) && ok;
}

Result<Bytes> read_input(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return file_problem(path, "is a directory, not a file");
    const std::optional<std::string> bytes = read_file(path);
    if (!bytes) return file_problem(path, std::string("cannot read: ") + std::strerror(errno));
    return Bytes(bytes->begin(), bytes->end());
}

std::string as_text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string temporary_path_for(const std::string& path) {
    std::random_device random;
    for (;;) {
        const std::string candidate = path + ".partial-" + std::to_string(random() % 1000000);
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) return candidate;
    }
}

std::optional<Problem> commit_temporary(const std::string& temporary, const std::string& path) {
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return file_problem(path, "cannot write: " + reason);
    }
    return std::nullopt;
}

std::optional<Problem> write_output(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string temporary = temporary_path_for(path);
    if (!write_file(temporary, Bytes(bytes.begin(), bytes.end()))) {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return file_problem(path, "cannot write: " + reason);
    }
    return commit_temporary(temporary, path);
}

std::optional<Problem> write_output(const std::string& path, std::string_view text) {
    return write_output(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace morvantis::kit
