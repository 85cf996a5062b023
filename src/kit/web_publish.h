#pragma once
// A comic published for the web: the page, the engine built for the browser and the comic's data files,
// as a folder any static web server can serve, or as one HTML file that holds everything and opens
// from the disk.
//
// The engine comes from the web build (page.html, page.js, morvantis.js, morvantis.wasm in one folder);
// the data files are every file of the data directory but the saved games. The page keeps its saved
// games in the browser under the comic's id, a hash of those files, so two comics never share slots.
#include <string>
#include <vector>

#include "kit/data_file_writers.h"
#include "kit/kit_result.h"

namespace morvantis::kit {

struct PublishRequest {
    std::string data_directory;
    std::string out;  // a folder, or with single_file the HTML file
    std::string engine_directory;
    std::string title = "Morvantis";
    bool single_file = false;
};

struct DataFile {
    std::string name;
    Bytes bytes;
};

// The files of `directory` that a published comic carries, sorted by name.
Result<std::vector<DataFile>> comic_data_files(const std::string& directory);
// 16 hex digits naming the comic by its files' names and contents.
std::string comic_id(const std::vector<DataFile>& files);
// Where the web build's engine is when no folder is given: build/wasm beside this program's build.
std::string default_engine_directory();

// Writes the comic; the paths written, in order.
Result<std::vector<std::string>> publish_comic(const PublishRequest& request);

}  // namespace morvantis::kit
