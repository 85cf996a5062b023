#pragma once
// The outputs of one build, made durable together: each written to a temporary beside its target, then
// one sync of the file system for all of them, each renamed over its target, and one sync of the
// directory for the renames. A crash leaves each output old or new, as a synced write of each would,
// for two syncs a build rather than two a file (one output alone is synced by itself).
#include <memory>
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

// The two halves, so that the waits on the disk can go on while the build checks what it wrote: the
// temporaries are written when the batch is made, and finish() syncs and renames them.
class OutputBatch final {
  public:
    explicit OutputBatch(const std::vector<std::pair<std::string, Bytes>>& outputs);
    ~OutputBatch();
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    // Each output that has its temporary, and the temporary's path, beside it until finish() renames it.
    std::vector<std::pair<std::string, std::string>> temporaries() const;
    // The problem of each output that could not be written, which is left as it was; once.
    OutputProblems finish();

  private:
    OutputProblems problems_;
    std::vector<std::pair<std::string, std::unique_ptr<ReplacementFile>>> files_;
};

// Writes every output; the problem of each that could not be written, which is left as it was.
OutputProblems write_outputs_together(const std::vector<std::pair<std::string, Bytes>>& outputs);

}  // namespace morvantis::kit
