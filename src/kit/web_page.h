#pragma once
// The published comic's page, made from the web build's template (src/host/web/page.html) in one pass:
// each placeholder is replaced by its value escaped for where the template puts it, and what was put in
// is never read again, so no value can add a placeholder, an element, an attribute or a script.
//
//   @MORVANTIS_TITLE@    the title as HTML text, for an element's text or a quoted attribute's value
//   @MORVANTIS_COMIC@    what the page loads, a JSON object safe inside a script element
//   @MORVANTIS_SCRIPTS@  the engine's script elements: sources beside the page, or inlined
//
// The page reads the comic's description as window.morvantisComic (src/host/web/page.js).
#include <string>
#include <string_view>
#include <vector>

#include "game/files/comic_files.h"
#include "kit/data_file_writers.h"
#include "kit/kit_result.h"

namespace morvantis::kit {

using DataFile = ComicFile;

// The one file beside a page that holds the comic's data files (kit/comic_archive.h), in its folder.
inline constexpr std::string_view comic_archive_name = "comic.bin";

struct PageContent {
    std::string title;  // UTF-8 text without control characters
    std::string id;
    std::vector<DataFile> files;  // listed by name; in one file their bytes are embedded too, beside
                                  // the page they are in the archive
    bool single_file = false;
    // The engine, inlined in one file.
    std::string engine_script;
    std::string page_script;
    Bytes wasm;
};

// The page, or why it cannot be made: a title or a file name that is not text, a placeholder the
// template should not have.
Result<std::string> comic_page(std::string_view page_template, const PageContent& content);

}  // namespace morvantis::kit
