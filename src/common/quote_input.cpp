/*
 * Escapes and shortens text in one pass, byte by byte.
 */
#include "common/quote_input.h"

namespace morvantis {

std::string quote_input(std::string_view text, std::size_t max_chars) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    std::size_t chars = 0;
    for (const char c : text) {
        // Tested before each byte, so text of exactly max_chars bytes gets no "...". Input bytes
        // are counted, not output: 0x1b counts once but prints as four characters, \x1b.
        if (chars == max_chars) return shown + "...";
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || byte == '\\') {
            if (byte == '\\') {
                // Doubled, so a literal \x1b in the input stays distinct from an escaped byte.
                shown += "\\\\";
            } else {
                shown += "\\x";
                shown += hex[byte >> 4];
                shown += hex[byte & 15];
            }
        } else {
            shown += c;
        }
        ++chars;
    }
    return shown;
}

}  // namespace morvantis
