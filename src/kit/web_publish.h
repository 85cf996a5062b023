#pragma once
// A comic published for the web: the page, the engine built for the browser and the comic's data files,
// as a folder any static web server can serve, or as one HTML file that holds everything and opens
// from the disk.
//
// The engine comes from the web build (page.html, page.js, morvantis.js, morvantis.wasm in one folder);
// the data files are the comic's files (game/files/comic_files.h), every file the game opens and no
// other. The page keeps its saved games in the browser under the comic's id, a hash of those files, so
// two comics never share slots; the game keeps a read-only comic's saves under the same id.
#include <string>
#include <vector>

#include "kit/kit_result.h"
#include "kit/publish_record.h"
#include "kit/web_page.h"

namespace morvantis::kit {

struct PublishRequest {
    std::string data_directory;
    std::string out;  // a folder, or with single_file the HTML file
    std::string engine_directory;
    std::string title = "Morvantis";
    bool single_file = false;
};

// The comic's files in `directory`, sorted by name; a problem when one of them cannot be read or the
// directory holds none.
Result<std::vector<DataFile>> comic_data_files(const std::string& directory);
// Where the web build's engine is when no folder is given: build/wasm beside this program's build, or
// for an installed program the engine installed with it (share/morvantis/web).
std::string default_engine_directory();

struct Published {
    std::vector<std::string> written;  // in order
    Tidied tidied;                     // of a folder: what the last publish wrote and this one does not
};

// Writes the comic, then reads back what the page needs; into a folder, then removes what the last
// publish there wrote and this one does not (kit/publish_record.h).
Result<Published> publish_comic(const PublishRequest& request);

}  // namespace morvantis::kit
