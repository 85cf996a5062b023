// The kit's PNG reader, as picture encode and bank build use it.
//
// Input: a PNG file. Whatever it claims, the reader allocates no more than a 320 x 200 picture needs:
// a header claiming more, or a chunk running past the end, is refused before libpng allocates for it.
// A picture that reads is within the limits and has a pixel for every place, and the quantiser takes it.
#include <string_view>

#include "host/png_file.h"
#include "kit/quantiser.h"
#include "support/fuzz_check.h"

using namespace morvantis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::RgbaImage image;
    std::string error;
    const host::PngLimits limits{320, 200};
    if (!host::read_png_rgba_bytes(std::string_view(reinterpret_cast<const char*>(data), size), "input.png",
                                   image, error, limits)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(image.width > 0 && image.width <= 320 && image.height > 0 && image.height <= 200);
    FUZZ_CHECK(image.pixels.size() == std::size_t(image.width) * std::size_t(image.height));
    kit::quantise_picture(image, kit::SourcePalette{}, "input.png");
    return 0;
}
