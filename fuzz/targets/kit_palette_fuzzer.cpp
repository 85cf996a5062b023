// The kit's palette sources and Palette.dat.
//
// Input: a byte whose low bit chooses a palette file (1) or a palette source (0), then the file or the
// source. Palettes that read are printed as a source, which must parse back to the same 64 bytes. With
// bit 1 set the source is read as the quantiser's palette of source colours instead.
#include <algorithm>
#include <string_view>

#include "kit/palette_source.h"
#include "kit/quantiser.h"
#include "support/fuzz_check.h"
#include "support/fuzz_input.h"

using namespace morvantis;
using namespace morvantis::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t control = in.byte();
    const bool binary = (control & 1) != 0;
    const auto bytes = in.rest();
    if (!binary && (control & 2) != 0) {
        kit::parse_source_palette(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  "colours.txt");
        return 0;
    }
    const auto palette =
        binary
            ? kit::read_palette_file(bytes, "Palette.dat")
            : kit::parse_palette_source(
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "palette.txt");
    if (!palette.ok()) return 0;
    if (binary)
        FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), palette.value().begin(), palette.value().end()));
    const auto back = kit::parse_palette_source(kit::print_palette_source(palette.value()), "printed");
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(back.value() == palette.value());
    return 0;
}
