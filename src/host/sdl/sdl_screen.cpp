/*
 * Turns the machine's EGA planes into a picture in an SDL window. New planes become colour
 * numbers, then ARGB pixels, then a streaming texture, and redraw() builds the frame from the kept
 * textures: black, picture, outline, overlay. Presenting again therefore needs no access to the
 * machine. Drawing and the mouse's way back from window to screen pixel both take the picture's
 * place from picture_rect with the same shape and scaling, so the two agree. Changing the outline
 * or calling set_fullscreen() presents nothing by itself; the caller follows with redraw().
 */
#include "host/sdl/sdl_screen.h"

#include <SDL.h>

#include <algorithm>

#include "host/display_palette.h"
#include "host/screen_layout.h"

namespace morvantis::host {

namespace {

constexpr int min_window_width = 160;
constexpr int min_window_height = 100;

}  // namespace

std::unique_ptr<SdlScreen> SdlScreen::open(const WindowOptions& options, std::string& error) {
    // Each failure below returns null and lets this pointer destroy the half-made screen, whose
    // destructor skips the handles still null.
    std::unique_ptr<SdlScreen> screen(new SdlScreen);
    screen->aspect_ = options.aspect;
    screen->integer_scaling_ = options.integer_scaling;

    SDL_Rect desktop{};
    PixelSize room{};
    // If SDL cannot tell the usable area, room stays 0 x 0 and goes to starting_window_size like
    // that.
    if (SDL_GetDisplayUsableBounds(0, &desktop) == 0) room = PixelSize{desktop.w, desktop.h};
    const PixelSize size = starting_window_size(options.scale, options.aspect, room);
    // Shown only once it can be drawn in: SDL may make the window afresh for the renderer it finds,
    // and a desktop (or a tool that looks for the window) would see the first one come and go.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    screen->window_ = SDL_CreateWindow("Morvantis", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       size.width, size.height, flags);
    if (screen->window_ == nullptr) {
        error = std::string("SDL could not make it: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(screen->window_, min_window_width, min_window_height);

    // No vertical sync: a picture is presented once, the moment the game has drawn it.
    screen->renderer_ = SDL_CreateRenderer(screen->window_, -1, SDL_RENDERER_ACCELERATED);
    if (screen->renderer_ == nullptr)
        screen->renderer_ = SDL_CreateRenderer(screen->window_, -1, SDL_RENDERER_SOFTWARE);
    if (screen->renderer_ == nullptr) {
        error = std::string("SDL could not draw in it: ") + SDL_GetError();
        return nullptr;
    }
    SDL_ShowWindow(screen->window_);
    // SDL reads this hint when a texture is created, so it has to be set before the call below.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    screen->texture_ =
        SDL_CreateTexture(screen->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          machine::Ega::width_pixels, machine::Ega::height_pixels);
    if (screen->texture_ == nullptr) {
        error = std::string("SDL could not make the screen texture: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureScaleMode(screen->texture_, SDL_ScaleModeNearest);
    if (options.fullscreen) screen->set_fullscreen(true);
    // Nothing has been shown yet, so this presents plain black.
    screen->redraw();
    return screen;
}

// Textures belong to the renderer and the renderer to the window, so they are destroyed in that
// order.
SdlScreen::~SdlScreen() {
    if (overlay_ != nullptr) SDL_DestroyTexture(overlay_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool SdlScreen::show(const machine::Ega& ega) {
    // Starts false until a first picture was shown, so that one is presented even if its planes
    // equal the zeroed shown_.
    bool same = anything_shown_;
    for (int p = 0; p < machine::Ega::plane_count && same; ++p) same = ega.plane(p) == shown_[std::size_t(p)];
    if (same) return false;

    for (int p = 0; p < machine::Ega::plane_count; ++p) shown_[std::size_t(p)] = ega.plane(p);
    ega.colour_numbers(*numbers_);
    // The top byte is alpha: 0xFF makes each pixel opaque in the ARGB8888 texture.
    for (std::size_t i = 0; i < numbers_->size(); ++i) pixels_[i] = 0xFF000000u | display_rgb((*numbers_)[i]);
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(),
                      machine::Ega::width_pixels * int(sizeof(std::uint32_t)));
    anything_shown_ = true;
    redraw();
    return true;
}

void SdlScreen::redraw() {
    // This is the size in drawable pixels, which on a high-DPI display is larger than the window's
    // own size.
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Before the first show() the texture has had no pixels written to it, so it is left out.
    if (anything_shown_) {
        const PixelRect r = picture_rect(PixelSize{width, height}, aspect_, integer_scaling_);
        const SDL_Rect target{r.x, r.y, r.width, r.height};
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        if (outline_) draw_outline(r);
        // The layer is stretched over the same rectangle as the picture, so its texture may have a
        // size of its own.
        if (overlay_shown_ && overlay_ != nullptr) SDL_RenderCopy(renderer_, overlay_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
}

void SdlScreen::draw_outline(const PixelRect& r) {
    // A light line round the hotspot with a dark one inside it, so it shows on any colour.
    const auto at_x = [&](int x) {
        // Widened to 64 bits for the product, then rounded down: with a picture 960 wide, screen
        // column 1 lands at 1 and column 2 at 3.
        return r.x + int(std::int64_t(x) * r.width / machine::Ega::width_pixels);
    };
    const auto at_y = [&](int y) {
        return r.y + int(std::int64_t(y) * r.height / machine::Ega::height_pixels);
    };
    const int line = std::max(2, 2 * r.width / machine::Ega::width_pixels);  // two screen pixels across
    // x2 and y2 belong to the box, hence the + 1. The size is the difference of two mapped edges,
    // not a scaled width, so rounding cannot shift the far edge off the pixel grid.
    SDL_Rect box{at_x(outline_->x1), at_y(outline_->y1), at_x(outline_->x2 + 1) - at_x(outline_->x1),
                 at_y(outline_->y2 + 1) - at_y(outline_->y1)};
    // Draws nested one-pixel rectangles, the outer half light and the inner half dark. A picture
    // 1280 wide gives line = 4, so up to 8 rectangles.
    for (int i = 0; i < 2 * line; ++i) {
        if (i < line)
            SDL_SetRenderDrawColor(renderer_, 0xFF, 0xFF, 0x55, 255);
        else
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderDrawRect(renderer_, &box);
        box = SDL_Rect{box.x + 1, box.y + 1, box.w - 2, box.h - 2};
        // Each step takes 2 off both sides, so a small box runs out early: 5 wide goes to 3, 1,
        // then -1.
        if (box.w <= 0 || box.h <= 0) break;
    }
}

bool SdlScreen::set_outline(std::optional<ScreenBox> box) {
    if (box == outline_) return false;
    outline_ = box;
    return true;
}

std::optional<std::pair<int, int>> SdlScreen::screen_pixel_at(int window_x, int window_y) const {
    if (!anything_shown_) return std::nullopt;
    int window_width = 0, window_height = 0, width = 0, height = 0;
    SDL_GetWindowSize(window_, &window_width, &window_height);
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (window_width <= 0 || window_height <= 0) return std::nullopt;
    // The window's coordinates in the drawable's pixels, which differ on a high-DPI display.
    const double x = (window_x + 0.5) * width / window_width;
    const double y = (window_y + 0.5) * height / window_height;
    const PixelRect r = picture_rect(PixelSize{width, height}, aspect_, integer_scaling_);
    // The far edges are excluded, which keeps the results below 640 and 200. An empty rectangle
    // rejects every point here, before the divisions by its size.
    if (x < r.x || y < r.y || x >= r.x + r.width || y >= r.y + r.height) return std::nullopt;
    return std::pair{int((x - r.x) * machine::Ega::width_pixels / r.width),
                     int((y - r.y) * machine::Ega::height_pixels / r.height)};
}

void SdlScreen::toggle_fullscreen() {
    set_fullscreen(!fullscreen());
    redraw();
}

bool SdlScreen::fullscreen() const {
    // The state is asked of SDL, not kept here. The desktop flag includes the plain fullscreen
    // bit, so either kind counts.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlScreen::set_fullscreen(bool full) {
    // Also protects windowed_: entering twice would save the display's bounds as the place to
    // return to.
    if (full == fullscreen()) return;
    // A window manager makes a window fullscreen when asked; without one nobody does, and SDL still
    // reports the display's size, so the picture would be drawn for a screen the window does not
    // cover. The window is therefore also made borderless and moved over the whole display first,
    // which a window manager's fullscreen then keeps, and given its place back on leaving.
    if (full) {
        SDL_Rect bounds{};
        // SDL gives a negative index when it fails; the first display is used then.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0) {
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    // Both are zero as long as no place was ever saved, and then the window is left as SDL
    // restores it.
    if (windowed_.w > 0 && windowed_.h > 0) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
}

void SdlScreen::set_overlay(const OverlayLayer* layer) {
    // Null only hides the layer; its texture is kept for the next one.
    overlay_shown_ = layer != nullptr;
    if (layer != nullptr) {
        int width = 0, height = 0;
        if (overlay_ != nullptr) SDL_QueryTexture(overlay_, nullptr, nullptr, &width, &height);
        // With no texture yet, both sizes are 0 and differ from any real layer, so this also
        // covers the first creation.
        if (width != layer->width() || height != layer->height()) {
            if (overlay_ != nullptr) SDL_DestroyTexture(overlay_);
            overlay_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         layer->width(), layer->height());
            // Blending lets the picture show through where the layer's alpha is below full.
            if (overlay_ != nullptr) SDL_SetTextureBlendMode(overlay_, SDL_BLENDMODE_BLEND);
        }
        // SDL copies the pixels into the texture, so redraw() does not need the layer afterwards;
        // a change to it shows only after another call here.
        if (overlay_ != nullptr)
            SDL_UpdateTexture(overlay_, nullptr, layer->pixels().data(),
                              layer->width() * int(sizeof(std::uint32_t)));
    }
    redraw();
}

void SdlScreen::set_title(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

std::uint32_t SdlScreen::window_id() const {
    return SDL_GetWindowID(window_);
}

}  // namespace morvantis::host
