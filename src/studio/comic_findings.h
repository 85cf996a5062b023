#pragma once
// The explorer run on every chapter the sources give, after each build, and what it finds told at the
// story source's lines: soft locks with the picks (and the keys) that lead there from the chapter's
// entry, pages nobody sees, flags nobody sets. A chapter whose story and entry are as in the build before
// keeps its exploration; only a changed chapter, or one after it whose entry changed, is explored again.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kit/explorer.h"
#include "studio/source_tree.h"

namespace morvantis::studio {

class ComicFindings final {
  public:
    // {"findings": [{"chapter", "kind" ("soft lock", "unseen", "problem" or "note"), "text", "file",
    //   "line", "scene", "picks", "steps": [{"hotspot", "keys"}]}],
    //  "chapters": [{"chapter", "explored" (false: kept from the build before), "ms", "states"}]}
    nlohmann::json explore(const SourceTree& tree);

  private:
    struct Kept {
        std::string key;  // the story's bytes, its dead ends and the entry state
        kit::ChapterExploration exploration;
    };
    std::map<int, Kept> kept_;
};

}  // namespace morvantis::studio
