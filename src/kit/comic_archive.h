#pragma once
// The comic's data files as one file, data/comic.bin beside a published page, so that the page fetches
// them in one request and splits them again (src/host/web/page.js):
//
//   "MVCA"              4 bytes
//   file count          32 bits
//   then for each file  32-bit name length, the name (UTF-8), 32-bit byte count, the bytes
//
// Every number little-endian, the files in the order given. Nothing is compressed: the server's own
// transfer encoding does that better, and the page needs no inflater.
#include <vector>

#include "kit/web_page.h"

namespace morvantis::kit {

Bytes comic_archive(const std::vector<DataFile>& files);

}  // namespace morvantis::kit
