#pragma once
// A fuzz input taken apart front to back. Past the end every read gives zeros or an empty span, so a
// target never has to check the length itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace morvantis::fuzz {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

    std::uint8_t byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    std::uint16_t word() {
        const std::uint8_t lo = byte();
        return std::uint16_t(lo | (byte() << 8));
    }
    std::span<const std::uint8_t> bytes(std::size_t n) {
        const std::size_t taken = std::min(n, remaining());
        const auto out = bytes_.subspan(at_, taken);
        at_ += taken;
        return out;
    }
    std::span<const std::uint8_t> rest() { return bytes(remaining()); }
    std::size_t remaining() const { return bytes_.size() - at_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

}  // namespace morvantis::fuzz
