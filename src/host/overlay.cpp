/*
 * Draws the window's notice, help and slot list into a block of ARGB pixels in which 0 is
 * transparent. Text is drawn dot by dot through fill, and fill does the clipping, so a line
 * running over the edge is cut there. A later fill replaces the pixels under it without blending,
 * so backgrounds have to be drawn before what stands on them, and a drawing stays until it is
 * painted over or clear is called.
 */
#include "host/overlay.h"

#include <time.h>

#include <algorithm>
#include <array>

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
    // Clips by corners, the right and bottom ones exclusive: x = -3 with width 10 gives x1 = 0 and
    // x2 = 7, so columns 0 to 6 are painted.
    const int x1 = std::max(0, x), y1 = std::max(0, y);
    const int x2 = std::min(width_, x + width), y2 = std::min(height_, y + height);
    for (int row = y1; row < y2; ++row)
        std::fill_n(pixels_.begin() + std::ptrdiff_t(row) * width_ + x1, std::max(0, x2 - x1), argb);
}

void OverlayLayer::text(int x, int y, std::string_view line, std::uint32_t argb, int size) {
    for (const char c : line) {
        for (int row = 0; row < overlay_glyph_rows; ++row) {
            // The cast to unsigned char keeps a byte above 0x7F from turning into a huge character
            // number where char is signed. Text is taken byte by byte, so a character of two bytes
            // in UTF-8 shows as two question marks and takes two cells, as text_width counts it.
            const std::uint8_t bits = overlay_glyph_row(char32_t(static_cast<unsigned char>(c)), row);
            // Column 0 tests bit 4 and column 4 tests bit 0; each set bit becomes a square of
            // `size` pixels a side.
            for (int column = 0; column < overlay_glyph_columns; ++column)
                if (bits & (0x10 >> column)) fill(x + column * size, y + row * size, size, size, argb);
        }
        x += overlay_cell_width * size;
    }
}

int OverlayLayer::text_width(std::string_view line, int size) {
    return int(line.size()) * overlay_cell_width * size;
}

// Each line takes 11 pixels, its cell of 8 and 3 of room, so three lines make 3 * 11 + 2 * 4 = 41.
int OverlayLayer::panel_height(int lines) {
    return lines * line_pitch + 2 * panel_margin;
}

int OverlayLayer::panel(int x, int y, const std::vector<std::string>& lines, int width) {
    // Fitted to its text, a panel whose longest line has 10 characters is 10 * 6 + 2 * 4 = 68
    // wide.
    if (width == 0)
        for (const std::string& line : lines) width = std::max(width, text_width(line) + 2 * panel_margin);
    const int height = panel_height(int(lines.size()));
    // The edge is what remains of the first rectangle once the second, one pixel smaller on each
    // side, has replaced its inside.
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
    // The cap leaves 4 pixels free on both sides of the layer: 632 is the widest notice on 640.
    const int width = std::min(layer.width() - 8, OverlayLayer::text_width(text) + 2 * panel_margin);
    layer.panel(4, 4, {text}, width);
}

std::vector<std::string> help_lines(const WindowOptions& options, bool muted, bool hints, bool in_page) {
    const auto on_off = [](bool on) { return on ? std::string("on") : std::string("off"); };
    std::vector<std::string> lines = {
        "MORVANTIS - KEYS",
        "",
        "The game's:",
        "  Arrows, keypad   move the pointer       Enter   pick",
        "  S / C            save / continue a game, then a slot 0-9",
        "  F1 / F2          music off / on         Esc     quit (asks first)",
        "  Game pad         d-pad or left stick move, A or Start pick, B is Esc,",
        "                   Y answers the quit, X the music, left shoulder saves,",
        "                   right one restores, Back held with A, B, X, Y, the",
        "                   d-pad and the shoulders types the slot digits 0-9",
        "",
        in_page ? "The page's:" : "The window's:",
        "  Mouse            walk the pointer, click to pick",
        "  H                outline what lies under the pointer",
        "  Alt+Enter        fullscreen             Ctrl+M  mute",
        in_page ? "  F12              screenshot"
                : "  F12              screenshot             F5      read the files again",
        "  F10              this help",
        "",
        "Now: " + std::string(options.aspect == WindowAspect::square ? "square pixels" : "4:3") +
            (options.integer_scaling ? ", whole scale factors" : "") + ", volume " +
            std::to_string(options.volume_percent) + "%, sound " + on_off(!muted) + ", hints " +
            on_off(hints) + (in_page ? "" : ", speech " + on_off(options.speak)),
    };
    if (in_page) {
        lines.push_back("Kept in this browser");
    } else if (!options.settings_file.empty()) {
        // A window run without a settings file gets neither of these lines, as its choices are
        // kept nowhere the help could name.
        lines.push_back("Kept in " + options.settings_file);
        lines.push_back("  with any 'key NAME = PCKEY' lines, a key of yours typing another");
    }
    lines.push_back("");
    lines.push_back("Any key goes back to the game.");
    return lines;
}

