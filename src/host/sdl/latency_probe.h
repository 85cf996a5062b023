#pragma once
// A measuring aid: the time from taking a key event off the window system's queue to presenting the
// picture the game drew for it. Off unless the environment sets MORVANTIS_LATENCY_REPORT; then the
// figures go to standard error when the window closes.
#include <cstdint>
#include <vector>

namespace morvantis::host {

class LatencyProbe final {
  public:
    LatencyProbe();

    void key_event();
    // The game waits for a key again and its picture is about to be presented.
    void presenting();
    // Presenting is done: `presented` says whether the game had drawn something new, and
    // `key_unfinished` whether bytes of the same keystroke are still to come.
    void game_waits(bool presented, bool key_unfinished);
    void report() const;

  private:
    bool enabled_ = false;
    bool pending_ = false;
    std::uint64_t key_at_ = 0;
    std::uint64_t presenting_at_ = 0;
    std::vector<double> total_ms_;
    std::vector<double> present_ms_;
};

}  // namespace morvantis::host
