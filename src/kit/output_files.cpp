/*
 * Moves whole files between disk and memory for the kit, passing bytes and text through the shared
 * reader and writer and turning their failures into a false or a Problem that names the path.
 */
#include "kit/output_files.h"

#include "common/read_file.h"
#include "common/replace_file.h"

namespace morvantis::kit {

// The reason is dropped and the durability left at the writer's default; write_output reports the
// one and asks for synced.
bool write_file(const std::string& path, const Bytes& bytes) {
    std::string reason;
    return write_whole_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                            reason);
}

Result<Bytes> read_input(const std::string& path, std::size_t limit) {
    const FileRead file = read_bounded_file(path, limit);
    if (!file.bytes) return file_problem(path, "cannot read: " + file.problem);
    return Bytes(file.bytes->begin(), file.bytes->end());
}

// One char for each byte, with no decoding or check of the text.
std::string as_text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::optional<Problem> write_output(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::string reason;
    if (!write_whole_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                          reason, Durability::synced))
        return file_problem(path, "cannot write: " + reason);
    return std::nullopt;
}

std::optional<Problem> write_output(const std::string& path, std::string_view text) {
    return write_output(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace morvantis::kit
