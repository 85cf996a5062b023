#pragma once
// The window that shows the planes: a streaming texture of the 640 x 200 colour numbers in the
// display's colours (host/display_palette.h), drawn nearest-neighbour into the largest rectangle
// of the chosen shape, black round it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/display_palette.h"
#include "host/overlay.h"
#include "host/screen_layout.h"
#include "host/window.h"
#include "machine/ega.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace morvantis::host {

class SdlScreen final {
  public:
    // Needs SDL's video subsystem. Null, with `error`, when no window can be made.
    static std::unique_ptr<SdlScreen> open(const WindowOptions& options, std::string& error);
    ~SdlScreen();
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    // Presents the planes if they differ from the picture presented last; returns whether it did.
    bool show(const machine::Ega& ega);
    // Presents the last picture again (after the window was uncovered, resized or changed mode).
    void redraw();
    void toggle_fullscreen();
    bool fullscreen() const;
    void set_fullscreen(bool full);
    // The outline drawn over the presented picture, never into the planes; returns whether it changed
    // (the caller then presents again, unless it presents new planes anyway).
    bool set_outline(std::optional<ScreenBox> box);
    // The screen pixel (640 x 200) under a point of the window, in the window's own coordinates;
    // nullopt outside the picture.
    std::optional<std::pair<int, int>> screen_pixel_at(int window_x, int window_y) const;
    // The window's own layer laid over the picture (host/overlay.h), or none; presents again.
    void set_overlay(const OverlayLayer* layer);
    bool overlay_shown() const { return overlay_shown_; }
    void set_title(const std::string& title);
    std::uint32_t window_id() const;

  private:
    SdlScreen() = default;
    void draw_outline(const PixelRect& r);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* overlay_ = nullptr;
    bool overlay_shown_ = false;
    WindowAspect aspect_ = WindowAspect::four_three;
    bool integer_scaling_ = false;
    bool anything_shown_ = false;
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } windowed_;  // where the window was before it went fullscreen
    std::optional<ScreenBox> outline_;
    std::array<machine::Ega::Plane, machine::Ega::plane_count> shown_{};
    std::unique_ptr<ScreenColourNumbers> numbers_ = std::make_unique<ScreenColourNumbers>();
    std::vector<std::uint32_t> pixels_ =
        std::vector<std::uint32_t>(machine::Ega::width_pixels * machine::Ega::height_pixels);
};

}  // namespace morvantis::host
