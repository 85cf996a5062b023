// The kit's readers of picture files: single-picture files and table banks.
//
// Input: a byte whose low bit chooses a table bank (1) or a single-picture file (0), then the file.
// Every picture that reads must encode again, and the file built from those encodings must read back
// to the same pictures, pixel for pixel.
#include <vector>

#include "kit/picture_files.h"
#include "support/fuzz_check.h"
#include "support/fuzz_input.h"

using namespace morvantis;
using namespace morvantis::fuzz;

namespace {

bool same_picture(const kit::SourcePicture& a, const kit::SourcePicture& b) {
    return a.columns == b.columns && a.rows == b.rows && a.pixels == b.pixels;
}

kit::Bytes encoded(const kit::SourcePicture& picture) {
    auto bytes = kit::encode_source_picture(picture, "decoded");
    FUZZ_CHECK(bytes.ok());
    return bytes.value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const bool bank = (in.byte() & 1) != 0;
    const auto bytes = in.rest();
    if (!bank) {
        const auto picture = kit::read_single_picture_file(bytes, "garde0.bin");
        if (!picture.ok()) return 0;
        const auto file = kit::build_single_picture_file(encoded(picture.value()), "rebuilt");
        FUZZ_CHECK(file.ok());
        const auto back = kit::read_single_picture_file(file.value(), "rebuilt");
        FUZZ_CHECK(back.ok() && same_picture(back.value(), picture.value()));
        return 0;
    }
    const auto pictures = kit::read_bank_file(bytes, "image0.bin");
    if (!pictures.ok()) return 0;
    std::vector<kit::Bytes> encodings;
    for (const kit::SourcePicture& p : pictures.value()) encodings.push_back(encoded(p));
    const auto file = kit::build_bank_file(encodings, "rebuilt");
    // Encodings may take more room than the bytes they came from; a bank that no longer fits is refused.
    if (!file.ok()) return 0;
    const auto back = kit::read_bank_file(file.value(), "rebuilt");
    FUZZ_CHECK(back.ok() && back.value().size() == pictures.value().size());
    for (std::size_t i = 0; i < pictures.value().size(); ++i)
        FUZZ_CHECK(same_picture(back.value()[i], pictures.value()[i]));
    return 0;
}
