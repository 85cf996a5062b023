#pragma once
// The outputs of one build, made durable together: each written to a temporary beside its target, then
// one sync of the file system for all of them, each renamed over its target, and one sync of the
// directory for the renames. A crash leaves each output old or new, as a synced write of each would,
// for two syncs a build rather than two a file (one output alone is synced by itself).
#include <string>
#include <utility>
#include <vector>

#include "kit/data_file_writers.h"
#include "kit/kit_result.h"

namespace morvantis::kit {

// Writes every output; the problem of each that could not be written, which is left as it was.
std::vector<std::pair<std::string, Problem>> write_outputs_together(
    const std::vector<std::pair<std::string, Bytes>>& outputs);

}  // namespace morvantis::kit
