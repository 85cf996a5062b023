#include "host/slot_sidecar.h"

#include <charconv>

namespace morvantis::host {

namespace {

constexpr std::string_view magic_line = "morvantis slot picture\n";
constexpr std::string_view saved_prefix = "saved ";
constexpr std::string_view digest_prefix = "slot ";
constexpr std::string_view size_line = "80x50\n";
constexpr int screen_width = 640;
constexpr int screen_height = 200;
constexpr int colours = 16;
constexpr std::size_t digest_digits = 16;
constexpr std::size_t most_seconds_digits = 12;  // well past year 30000

static_assert(screen_width / slot_picture_width == 8 && screen_height / slot_picture_height == 4);

// Takes `prefix`, a number in `base` up to the newline and the newline off the front of `rest`.
template <typename Number>
bool take_line(std::string_view& rest, std::string_view prefix, int base, std::size_t most_digits,
               Number& value) {
    if (!rest.starts_with(prefix)) return false;
    rest.remove_prefix(prefix.size());
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos || end == 0 || end > most_digits) return false;
    // Only digits: from_chars would take a sign or upper-case hex, which encode never writes.
    for (const char c : rest.substr(0, end))
        if (!((c >= '0' && c <= '9') || (base == 16 && c >= 'a' && c <= 'f'))) return false;
    const auto [ptr, error] = std::from_chars(rest.data(), rest.data() + end, value, base);
    if (error != std::errc() || ptr != rest.data() + end) return false;
    rest.remove_prefix(end + 1);
    return true;
}

}  // namespace

SlotPicture slot_picture_of(const std::vector<std::uint8_t>& screen) {
    SlotPicture picture{};
    if (screen.size() != std::size_t(screen_width) * screen_height) return picture;
    // The middle pixel of each 8 x 4 block: the pointer's and the text's strokes are 2 pixels wide.
    for (int y = 0; y < slot_picture_height; ++y)
        for (int x = 0; x < slot_picture_width; ++x)
            picture[std::size_t(y * slot_picture_width + x)] =
                screen[std::size_t((y * 4 + 1) * screen_width + x * 8 + 4)] & 0x0F;
    return picture;
}

std::uint64_t slot_digest(std::string_view slot_bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : slot_bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

std::string encode_slot_sidecar(const SlotSidecar& sidecar) {
    std::array<char, digest_digits + 1> digest{};
    const auto [end, error] =
        std::to_chars(digest.data(), digest.data() + digest.size(), sidecar.slot_digest, 16);
    std::string hex(digest.data(), end);
    hex.insert(0, digest_digits - hex.size(), '0');
    std::string text(magic_line);
    text += std::string(saved_prefix) +
            std::to_string(sidecar.saved_seconds < 0 ? 0 : sidecar.saved_seconds) + "\n";
    text += std::string(digest_prefix) + hex + "\n";
    text += size_line;
    for (const std::uint8_t colour : sidecar.picture) text += char(colour & 0x0F);
    return text;
}

std::optional<SlotSidecar> decode_slot_sidecar(std::string_view bytes) {
    if (bytes.size() > slot_sidecar_max_bytes || !bytes.starts_with(magic_line)) return std::nullopt;
    std::string_view rest = bytes.substr(magic_line.size());
    SlotSidecar sidecar;
    if (!take_line(rest, saved_prefix, 10, most_seconds_digits, sidecar.saved_seconds)) return std::nullopt;
    if (!take_line(rest, digest_prefix, 16, digest_digits, sidecar.slot_digest)) return std::nullopt;
    if (!rest.starts_with(size_line)) return std::nullopt;
    rest.remove_prefix(size_line.size());
    if (rest.size() != sidecar.picture.size()) return std::nullopt;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const auto colour = static_cast<unsigned char>(rest[i]);
        if (colour >= colours) return std::nullopt;
        sidecar.picture[i] = colour;
    }
    return sidecar;
}

}  // namespace morvantis::host