// Works out the panel's size before drawing, since centring needs it. In the page the help has 22
// lines, so it is 22 * 11 + 8 = 250 tall and starts at row 115 of 480 or row 75 of 400. The limit
// of 4 keeps the title on the layer if the list grows taller than it.
void draw_help(OverlayLayer& layer, const WindowOptions& options, bool muted, bool hints, bool in_page) {
    const std::vector<std::string> lines = help_lines(options, muted, hints, in_page);
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, OverlayLayer::text_width(line));
    width = std::min(layer.width() - 8, width + 2 * panel_margin);
    const int height = int(lines.size()) * line_pitch + 2 * panel_margin;
    layer.panel((layer.width() - width) / 2, std::max(4, (layer.height() - height) / 2), lines, width);
}

// Gives an empty string when the time cannot be turned into a local date or its text does not fit;
// drawing that leaves the place blank.
std::string local_time_text(std::int64_t seconds) {
    const auto t = time_t(seconds);
    tm local{};
    std::array<char, 32> text{};
    if (localtime_r(&t, &local) == nullptr ||
        strftime(text.data(), text.size(), "%d %b %Y %H:%M", &local) == 0)
        return {};
    return text.data();
}

void draw_slot_list(OverlayLayer& layer, SlotPromptKind kind, const SlotList& slots) {
    // The game's text area begins at row 144 of 200; its prompt stands there, so the list stays above.
    const int text_area_top = layer.height() * 144 / 200;
    const int picture_height = layer.height() == 480 ? 60 : slot_picture_height;  // 4:3 stretches its rows
    const int title_height = overlay_cell_height + 4;
    const int row_height = picture_height + 2;
    const int top = 4;
    const int height = 2 * panel_margin + title_height + 5 * row_height;
    const int width = layer.width() - 8;
    // The smaller height keeps the panel's bottom 2 pixels above the text area. On 480 rows that
    // area starts at 345, so up to 339 are free, and the list needs 8 + 12 + 5 * 62 = 330.
    layer.fill(4, top, width, std::min(height, text_area_top - 2 - top), edge_colour);
    layer.fill(5, top + 1, width - 2, std::min(height, text_area_top - 2 - top) - 2, panel_colour);
    layer.text(4 + panel_margin, top + panel_margin,
               kind == SlotPromptKind::save ? "SAVE IN WHICH SLOT?  0-9, Esc for none"
                                            : "RESTORE WHICH SLOT?  0-9, Esc for none",
               ink_colour);
    const int column_width = (width - 2 * panel_margin) / 2;
    // Digits 0 to 4 fill the left column and 5 to 9 the right. At 4:3, slot 7 is column 1, row 2:
    // x = 8 + 312 = 320 and y = 20 + 2 * 62 = 144.
    for (int digit = 0; digit < slot_count; ++digit) {
        const SlotEntry& slot = slots[std::size_t(digit)];
        const int x = 4 + panel_margin + (digit / 5) * column_width;
        const int y = top + panel_margin + title_height + (digit % 5) * row_height;
        // The picture's frame, and the picture in the EGA's colours, rows stretched to the shape shown.
        layer.fill(x, y, slot_picture_width + 2, picture_height, 0xFF333333u);
        if (slot.picture)
            for (int row = 0; row < picture_height - 2; ++row) {
                // Picks the source row for each row shown, multiplying before dividing so that the
                // fraction is not lost too early. As row stays below picture_height - 2, the
                // result stays below slot_picture_height. With square pixels the frame takes two
                // rows, so two of the picture's rows are left out.
                const int from = row * slot_picture_height / (picture_height - 2);
                for (int column = 0; column < slot_picture_width; ++column)
                    layer.fill(
                        x + 1 + column, y + 1 + row, 1, 1,
                        0xFF000000u | (*slot.picture)[std::size_t(from * slot_picture_width + column)]);
            }
        // The order of the tests matters: the chapter's number is read only once it is known to be
        // there, and a title is preferred to it.
        const std::string label = !slot.saved                   ? "empty"
                                  : !slot.chapter               ? "not a saved game"
                                  : !slot.chapter_title.empty() ? slot.chapter_title
                                                                : "Chapter " + std::to_string(*slot.chapter);
        const int text_x = x + slot_picture_width + 2 + 8;
        // A comic's long name for its chapter is drawn smaller, and cut short where even that runs over.
        std::string line = std::to_string(digit) + " " + label;
        const int room = column_width - (text_x - x) - 4;
        const int size = OverlayLayer::text_width(line, 2) <= room ? 2 : 1;
        // Each pass shortens the line by one, its last four characters giving way to three dots:
        // "7 Harbour" becomes "7 Har...", then "7 Ha...". Dots from the pass before are among the
        // four replaced, so they do not pile up. Stopping at four characters keeps size() - 4 from
        // going below zero.
        while (line.size() > 4 && OverlayLayer::text_width(line, size) > room)
            line.replace(line.size() - 4, 4, "...");
        layer.text(text_x, y + 4, line, ink_colour, size);
        // The time stands 24 pixels down, below a label of double size, and keeps that place when
        // the label is drawn small.
        if (slot.saved_seconds)
            layer.text(text_x, y + 4 + 2 * overlay_cell_height + 4, local_time_text(*slot.saved_seconds),
                       ink_colour);
    }
}

}  // namespace morvantis::host
