#pragma once
// What the headless runner records while the game runs: the speaker tick by tick, its sound, and a
// picture of the screen at every wait for a key (or, on pages only, at a wait where more than the
// pointer's cells changed).
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/frame_recorder.h"
#include "host/headless/headless_host.h"
#include "host/headless/speaker_log.h"
#include "host/wav_recorder.h"
#include "host/window.h"

namespace morvantis::machine {
class Ega;
class Machine;
}  // namespace morvantis::machine

namespace morvantis::host {

// Each path empty for no such recording.
struct HeadlessRecording {
    std::string speaker_log;
    std::string audio_wav;
    std::string frames_directory;
    std::uint32_t max_frames = 0;
    bool frames_on_pages = false;
};

class HeadlessRecorders final {
  public:
    // Opens every recording asked for; false with the first problem.
    bool open(const HeadlessRecording& recording, std::string& error);
    // The speaker's recorders, and the frames at every wait unless they are of pages only.
    void attach(machine::Machine& machine, HeadlessHost& runner);
    // The frames of pages only, once the game's pointer can be seen.
    void attach_pages(const machine::Ega& ega, PointerView pointer, HeadlessHost& runner);

    std::optional<FrameRecorder>& frames() { return frames_; }
    // A frame past the most ended the run there.
    bool frames_limit_passed() const { return frames_limit_passed_; }
    // Completes the files; every problem goes into `problems`, and any makes the result false.
    bool finish(const machine::Machine& machine, std::vector<std::string>& problems);

  private:
    struct Cell {
        bool shown = false;
        int row = 0, column = 0;
        bool holds(int x, int y) const { return shown && x / 16 == column && y / 8 == row; }
    };
    void capture(const machine::Ega& ega, HeadlessHost& runner);
    bool changed_beyond(const std::vector<std::uint8_t>& now, std::initializer_list<Cell> pointers) const;

    std::optional<SpeakerLog> speaker_log_;
    std::optional<WavRecorder> wav_;
    std::optional<FrameRecorder> frames_;
    bool on_pages_ = false;
    bool frames_limit_passed_ = false;
    std::vector<std::uint8_t> last_screen_;
    Cell last_pointer_;
};

}  // namespace morvantis::host
