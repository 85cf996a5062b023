#pragma once
// What the game prints, as text to be spoken: the control codes left out (a newline or a move of the
// cursor a break between words), each glyph read as the character it shows, a blank glyph a space.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "game/record/game.h"
#include "host/window.h"

namespace morvantis {

// The UTF-8 text of the message bytes up to their terminator (or the end), with runs of spaces made
// one and none at either end.
std::string spoken_text(std::span<const std::uint8_t> bytes);
// Message `n` of `bank` as the game would print it, or only its first line (up to the first newline
// code); empty for a number that prints nothing.
std::string spoken_message(const MessageBank& bank, std::uint16_t n, bool first_line_only = false);
// The same of the chapter's bank.
std::string spoken_message(const Game& g, std::uint16_t n);

// Passes every text the game prints to `speak` as it is printed. A text printed after the text area
// was blanked starts a new page, which cuts short whatever was still being spoken.
class SpeechWitness final : public ShowWitness {
  public:
    explicit SpeechWitness(std::function<void(host::SpokenText)> speak) : speak_(std::move(speak)) {}
    void shown(const Game& g, Shown what, std::uint16_t number, std::uint16_t detail) override;
    void shown_prompt(const Game& g, const char* text) override;
    void text_cleared(const Game& g) override;

  private:
    void say(std::string text);
    std::function<void(host::SpokenText)> speak_;
    bool new_page_ = true;
};

// Tells every witness added everything, in the order they were added.
class WitnessList final : public ShowWitness {
  public:
    void add(ShowWitness& witness) { witnesses_.push_back(&witness); }
    bool empty() const { return witnesses_.empty(); }
    void shown(const Game& g, Shown what, std::uint16_t number, std::uint16_t detail) override;
    void shown_prompt(const Game& g, const char* text) override;
    void text_cleared(const Game& g) override;

  private:
    std::vector<ShowWitness*> witnesses_;
};

}  // namespace morvantis
