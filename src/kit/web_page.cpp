/*
 * Turns a page template into a comic's finished HTML page, working on text in memory only.
 * comic_page first checks the title and the file names, then walks the template once, copying
 * plain stretches and asking a helper for each placeholder's value. The title passes through
 * html_text, the comic's description through json_string and base64, and the scripts through
 * inline_script when they are inlined. A single-file page carries the data, the wasm and both
 * scripts in its own text, while a folder's page only names them.
 */
#include "kit/web_page.h"

#include <array>
#include <cstdio>
#include <optional>

#include "kit/source_tokens.h"

namespace morvantis::kit {

namespace {

// Only the start of a placeholder: comic_page finds the closing "@" itself and compares the whole
// name.
constexpr std::string_view placeholder_mark = "@MORVANTIS_";

std::string base64(const Bytes& bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes past the end count as zero, and "=" takes the place of the digits they would have
        // filled. The single byte 0x4D gives n = 0x4D0000, digits 19 and 16, and so "TQ==".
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

// Why `text` cannot stand in the page as it is given, if it cannot: the page is UTF-8, and a control
// character in a title would be changed or dropped by the browser.
std::optional<std::string> not_page_text(std::string_view text, bool controls_allowed) {
    for (std::size_t at = 0; at < text.size();) {
        const auto c = decode_utf8(text, at);
        if (!c) return "is not UTF-8 text";
        // The test is on the decoded code, not on single bytes, because 0x80 to 0x9F also occur as
        // later bytes of ordinary characters.
        if (!controls_allowed && (c->code < 0x20 || (c->code >= 0x7F && c->code < 0xA0)))
            return "holds a control character";
        at += std::size_t(c->length);
    }
    return std::nullopt;
}

// A JSON string that is also safe inside a <script> element: no "<" (so no "</script" and no "<!--"),
// no ">" or "&", and no line or paragraph separator, which older scripts take for a line's end.
std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // Unsigned, because where char is signed a byte above 0x7F would be negative and count as
        // below 0x20.
        const auto u = static_cast<unsigned char>(c);
        const std::string_view rest = text.substr(at);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\u%04x", u);
            out += escaped.data();
        } else if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
            out += rest[2] == '\xA8' ? "\\u2028" : "\\u2029";
            // The separator is three bytes long; the loop's own step passes the third.
            at += 2;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Text for an element's content or a quoted attribute's value, either quote.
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
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Script text inlined into the page: an end tag inside it would end the element early.
std::string inline_script(std::string text) {
    // Inside a JavaScript string "\/" means "/", so the string keeps its value. The rewritten text
    // no longer matches, so the search moves on.
    for (std::size_t at = 0; (at = text.find("</script", at)) != std::string::npos; at += 2)
        text.replace(at, 2, "<\\/");
    return "<script>\n" + text + "\n</script>";
}

// The description has two shapes: "embedded" maps each name to its bytes in base64 and adds the
// wasm, while "folder", "archive" and "files" tell where to fetch them. Base64 text needs no
// json_string, since its alphabet has no quote, backslash or "<".
std::string comic_json(const PageContent& content) {
    std::string comic = "{\"title\": " + json_string(content.title) + ", \"id\": " + json_string(content.id);
    const std::vector<DataFile>& files = content.files;
    if (content.single_file) {
        comic += ", \"embedded\": {";
        for (std::size_t i = 0; i < files.size(); ++i)
            comic += (i ? ", " : "") + json_string(files[i].name) + ": \"" + base64(files[i].bytes) + "\"";
        return comic + "}, \"wasm\": \"" + base64(content.wasm) + "\"}";
    }
    comic +=
        ", \"folder\": \"data/\", \"archive\": \"" + std::string(comic_archive_name) + "\", \"files\": [";
    for (std::size_t i = 0; i < files.size(); ++i) comic += (i ? ", " : "") + json_string(files[i].name);
    return comic + "]}";
}

// In both forms the engine's script stands before the page's, and a browser runs such plain script
// elements in document order.
std::string script_elements(const PageContent& content) {
    if (content.single_file)
        return inline_script(content.engine_script) + "\n" + inline_script(content.page_script);
    return "<script src=\"morvantis.js\"></script>\n<script src=\"page.js\"></script>";
}

}  // namespace

Result<std::string> comic_page(std::string_view page_template, const PageContent& content) {
    if (const auto why = not_page_text(content.title, false)) return file_problem("the title", *why);
    for (const DataFile& file : content.files)
        if (const auto why = not_page_text(file.name, true))
            return file_problem(file.name, "cannot be named in the page: its name " + *why);

    std::string page;
    page.reserve(page_template.size());
    for (std::size_t at = 0;;) {
        const std::size_t mark = page_template.find(placeholder_mark, at);
        // After the last placeholder mark is npos; the length is then longer than what is left,
        // and substr stops at the template's end.
        page += page_template.substr(at, mark - at);
        if (mark == std::string_view::npos) break;
        // Searching from mark + 1 skips the placeholder's own opening "@". With mark 10 and end 26
        // the name is 26 + 1 - 10 = 17 characters, as in "@MORVANTIS_TITLE@". Without a closing
        // "@" the name runs to the template's end, matches nothing and is reported, cut to 40
        // characters.
        const std::size_t end = page_template.find('@', mark + 1);
        const std::string_view name =
            page_template.substr(mark, end == std::string_view::npos ? end : end + 1 - mark);
        if (name == "@MORVANTIS_TITLE@")
            page += html_text(content.title);
        else if (name == "@MORVANTIS_COMIC@")
            page += comic_json(content);
        else if (name == "@MORVANTIS_SCRIPTS@")
            page += script_elements(content);
        else
            return file_problem("page.html", "the page's template has a placeholder no value is for: " +
                                                 std::string(name.substr(0, 40)));
        at = mark + name.size();
    }
    return page;
}

}  // namespace morvantis::kit
