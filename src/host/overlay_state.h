#pragma once
// Which of the window's layers is over the game (host/overlay.h), and which of the player's inputs the
// layers take for themselves: the same rules for the window and the page, which only draw what this
// says. The help stays until a key goes down or a button is pressed, and that input closes it and
// reaches nothing else; a notice lasts a few seconds; the slots are listed while the game asks for
// one, except under the help, and a notice still up goes when the list comes, as the list's title
// stands where the notice would.
#include <cstdint>
#include <optional>
#include <string>

namespace morvantis::host {

enum class OverlayKind { none, help, notice, slots };

class OverlayState {
  public:
    // As long as a notice lasts.
    static constexpr std::uint64_t notice_ms = 3000;

    void open_help() { help_ = true; }
    // A key went down or a button was pressed: true when it closed the help, and so is the window's.
    bool input_closes_help();
    // A notice from `now_ms` on, in place of one up.
    void notify(std::string text, std::uint64_t now_ms);
    // Whether the game asks for a slot, at each of its waits.
    void set_asking(bool asking);
    // The time is `now_ms`: true when a notice ran out by then.
    bool expire(std::uint64_t now_ms);

    bool help() const { return help_; }
    // The notice up, or empty.
    const std::string& notice() const { return notice_; }
    // When the notice up runs out.
    const std::optional<std::uint64_t>& notice_until() const { return notice_until_; }
    bool slots_shown() const { return asking_ && !help_; }
    // The layer on top, the one the page shows: the help, else a notice, else the slots.
    OverlayKind top() const;

  private:
    bool help_ = false;
    bool asking_ = false;
    std::string notice_;
    std::optional<std::uint64_t> notice_until_;
};

// The layer's name as the page reports it to its tests: "help", "notice", "slots", "none".
const char* overlay_kind_name(OverlayKind kind);

}  // namespace morvantis::host
