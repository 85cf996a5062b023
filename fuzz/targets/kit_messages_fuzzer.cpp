// The kit's message sources and message files.
//
// Input: a byte whose low bit chooses a message file (1) or a message source (0), then the file or the
// source. Whatever reads must write back and read back to the same thing: a file read is rebuilt byte
// for byte, and a source printed from a set parses to that set.
#include <string_view>

#include "kit/message_source.h"
#include "support/fuzz_check.h"
#include "support/fuzz_input.h"

using namespace morvantis;
using namespace morvantis::fuzz;

namespace {

bool same_set(const kit::MessageSet& a, const kit::MessageSet& b) {
    return a.messages == b.messages && a.header == b.header;
}

void check_printed_source_reads_back(const kit::MessageSet& set) {
    const auto back = kit::parse_message_source(kit::print_message_source(set), "printed");
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(same_set(back.value(), set));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const bool binary = (in.byte() & 1) != 0;
    const auto bytes = in.rest();
    if (binary) {
        const auto set = kit::read_message_file(bytes, "texte0.bin");
        if (!set.ok()) return 0;
        const kit::Bytes rebuilt = kit::message_set_file(set.value());
        FUZZ_CHECK(rebuilt == kit::Bytes(bytes.begin(), bytes.end()));
        check_printed_source_reads_back(set.value());
        return 0;
    }
    const std::string_view source(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto set = kit::parse_message_source(source, "messages.txt");
    if (!set.ok()) return 0;
    check_printed_source_reads_back(set.value());
    const auto file = kit::read_message_file(kit::message_set_file(set.value()), "built");
    FUZZ_CHECK(file.ok());
    FUZZ_CHECK(same_set(file.value(), set.value()));
    return 0;
}
