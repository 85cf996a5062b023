#pragma once
// The window's view of the game's saved games (host::SlotView): when the slot prompt is up, what each
// slot file is called and what chapter its bytes hold, read from the game as it plays.
#include "game/record/game.h"
#include "host/window.h"

namespace morvantis {

// Sees the game print its slot prompt, and the text area blanked after the answer; in between, the
// game waits in its slot prompt and nowhere else (a disk error blanks the area before its own prompt).
class SlotPromptWitness final : public ShowWitness {
  public:
    void shown(const Game& g, Shown what, std::uint16_t number, std::uint16_t detail) override;
    void text_cleared(const Game& g) override;
    bool asking() const { return asking_; }

  private:
    bool asking_ = false;
};

// The view reads `witness`, which must outlive the window's use of it.
host::SlotView slot_view(const SlotPromptWitness& witness);
// The first line of chapter `chapter`'s title in the bytes of the titles' file; empty where none.
std::string chapter_title(std::string_view titles, int chapter);

}  // namespace morvantis
