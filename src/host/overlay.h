#pragma once
// What the window draws over the game, never into its planes: a brief notice (a screenshot kept, the
// music off or on, a slot written), the window's help, the list of slots. All of it is drawn here into
// a layer of its own, transparent where nothing is, laid over the picture at the shape shown (640
// wide, 480 tall at 4:3, 400 with square pixels), in the window's own small font.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/saved_slots.h"
#include "host/window.h"

namespace morvantis::host {

class OverlayLayer {
  public:
    explicit OverlayLayer(WindowAspect aspect);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }  // 0xAARRGGBB

    void clear();
    // A rectangle of one colour (0xAARRGGBB), clipped to the layer.
    void fill(int x, int y, int width, int height, std::uint32_t argb);
    // One line of text with its top left at (x, y), each dot `size` layer pixels square.
    void text(int x, int y, std::string_view line, std::uint32_t argb, int size = 1);
    // Lines of text on a dark panel with a light edge, its top left at (x, y); returns the panel's
    // height. `width` 0 fits the panel to its longest line.
    int panel(int x, int y, const std::vector<std::string>& lines, int width = 0);

    // The width of a line drawn at `size`.
    static int text_width(std::string_view line, int size = 1);
    // The height of a panel of `lines` lines.
    static int panel_height(int lines);

  private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

// The notice, in the layer's top left corner, off the game's command line.
void draw_notice(OverlayLayer& layer, const std::string& text);

// The window's help: its keys, the game's, and the choices in force, centred; any key closes it.
// In the page (`in_page`), the keys it has (no F5, which is the browser's, and no speech) and the
// choices kept in the browser, not in a settings file.
void draw_help(OverlayLayer& layer, const WindowOptions& options, bool muted, bool hints,
               bool in_page = false);
// The help's lines, as draw_help lays them out.
std::vector<std::string> help_lines(const WindowOptions& options, bool muted, bool hints, bool in_page);

// The ten slots while the game asks for one, over the picture and clear of the game's text area below
// it, where the game's prompt stands: each its digit and chapter, or "empty", when it was saved and a
// picture of the screen then, as far as the window knows them.
void draw_slot_list(OverlayLayer& layer, SlotPromptKind kind, const SlotList& slots);
// A time since 1970 as the player's clock shows it: "30 Dec 2026 00:41".
std::string local_time_text(std::int64_t seconds);

}  // namespace morvantis::host
