/*
 * Keeps the build's memory between runs as lines of text, and supplies the hashes and file names
 * that memory rests on. The reader goes line by line and carries one piece of state, the finding
 * list opened by the last check or story header, so the printer's order matters: a file's line
 * before its warnings, and a header directly before its findings. for_this_tool then decides how
 * much of what was read still counts for the running program.
 */
#include "kit/build_record.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "common/version.h"
#include "kit/output_files.h"

namespace morvantis::kit {

// Continues from h, so a long input can be hashed in pieces by passing each result to the next
// call.
BuildHash build_hash(BuildHash h, std::string_view bytes) {
    return content_hash(h, bytes);
}

BuildHash build_hash_field(BuildHash h, std::string_view text) {
    // The length is given outright because a string_view made from the literal alone would stop at
    // the zero and be empty.
    return build_hash(build_hash(h, text), std::string_view("\0", 1));
}

// Decides which names the reader lets into the record, and so which files a build may later remove
// as stale. "texte4.bin" passes by its chapter digit and "texte5.bin" by the fixed list;
// "str0.dat" fails, as chapter 0 has no story file.
bool is_build_output_name(const std::string& name) {
    if (name == "Palette.dat" || name == "garde0.bin" || name == "final1.bin" || name == "texte5.bin")
        return true;
    // A chapter's digit: 0-4 and 6-9 (5 is the titles').
    const auto chapter_digit = [](char c) { return c >= '0' && c <= '9' && c != '5'; };
    if (name.size() == 10 && name.ends_with(".bin") && chapter_digit(name[5]))
        for (const char* kind : {"prese", "image", "texte", "music"})
            if (name.starts_with(kind)) return true;
    return name.size() == 8 && name.starts_with("str") && name.ends_with(".dat") && chapter_digit(name[3]) &&
           name[3] != '0';
}

namespace {

// A finding's fields are any text: tab, line ends and '%' are written as %XX.
std::string escaped(const std::string& text) {
    // A tab becomes "%09" and a percent sign "%25", so text that already looks like an escape
    // survives the round trip.
    std::string out;
    for (const char c : text) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            static const char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[std::uint8_t(c) >> 4];
            out += hex[std::uint8_t(c) & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands; this test also keeps
        // std::stoi from throwing on a damaged line.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(std::uint8_t(text[i + 1])) &&
            std::isxdigit(std::uint8_t(text[i + 2]))) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Splits at the tabs first and unescapes after, so an escaped tab stays inside its field. Even an
// empty line gives one field, which is why the reader may look at fields[0] unchecked.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(unescaped(line.substr(start, tab - start)));
    fields.push_back(unescaped(line.substr(start)));
    return fields;
}

}  // namespace

// Lines of six kinds: "tool\tIDENTITY" for the build of the kit that wrote it, "NAME KEY OUTPUT" for a data
// file, "warning\tNAME\tTEXT" for what its step said of it; "check\tKEY\tCOUNT" for a chapter's check,
// "story\tKEY\tACTOR\tPAGE\tSCENE\tCOUNT" for a chapter's story checks (with the entry it leaves), and
// after either "finding\tFILE\tRECORD\tTEXT\tSOURCE" for each of its COUNT findings. A line of another
// shape is skipped.
BuildRecord read_build_record(const std::string& path) {
    BuildRecord record;
    const Result<Bytes> bytes = read_input(path);
    if (!bytes.ok()) return record;
    std::istringstream in(as_text(bytes.value()));
    // Points into a map's value. Adding other keys to a std::map does not move it, and nothing is
    // erased until the last line has been read.
    std::vector<DirFinding>* check = nullptr;
    std::map<BuildHash, std::size_t> counts, story_counts;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> fields = fields_of(line);
        if (fields[0] == "tool" && fields.size() == 2) {
            record.tool = fields[1];
            continue;
        }
        if (fields[0] == "check" && fields.size() == 3) {
            const BuildHash key = std::strtoull(fields[1].c_str(), nullptr, 16);
            check = &record.checks[key];
            // A repeated header for the same key starts its list afresh, so findings are not added
            // up and the last count is the one compared.
            check->clear();
            counts[key] = std::strtoull(fields[2].c_str(), nullptr, 10);
            continue;
        }
        if (fields[0] == "story" && fields.size() == 6) {
            const BuildHash key = std::strtoull(fields[1].c_str(), nullptr, 16);
            SourceCheck& story = record.stories[key];
            story.after = {std::uint8_t(std::strtoul(fields[2].c_str(), nullptr, 10)),
                           std::uint16_t(std::strtoul(fields[3].c_str(), nullptr, 10)),
                           std::uint16_t(std::strtoul(fields[4].c_str(), nullptr, 10))};
            check = &story.findings;
            check->clear();
            story_counts[key] = std::strtoull(fields[5].c_str(), nullptr, 10);
            continue;
        }
        // The file must already be known; indexing with an unknown name would create an entry with
        // zero hashes.
        if (fields[0] == "warning" && fields.size() == 3 && record.files.count(fields[1])) {
            record.files[fields[1]].warnings.push_back(fields[2]);
            continue;
        }
        if (fields[0] == "finding" && fields.size() == 5 && check != nullptr) {
            check->push_back({fields[1], fields[2], fields[3], fields[4]});
            continue;
        }
        std::istringstream words(line);
        std::string name;
        BuildRecordEntry entry;
        // Both hashes are read as hexadecimal, since std::hex stays in force on the stream. An
        // entry that fails to parse, or whose name is not the build's, is left out.
        if (words >> name >> std::hex >> entry.key >> entry.output && is_build_output_name(name))
            record.files[name] = entry;
    }
    // A record cut short in a crash loses the findings of its last check: that chapter is checked again.
    for (const auto& [key, count] : counts)
        if (record.checks[key].size() != count) record.checks.erase(key);
    for (const auto& [key, count] : story_counts)
        if (record.stories[key].findings.size() != count) record.stories.erase(key);
    return record;
}

