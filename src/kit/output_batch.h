#pragma once
// The outputs of one build, made durable together: each written to a temporary beside its target, then
// one sync of the file system for all of them, each renamed over its target, and one sync of the
// directory for the renames. A crash leaves each output old or new, as a synced write of each would,
// for two syncs a build rather than two a file (one output alone is synced by itself).
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kit/data_file_writers.h"
#include "kit/kit_result.h"

namespace morvantis {
class ReplacementFile;
}

namespace morvantis::kit {

using OutputProblems = std::vector<std::pair<std::string, Problem>>;

// In parts, so that the waits on the disk can go on while the build checks what it is about to put in
// place: the temporaries are written when the batch is made, sync() makes them durable, and commit()
// renames over its target each one the build still wants and takes back the others.
class OutputBatch final {
  public:
    explicit OutputBatch(const std::vector<std::pair<std::string, Bytes>>& outputs);
    ~OutputBatch();
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    // Each output that has its temporary, and the temporary's path, beside it until commit() renames it.
    std::vector<std::pair<std::string, std::string>> temporaries() const;
    // Every temporary's bytes on the disk; any thread may call it, once, before commit().
    void sync();
    // Renames each synced temporary over its target, except those of the outputs in `withheld`, which are
    // removed and leave their targets as they were. The problem of each output that could not be
    // written, which is left as it was; once.
    OutputProblems commit(const std::set<std::string>& withheld = {});

  private:
    OutputProblems problems_;
    bool synced_ = false;
    std::vector<std::pair<std::string, std::unique_ptr<ReplacementFile>>> files_;
};

}  // namespace morvantis::kit
