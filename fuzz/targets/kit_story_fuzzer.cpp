// The kit's story sources and story files.
//
// Input: a byte whose low bit chooses a story file (1) or a story source (0), then the file or the
// source. Tables that read are printed as a source, which must parse back to the same bytes; the story
// check and the graph must get through any tables.
#include <string_view>

#include "kit/story_analysis.h"
#include "kit/story_graph.h"
#include "kit/story_source.h"
#include "support/fuzz_check.h"
#include "support/fuzz_input.h"

using namespace morvantis;
using namespace morvantis::fuzz;

namespace {

void check_printed_source_reads_back(const kit::ChapterStory& story) {
    const auto back = kit::parse_story_source(kit::print_story_source(story), "printed");
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(kit::story_bytes(back.value().story) == kit::story_bytes(story));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const bool binary = (in.byte() & 1) != 0;
    const auto bytes = in.rest();
    const auto story = kit::load_story(bytes, binary ? "str1.dat" : "story.txt");
    if (!story.ok()) return 0;
    const kit::Bytes file = kit::story_bytes(story.value().story);
    FUZZ_CHECK(file.size() == story_file_size);
    if (binary) FUZZ_CHECK(file == kit::Bytes(bytes.begin(), bytes.end()));
    check_printed_source_reads_back(story.value().story);
    kit::check_story(story.value().story, story.value().names);
    kit::story_graph_dot(story.value().story, story.value().names);
    return 0;
}
