// The kit's score sources and score files.
//
// Input: a byte whose low bit chooses a score file (1) or a score source (0), then the file or the
// source. A file that reads is rebuilt byte for byte; a score printed as a source parses back to it.
#include <string_view>

#include "kit/score_source.h"
#include "support/fuzz_check.h"
#include "support/fuzz_input.h"

using namespace morvantis;
using namespace morvantis::fuzz;

namespace {

bool same_score(const kit::Score& a, const kit::Score& b) {
    return a.events == b.events && a.header == b.header;
}

void check_printed_source_reads_back(const kit::Score& score) {
    const auto back = kit::parse_score_source(kit::print_score_source(score), "printed");
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(same_score(back.value(), score));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const bool binary = (in.byte() & 1) != 0;
    const auto bytes = in.rest();
    if (binary) {
        const auto score = kit::read_score_file(bytes, "music0.bin");
        if (!score.ok()) return 0;
        FUZZ_CHECK(kit::score_set_file(score.value()) == kit::Bytes(bytes.begin(), bytes.end()));
        check_printed_source_reads_back(score.value());
        return 0;
    }
    const std::string_view source(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto score = kit::parse_score_source(source, "score.txt");
    if (!score.ok()) return 0;
    check_printed_source_reads_back(score.value());
    const auto file = kit::read_score_file(kit::score_set_file(score.value()), "built");
    FUZZ_CHECK(file.ok());
    FUZZ_CHECK(same_score(file.value(), score.value()));
    return 0;
}
