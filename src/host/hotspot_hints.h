#pragma once
// The H outlines: while they are on, the hotspot under the game's pointer is outlined over the
// picture, never in the planes, so the game, a recording and a screenshot never see it. What is
// outlined is read from the game each time it waits for a key (the pointer moves only then); each
// front end draws the outline as its display allows: a light line round the hotspot and a dark one
// inside it, so it shows on any colour.
#include <optional>

#include "host/window.h"

namespace morvantis::host {

class HotspotHints final {
  public:
    explicit HotspotHints(bool on) : on_(on) {}

    // H: on or off. The outline follows at once.
    void toggle(const PointerView& view) {
        on_ = !on_;
        follow(view);
    }
    // The game waits: the outline follows its pointer. True when it changed.
    bool follow(const PointerView& view) {
        const std::optional<ScreenBox> box = on_ && view.hotspot_box ? view.hotspot_box() : std::nullopt;
        const bool changed = box != shown_;
        shown_ = box;
        return changed;
    }
    bool on() const { return on_; }
    // The hotspot to outline, if any.
    const std::optional<ScreenBox>& shown() const { return shown_; }

  private:
    bool on_ = false;
    std::optional<ScreenBox> shown_;
};

}  // namespace morvantis::host
