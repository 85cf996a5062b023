#pragma once
// Frames of a headless run: DIR/0001.png, 0002.png, ... the screen each time the game starts waiting
// for a key.
#include <string>

namespace morvantis::machine {
class Ega;
}  // namespace morvantis::machine

namespace morvantis::host {

class FrameRecorder final {
  public:
    explicit FrameRecorder(std::string directory) : directory_(std::move(directory)) {}

    // Makes the directory when it is not there.
    bool prepare(std::string& error);
    void capture(const machine::Ega& ega);
    // False, with the first problem, when a frame could not be written.
    bool finish(std::string& error) const;

    int frames_captured() const { return frames_; }

  private:
    std::string directory_;
    int frames_ = 0;
    std::string first_error_;
};

}  // namespace morvantis::host
