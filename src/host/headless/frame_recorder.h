#pragma once
// Frames of a headless run: DIR/0001.png, 0002.png, ... the screen each time the game starts waiting
// for a key, at most `most_frames` of them. The numbers have as many digits as the most frames has, and
// never fewer than four, so the names of one run sort in the order of its frames.
#include <cstdint>
#include <string>

namespace morvantis::machine {
class Ega;
}  // namespace morvantis::machine

namespace morvantis::host {

class FrameRecorder final {
  public:
    FrameRecorder(std::string directory, std::uint32_t most_frames);

    // Makes the directory when it is not there.
    bool prepare(std::string& error);
    // Removes the frames an earlier run left in the directory (files named as frames are: four or more
    // digits, then ".png"), so that it holds this run's alone; anything else in it stays.
    bool clear_earlier_frames(std::string& error);
    // False, and nothing written, when the frame would be one more than the most.
    bool capture(const machine::Ega& ega);
    // False, with the first problem, when a frame could not be written.
    bool finish(std::string& error) const;
    // Removes the frames this run wrote.
    void discard();

    std::uint32_t frames_captured() const { return frames_; }
    std::uint32_t most_frames() const { return most_frames_; }

  private:
    std::string path_of(std::uint32_t frame) const;

    std::string directory_;
    std::uint32_t most_frames_ = 0;
    int digits_ = 4;
    std::uint32_t frames_ = 0;
    std::string first_error_;
};

}  // namespace morvantis::host
