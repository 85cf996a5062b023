#pragma once
// The planes as the page's canvas takes them: 640 x 200 pixels of 8-bit red, green, blue and alpha in
// the display's colours (host/display_palette.h), rows from the top. The browser scales the canvas,
// nearest-neighbour.
#include <array>
#include <cstddef>
#include <cstdint>

namespace morvantis::machine {
class Ega;
}  // namespace morvantis::machine

namespace morvantis::host {

class CanvasPixels final {
  public:
    static constexpr std::size_t pixel_count = 640u * 200u;

    void update(const machine::Ega& ega);
    const std::array<std::uint8_t, pixel_count * 4>& rgba() const { return rgba_; }

  private:
    std::array<std::uint8_t, pixel_count> numbers_{};
    std::array<std::uint8_t, pixel_count * 4> rgba_{};
};

}  // namespace morvantis::host