// Used only to compare for equality. If the program's file cannot be examined, the release alone
// is the identity.
std::string build_tool_identity() {
    struct stat self {};
    std::string identity(release_version);
    if (::stat("/proc/self/exe", &self) == 0)
        identity += " " + std::to_string(self.st_size) + " " + std::to_string(self.st_mtim.tv_sec) + "." +
                    std::to_string(self.st_mtim.tv_nsec);
    return identity;
}

BuildRecord for_this_tool(BuildRecord record) {
    const std::string tool = build_tool_identity();
    if (record.tool == tool) return record;
    record.tool = tool;
    // Key 0 matches no step, since step_key never returns it, so each file is made again. The
    // output hash stays, because remove_stale_outputs compares it with the file on disk before
    // removing anything.
    for (auto& [name, entry] : record.files) entry = {0, entry.output, {}};
    record.checks.clear();
    record.stories.clear();
    return record;
}

// The maps are walked in key order, so equal records give equal text; build_comic compares two
// such texts to decide whether the record needs writing.
std::string print_build_record(const BuildRecord& record) {
    std::ostringstream out;
    if (!record.tool.empty()) out << "tool\t" << escaped(record.tool) << '\n';
    for (const auto& [name, entry] : record.files)
        out << name << ' ' << std::hex << entry.key << ' ' << entry.output << '\n';
    for (const auto& [name, entry] : record.files)
        for (const std::string& warning : entry.warnings)
            out << "warning\t" << name << '\t' << escaped(warning) << '\n';
    const auto print_findings = [&out](const std::vector<DirFinding>& findings) {
        for (const DirFinding& f : findings)
            out << "finding\t" << escaped(f.file) << '\t' << escaped(f.record) << '\t' << escaped(f.text)
                << '\t' << escaped(f.source) << '\n';
    };
    for (const auto& [key, findings] : record.checks) {
        // std::hex stays set until changed, so std::dec must come before the count: 26 findings
        // would otherwise be written "1a" and read back as 1, and the check dropped.
        out << "check\t" << std::hex << key << '\t' << std::dec << findings.size() << '\n';
        print_findings(findings);
    }
    for (const auto& [key, story] : record.stories) {
        // The actor is a single byte, which the stream would write as a character; the int makes
        // it a number.
        out << "story\t" << std::hex << key << '\t' << std::dec << int(story.after.current_actor) << '\t'
            << story.after.current_page << '\t' << story.after.current_scene << '\t' << story.findings.size()
            << '\n';
        print_findings(story.findings);
    }
    return out.str();
}

}  // namespace morvantis::kit
