#pragma once
// Follows the game's saves and restores from beside it, for the window's comforts: the ten slots shown
// while the game asks for one, a notice when a slot was written, and the sidecar kept beside it. Both
// front ends tell it the bytes they give and the saves the game commits, and ask it at every key wait.
//
// The slot prompt is the one the program's view reports (the game printed it, and the text area has
// not been blanked since), opened by a byte the command reader saves or restores on ("s", "S", "c",
// "C", which are also the second bytes of Del and F9): so the listing never shows for anything else
// the game prints. A reload draws the page again over the prompt while the game still waits in it;
// from then on the view cannot tell, and the prompt lasts until the game is given a byte that answers
// it (a digit or Esc, whatever byte came before, as the game reads it). The picture kept is the screen
// as it stood before the opening byte, the page the player saved on. A slot counts as written when,
// at the next wait, the file the game reads holds the bytes it committed. Nothing of this reaches the
// game: no key, no file of its own, no time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/saved_slots.h"
#include "host/window.h"

namespace morvantis::machine {
class Dos;
class Ega;
}  // namespace morvantis::machine

namespace morvantis::host {

// Puts a sidecar at `path`, replacing a file there but not following a link or a FIFO planted in its
// place: the sidecar is the window's own file, never another one it names. False, with `error` set.
bool write_sidecar_file(const std::string& path, const std::string& bytes, std::string& error);

class SlotWatch final {
  public:
    // Puts a sidecar's bytes at `path`; false when it could not.
    using KeepSidecar = std::function<bool(const std::string& path, const std::string& bytes)>;

    // The game was given `byte`; `ega` is the screen as the player saw it before.
    void byte_given(std::uint8_t byte, const machine::Ega& ega);
    // The game is about to put the file at `path` in place, its bytes in `temporary` (the DOS's
    // replacement keeper).
    void committing(const char* path, const char* temporary);
    // The front end had the game draw its page again while it waits (a reload that reloaded).
    void page_redrawn();

    struct Change {
        bool prompt_changed = false;  // the listing came or went
        std::optional<int> written;   // the slot written since the last wait
    };
    // The game waits for a key, at `now_seconds` (since 1970, UTC).
    Change game_waits(const SlotView& view, const machine::Dos& dos, std::int64_t now_seconds,
                      const KeepSidecar& keep);

    // While the game asks for a slot: which, and the slots as they were when it began to.
    const std::optional<SlotPromptKind>& prompt() const { return prompt_; }
    const SlotList& slots() const { return slots_; }

  private:
    struct Commit {
        std::string name;  // the file's name, without its folder
        std::string bytes;
    };
    std::optional<int> check_written(const SlotView& view, const machine::Dos& dos, std::int64_t now_seconds,
                                     const KeepSidecar& keep);

    std::optional<SlotPromptKind> last_byte_asks_;  // the byte given last would open the prompt
    std::optional<SlotPromptKind> prompt_;
    bool redrawn_over_ = false;  // the prompt's text is gone while the game still asks
    bool answered_ = false;      // the game was given the prompt's answer
    SlotList slots_{};
    SlotPicture picture_{};  // the screen before the last save byte
    std::optional<Commit> commit_;
};

}  // namespace morvantis::host
