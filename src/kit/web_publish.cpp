/*
 * Turns a directory of data files and a web build of the engine into a web page, either one
 * self-contained HTML file or a folder to serve. publish_comic drives everything: it loads the
 * data files and the engine files into memory, builds a JSON description of the comic, fills the
 * placeholders of the page template and only then writes. A missing input is therefore reported
 * before any output is touched. The small helpers above it each encode text for one context (JSON,
 * HTML, script or base64), and a value must go through the one that matches where it lands.
 * Failures travel up as Result problems.
 */
#include "kit/web_publish.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "kit/output_files.h"

namespace morvantis::kit {

namespace fs = std::filesystem;

namespace {

// The order matters: publish_comic picks these by index, 0 as the page template, 1 and 2 as
// scripts and 3 as the binary. Moving a name means changing those indices too.
constexpr std::array<std::string_view, 4> engine_files = {"page.html", "page.js", "morvantis.js",
                                                          "morvantis.wasm"};

// The games a player saved in the directory (qavo0-qavo9, any case) are the player's, not the comic's.
bool saved_game_name(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Exactly one digit must follow, so "QAVO3" matches once lowered, while "qavo10" has six
    // characters and is published like any other file.
    return name.size() == 5 && name.starts_with("qavo") && name[4] >= '0' && name[4] <= '9';
}

// Each group of three bytes becomes 24 bits, cut into four 6-bit digits. A short last group is
// filled with zero bits and marked with '='. The single byte 0x4D gives n = 0x4D0000, digits 19
// and 16, so "TQ==". Empty input gives an empty string.
std::string base64(const Bytes& bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t(bytes[i]) << 16) |
                                (i + 1 < bytes.size() ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                                (i + 2 < bytes.size() ? std::uint32_t(bytes[i + 2]) : 0);
        text += digits[(n >> 18) & 63];
        text += digits[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return text;
}

// A JSON string that is also safe inside a <script> element: no "</script", no "<!--".
std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\u%04x", u);
            out += escaped.data();
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Works character by character, so the '&' of an entity it has just written is never escaped
// again. The single quote is left alone, so the result suits element text and double-quoted
// attributes only.
std::string html_text(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Script text inlined into the page: an end tag inside it would end the element early.
std::string inline_script(std::string text) {
    // Inside a JavaScript string "\/" means the same as "/", so the added backslash does not
    // change the value. Stepping by 2 moves past the rewritten '<'.
    for (std::size_t at = 0; (at = text.find("</script", at)) != std::string::npos; at += 2)
        text.replace(at, 2, "<\\/");
    return "<script>\n" + text + "\n</script>";
}

// The search resumes after the inserted value, so a value that contains its own placeholder cannot
// loop. The placeholder must not be empty.
void replace_all(std::string& text, std::string_view placeholder, const std::string& value) {
    for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos; at += value.size())
        text.replace(at, placeholder.size(), value);
}

Result<Bytes> engine_file(const std::string& engine_directory, std::string_view name) {
    const std::string path = (fs::path(engine_directory) / name).string();
    Result<Bytes> bytes = read_input(path);
    // The reader's own problem is replaced by one that tells the user how to get the engine.
    if (!bytes.ok())
        return file_problem(path,
                            "cannot read the web engine's file (build it with `make web`, or name its "
                            "folder with --engine)");
    return bytes;
}

std::string text_of(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

Result<std::vector<DataFile>> comic_data_files(const std::string& directory) {
    std::error_code ec;
    std::vector<DataFile> files;
    fs::directory_iterator it(directory, ec);
    if (ec) return file_problem(directory, "cannot read the data directory: " + ec.message());
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        // Subdirectories are not entered, and an entry whose type cannot be determined counts as
        // not regular and is skipped.
        if (!entry.is_regular_file(ec) || name.starts_with(".") || saved_game_name(name)) continue;
        Result<Bytes> bytes = read_input(entry.path().string());
        if (!bytes.ok()) return bytes.problem();
        files.push_back(DataFile{name, bytes.value()});
    }
    if (files.empty()) return file_problem(directory, "holds no data files");
    // Directory order is unspecified, and comic_id hashes the files in sequence, so without the
    // sort the same files could get different ids.
    std::sort(files.begin(), files.end(),
              [](const DataFile& a, const DataFile& b) { return a.name < b.name; });
    return files;
}

std::string comic_id(const std::vector<DataFile>& files) {
    std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a, 64 bits
    const auto mix = [&hash](std::uint8_t byte) {
        // The xor comes before the multiplication, as FNV-1a requires; the unsigned product wraps
        // modulo 2^64 by design.
        hash ^= byte;
        hash *= 0x100000001b3u;
    };
    for (const DataFile& file : files) {
        for (const char c : file.name) mix(std::uint8_t(c));
        // The zero byte ends the name and the size precedes the content, so bytes cannot shift
        // between a name, its content and the next file without changing what is hashed.
        mix(0);
        for (int shift = 0; shift < 64; shift += 8) mix(std::uint8_t(file.bytes.size() >> shift));
        for (const std::uint8_t b : file.bytes) mix(b);
    }
    // Sixteen digits, padded with leading zeros, and the terminating null.
    std::array<char, 17> text{};
    std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(hash));
    return text.data();
}

std::string default_engine_directory() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "build/wasm";
    // Two levels up from the executable: build/tools/program leads to build/wasm. The fallback
    // above is relative to the working directory instead.
    return (program.parent_path().parent_path() / "wasm").string();
}

Result<std::vector<std::string>> publish_comic(const PublishRequest& request) {
    auto data = comic_data_files(request.data_directory);
    if (!data.ok()) return data.problem();
    const std::vector<DataFile>& files = data.value();
    std::array<Bytes, engine_files.size()> engine;
    for (std::size_t i = 0; i < engine_files.size(); ++i) {
        auto file = engine_file(request.engine_directory, engine_files[i]);
        if (!file.ok()) return file.problem();
        engine[i] = std::move(file).value();
    }
    const std::string template_text = text_of(engine[0]);

    // The object is left open here; each branch below adds its own members and the closing brace.
    std::string comic =
        "{\"title\": " + json_string(request.title) + ", \"id\": " + json_string(comic_id(files));
    std::string scripts;
    if (request.single_file) {
        comic += ", \"embedded\": {";
        for (std::size_t i = 0; i < files.size(); ++i)
            comic += (i ? ", " : "") + json_string(files[i].name) + ": \"" + base64(files[i].bytes) + "\"";
        comic += "}, \"wasm\": \"" + base64(engine[3]) + "\"}";
        // The engine's script comes before page.js in both forms, so it has run by the time
        // page.js starts.
        scripts = inline_script(text_of(engine[2])) + "\n" + inline_script(text_of(engine[1]));
    } else {
        comic += ", \"folder\": \"data/\", \"files\": [";
        for (std::size_t i = 0; i < files.size(); ++i) comic += (i ? ", " : "") + json_string(files[i].name);
        comic += "]}";
        scripts = "<script src=\"morvantis.js\"></script>\n<script src=\"page.js\"></script>";
    }
    std::string page = template_text;
    replace_all(page, "@MORVANTIS_TITLE@", html_text(request.title));
    replace_all(page, "@MORVANTIS_COMIC@", comic);
    replace_all(page, "@MORVANTIS_SCRIPTS@", scripts);

    std::vector<std::string> written;
    const auto put = [&written](const std::string& path, std::span<const std::uint8_t> bytes) {
        // A path is recorded only after its write succeeded. On a failure the caller gets the
        // problem alone, and files already written stay in place.
        if (auto problem = write_output(path, bytes)) return problem;
        written.push_back(path);
        return std::optional<Problem>{};
    };
    const auto page_bytes = std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size());
    if (request.single_file) {
        if (auto problem = put(request.out, page_bytes)) return *problem;
        return written;
    }
    std::error_code ec;
    // Creates the output folder and its data folder in one call; folders that already exist are
    // not an error.
    fs::create_directories(fs::path(request.out) / "data", ec);
    if (ec) return file_problem(request.out, "cannot make the folder: " + ec.message());
    const fs::path out(request.out);
    if (auto problem = put((out / "index.html").string(), page_bytes)) return *problem;
    // Starts at 1 because the template has already gone out, filled in, as index.html.
    for (std::size_t i = 1; i < engine.size(); ++i)
        if (auto problem = put((out / engine_files[i]).string(), engine[i])) return *problem;
    for (const DataFile& file : files)
        if (auto problem = put((out / "data" / file.name).string(), file.bytes)) return *problem;
    return written;
}

}  // namespace morvantis::kit
