#pragma once
// The demo comic's sources, copied into a scratch directory so that a test may edit them.
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_rig.h"

namespace morvantis::testing {

struct SourceCopy {
    SourceCopy() {
        std::filesystem::copy(std::string(MORVANTIS_SOURCE_DIR) + "/demo", tree.path(),
                              std::filesystem::copy_options::recursive);
    }
    std::string file(const std::string& name) const { return tree.file(name); }
    void append(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::app) << text;
    }
    TempDir tree;
};

}  // namespace morvantis::testing
