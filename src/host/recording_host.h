#pragma once
// A recording of any front end, made where the game reads its keys: wraps the host the machine reads
// from, and writes every byte the game was given, with the timer's ticks when it was, as a key script
// (host/session_recorder.h) that the headless runner replays to the same state. The window, the page
// and the headless runner record alike, since none of them knows it is recorded.
#include <cstdint>
#include <functional>

#include "host/session_recorder.h"
#include "machine/host.h"

namespace morvantis::host {

class RecordingHost final : public machine::Host {
  public:
    // `ticks`: the timer's ticks as the front end counts them for the game (the window holds them
    // while the game works), read right after each byte is given.
    RecordingHost(machine::Host& recorded, std::function<std::uint64_t()> ticks, SessionRecorder& recorder)
        : recorded_(recorded), ticks_(std::move(ticks)), recorder_(recorder) {}

    machine::KeyWait wait_key_byte() override;
    void flush_keys() override { recorded_.flush_keys(); }

  private:
    machine::Host& recorded_;
    std::function<std::uint64_t()> ticks_;
    SessionRecorder& recorder_;
};

}  // namespace morvantis::host
