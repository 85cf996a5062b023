#include "kit/build_record.h"

#include <regex>
#include <sstream>

#include "kit/output_files.h"

namespace morvantis::kit {

BuildHash build_hash(BuildHash h, std::string_view bytes) {
    for (const char c : bytes) h = (h ^ std::uint8_t(c)) * 0x100000001b3ull;
    return h;
}

BuildHash build_hash_field(BuildHash h, std::string_view text) {
    return build_hash(build_hash(h, text), std::string_view("\0", 1));
}

bool is_build_output_name(const std::string& name) {
    static const std::regex names(
        "Palette\\.dat|garde0\\.bin|final1\\.bin|texte5\\.bin|(prese|image|texte|music)[0-46-9]\\.bin|"
        "str[1-46-9]\\.dat");
    return std::regex_match(name, names);
}

BuildRecord read_build_record(const std::string& path) {
    BuildRecord record;
    const Result<Bytes> bytes = read_input(path);
    if (!bytes.ok()) return record;
    std::istringstream in(as_text(bytes.value()));
    std::string name;
    BuildRecordEntry entry;
    while (in >> name >> std::hex >> entry.key >> entry.output)
        if (is_build_output_name(name)) record[name] = entry;
    return record;
}

std::string print_build_record(const BuildRecord& record) {
    std::ostringstream out;
    for (const auto& [name, entry] : record)
        out << name << ' ' << std::hex << entry.key << ' ' << entry.output << '\n';
    return out.str();
}

}  // namespace morvantis::kit
