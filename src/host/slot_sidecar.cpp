/*
 * Shrinks a screen to a small picture, digests a slot's bytes, and turns a sidecar into its file
 * layout and back. Encoder and decoder share the constants for the fixed lines, so changing one
 * changes both sides and makes sidecars already on disk unreadable. Decoding eats a view from the
 * front in the order the encoder wrote, and gives up at the first part that does not match.
 */
#include "host/slot_sidecar.h"

#include <charconv>

#include "host/display_palette.h"

namespace morvantis::host {

namespace {

constexpr std::string_view magic_line = "morvantis slot picture\n";
constexpr std::string_view saved_prefix = "saved ";
constexpr std::string_view digest_prefix = "slot ";
constexpr std::string_view size_line = "80x50 rgb\n";
constexpr int screen_width = 640;
constexpr int screen_height = 200;
constexpr std::size_t digest_digits = 16;
// With this limit the longest sidecar is 23 + 19 + 22 + 10 bytes of text and 12,000 of picture,
// 12,074 in all, which stays under slot_sidecar_max_bytes.
constexpr std::size_t most_seconds_digits = 12;  // well past year 30000

static_assert(screen_width / slot_picture_width == 8 && screen_height / slot_picture_height == 4);

// Takes `prefix`, a number in `base` up to the newline and the newline off the front of `rest`.
template <typename Number>
bool take_line(std::string_view& rest, std::string_view prefix, int base, std::size_t most_digits,
               Number& value) {
    // On failure `rest` may already have lost its prefix, so a caller must give up and not try
    // another line on it.
    if (!rest.starts_with(prefix)) return false;
    rest.remove_prefix(prefix.size());
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos || end == 0 || end > most_digits) return false;
    // Only digits: from_chars would take a sign or upper-case hex, which encode never writes.
    for (const char c : rest.substr(0, end))
        if (!((c >= '0' && c <= '9') || (base == 16 && c >= 'a' && c <= 'f'))) return false;
    // Twelve decimal digits fit an int64 and sixteen hex digits just fill a uint64, so the limits
    // the decoder passes cannot overflow here.
    const auto [ptr, error] = std::from_chars(rest.data(), rest.data() + end, value, base);
    if (error != std::errc() || ptr != rest.data() + end) return false;
    rest.remove_prefix(end + 1);
    return true;
}

}  // namespace

SlotPicture slot_picture_of(const std::vector<std::uint8_t>& screen) {
    SlotPicture picture{};
    // Besides giving black, this keeps the indexing below inside the vector.
    if (screen.size() != std::size_t(screen_width) * screen_height) return picture;
    constexpr int block_width = screen_width / slot_picture_width;
    constexpr int block_height = screen_height / slot_picture_height;
    // 8 x 4 = 32 pixels. A channel's sum is at most 32 * 255 = 8160; a block half 255 and half 0
    // sums to 4080, and (4080 + 16) / 32 gives 128.
    constexpr unsigned block = block_width * block_height;
    for (int y = 0; y < slot_picture_height; ++y)
        for (int x = 0; x < slot_picture_width; ++x) {
            unsigned red = 0, green = 0, blue = 0;
            for (int row = 0; row < block_height; ++row)
                for (int column = 0; column < block_width; ++column) {
                    // For example x = 3, y = 1, row = 2, column = 5 reads pixel (4 + 2) * 640 + 24
                    // + 5 = 3869.
                    const std::uint32_t rgb = display_rgb(screen[std::size_t(
                        (y * block_height + row) * screen_width + x * block_width + column)]);
                    red += rgb >> 16;
                    green += (rgb >> 8) & 0xFF;
                    blue += rgb & 0xFF;
                }
            // Rounded to the nearest, so a block of one colour keeps it exactly.
            picture[std::size_t(y * slot_picture_width + x)] = ((red + block / 2) / block) << 16 |
                                                               ((green + block / 2) / block) << 8 |
                                                               ((blue + block / 2) / block);
        }
    return picture;
}

std::uint64_t slot_digest(std::string_view slot_bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : slot_bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flip the upper bits of the hash too. The XOR comes before the
        // multiplication, as FNV-1a has it, and the product wraps at 64 bits.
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
    // to_chars drops leading zeros, so a digest of 0x1f arrives as "1f" and gets fourteen zeros in
    // front.
    hex.insert(0, digest_digits - hex.size(), '0');
    std::string text(magic_line);
    // A time before 1970 is written as 0, because take_line refuses a minus sign.
    text += std::string(saved_prefix) +
            std::to_string(sidecar.saved_seconds < 0 ? 0 : sidecar.saved_seconds) + "\n";
    text += std::string(digest_prefix) + hex + "\n";
    text += size_line;
    for (const std::uint32_t rgb : sidecar.picture) {
        text += char(std::uint8_t(rgb >> 16));
        text += char(std::uint8_t(rgb >> 8));
        text += char(std::uint8_t(rgb));
    }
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
    // An exact match refuses both a cut-off picture and trailing bytes, and keeps each index in
    // the loop below within `rest`.
    if (rest.size() != 3 * sidecar.picture.size()) return std::nullopt;
    const auto byte = [&rest](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(rest[i])); };
    for (std::size_t i = 0; i < sidecar.picture.size(); ++i)
        sidecar.picture[i] = byte(3 * i) << 16 | byte(3 * i + 1) << 8 | byte(3 * i + 2);
    return sidecar;
}

}  // namespace morvantis::host
