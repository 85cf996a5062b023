#pragma once
// The mouse as the game knows it: the keyboard. The pointer is walked cell by cell to the cell under
// the mouse by the very bytes the cursor keys give (a diagonal key while both a row and a column are
// to go), and a click ends its walk with Enter. So the game reads nothing a keyboard could not have
// typed, and a recorded session replays exactly.
//
// A step is given only when the game asks for a byte, from where the pointer is then. A step the
// game did not take (it was reading a slot digit or an answer, say) ends the walk, so a walk never
// feeds bytes to anything but the command reader for long.
//
// The window and the page walk with it alike, each reading the pointer through the PointerView the
// program hands it (host/window.h).
//
// The walk's step is the one rule every walk of the pointer follows: the mouse's here, a key script's
// hotspot tokens and the kit's walkthroughs.
#include <cstdint>
#include <optional>
#include <vector>

#include "host/key_mapping.h"
#include "host/pc_keyboard.h"
#include "host/window.h"

namespace morvantis::host {

// The key of the step from `from` toward `to` (another cell): the diagonal while both a row and a
// column are to go, then straight on.
const PcKey& pointer_step(PointerCell from, PointerCell to);
// Every step from `from` to `to`, in order: as many as the farther of the rows and the columns to go.
std::vector<PcKey> pointer_steps(PointerCell from, PointerCell to);

class PointerWalk final {
  public:
    // A step at most this often: across the whole screen in about a second, slow enough to follow
    // with the eye.
    static constexpr std::uint32_t step_ms = 30;

    // The mouse moved over the picture: walk toward `target`, without a click.
    void aim(PointerCell target);
    // A left click: walk to `target`, then Enter.
    void click(PointerCell target);
    void cancel();
    bool walking() const { return target_.has_value(); }

    // When the walk may give its next step, on the clock `next` is given: step_ms after the last.
    std::uint64_t next_step_ms() const { return last_step_ms_ + step_ms; }
    // The next keystroke of the walk, given the pointer's cell now (nullopt while it is not shown, as
    // on the title screen, where a click is just Enter), or nothing when the walk is over. A step given
    // is taken as given at `now_ms`.
    std::optional<KeyBytes> next(std::optional<PointerCell> now, std::uint64_t now_ms);

  private:
    std::optional<PointerCell> target_;
    bool click_ = false;
    std::optional<PointerCell> stepped_from_;  // where the pointer was when the last step was given
    std::uint64_t last_step_ms_ = 0;
};

}  // namespace morvantis::host
