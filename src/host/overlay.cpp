#include "host/overlay.h"

#include <algorithm>

#include "host/overlay_font.h"

namespace morvantis::host {

namespace {

constexpr std::uint32_t panel_colour = 0xE0000000u;  // nearly opaque black
constexpr std::uint32_t edge_colour = 0xFF55FFFFu;   // the EGA's light cyan
constexpr std::uint32_t ink_colour = 0xFFFFFFFFu;
constexpr int panel_margin = 4;
constexpr int line_pitch = overlay_cell_height + 3;  // a little room between lines

}  // namespace

OverlayLayer::OverlayLayer(WindowAspect aspect)
    : width_(640),
      height_(aspect == WindowAspect::square ? 400 : 480),
      pixels_(std::size_t(width_) * std::size_t(height_), 0) {}

void OverlayLayer::clear() {
    std::fill(pixels_.begin(), pixels_.end(), 0u);
}

void OverlayLayer::fill(int x, int y, int width, int height, std::uint32_t argb) {
    const int x1 = std::max(0, x), y1 = std::max(0, y);
    const int x2 = std::min(width_, x + width), y2 = std::min(height_, y + height);
    for (int row = y1; row < y2; ++row)
        std::fill_n(pixels_.begin() + std::ptrdiff_t(row) * width_ + x1, std::max(0, x2 - x1), argb);
}

void OverlayLayer::text(int x, int y, std::string_view line, std::uint32_t argb, int size) {
    for (const char c : line) {
        for (int row = 0; row < overlay_glyph_rows; ++row) {
            const std::uint8_t bits = overlay_glyph_row(char32_t(static_cast<unsigned char>(c)), row);
            for (int column = 0; column < overlay_glyph_columns; ++column)
                if (bits & (0x10 >> column)) fill(x + column * size, y + row * size, size, size, argb);
        }
        x += overlay_cell_width * size;
    }
}

int OverlayLayer::text_width(std::string_view line, int size) {
    return int(line.size()) * overlay_cell_width * size;
}

int OverlayLayer::panel_height(int lines) {
    return lines * line_pitch + 2 * panel_margin;
}

int OverlayLayer::panel(int x, int y, const std::vector<std::string>& lines, int width) {
    if (width == 0)
        for (const std::string& line : lines) width = std::max(width, text_width(line) + 2 * panel_margin);
    const int height = panel_height(int(lines.size()));
    fill(x, y, width, height, edge_colour);
    fill(x + 1, y + 1, width - 2, height - 2, panel_colour);
    int at = y + panel_margin;
    for (const std::string& line : lines) {
        text(x + panel_margin, at, line, ink_colour);
        at += line_pitch;
    }
    return height;
}

void draw_notice(OverlayLayer& layer, const std::string& text) {
    const int width = std::min(layer.width() - 8, OverlayLayer::text_width(text) + 2 * panel_margin);
    layer.panel(4, 4, {text}, width);
}

void draw_help(OverlayLayer& layer, const WindowOptions& options, bool muted, bool hints) {
    const auto on_off = [](bool on) { return on ? std::string("on") : std::string("off"); };
    std::vector<std::string> lines = {
        "MORVANTIS - KEYS",
        "",
        "The game's:",
        "  Arrows, keypad   move the pointer       Enter   pick",
        "  S / C            save / continue a game, then a slot 0-9",
        "  F1 / F2          music off / on         Esc     quit (asks first)",
        "",
        "The window's:",
        "  Mouse            walk the pointer, click to pick",
        "  H                outline what lies under the pointer",
        "  Alt+Enter        fullscreen             Ctrl+M  mute",
        "  F12              screenshot             F5      read the files again",
        "  F10              this help",
        "",
        "Now: " + std::string(options.aspect == WindowAspect::square ? "square pixels" : "4:3") +
            (options.integer_scaling ? ", whole scale factors" : "") + ", volume " +
            std::to_string(options.volume_percent) + "%, sound " + on_off(!muted) + ", hints " +
            on_off(hints) + ", speech " + on_off(options.speak),
    };
    if (!options.settings_file.empty()) {
        lines.push_back("Kept in " + options.settings_file);
        lines.push_back("  with any 'key NAME = PCKEY' lines, a key of yours typing another");
    }
    lines.push_back("");
    lines.push_back("Any key goes back to the game.");
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, OverlayLayer::text_width(line));
    width = std::min(layer.width() - 8, width + 2 * panel_margin);
    const int height = int(lines.size()) * line_pitch + 2 * panel_margin;
    layer.panel((layer.width() - width) / 2, std::max(4, (layer.height() - height) / 2), lines, width);
}

}  // namespace morvantis::host
