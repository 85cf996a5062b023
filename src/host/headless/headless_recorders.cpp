/*
 * Hooks the recorders that were asked for to the speaker, the timer and the runner's wait for a
 * key. Opening comes first, since attaching looks at which recorders exist; finishing closes them
 * after the run. The frames' wait observer is set by one of the two attach calls, as `on_pages_`
 * decides. The callbacks keep `this` and references to the machine's parts and the runner, so all
 * of these must stay in place while the game runs.
 */
#include "host/headless/headless_recorders.h"

#include <utility>

#include "host/screen_dump.h"
#include "machine/machine.h"

namespace morvantis::host {

bool HeadlessRecorders::open(const HeadlessRecording& recording, std::string& error) {
    on_pages_ = recording.frames_on_pages;
    if (!recording.speaker_log.empty() && !speaker_log_.emplace().open(recording.speaker_log, error))
        return false;
    if (!recording.audio_wav.empty() && !wav_.emplace().open(recording.audio_wav, error)) return false;
    if (!recording.frames_directory.empty() &&
        !frames_.emplace(recording.frames_directory, recording.max_frames).prepare(error))
        return false;
    return true;
}

void HeadlessRecorders::attach(machine::Machine& machine, HeadlessHost& runner) {
    if (wav_) machine.speaker.set_listener([this](const machine::SpeakerChange& c) { wav_->push(c); });
    if (speaker_log_ || wav_) {
        // One observer serves both recorders, and the sound is told the time at every tick, even
        // while the speaker does not change.
        machine.timer.set_tick_observer([this, &machine](std::uint64_t tick) {
            if (speaker_log_) speaker_log_->record_tick(tick, machine.speaker.sounding_divisor());
            if (wav_) wav_->advance_to(machine.timer.now_cycles());
        });
    }
    if (frames_ && !on_pages_)
        runner.set_wait_observer([this, &machine, &runner] { capture(machine.ega, runner); });
}

void HeadlessRecorders::attach_pages(const machine::Ega& ega, PointerView pointer, HeadlessHost& runner) {
    if (!frames_ || !on_pages_) return;
    runner.set_wait_observer([this, &ega, pointer = std::move(pointer), &runner] {
        std::vector<std::uint8_t> now = screen_colour_numbers(ega);
        const std::optional<PointerCell> at = pointer.cell();
        const Cell shown = at ? Cell{true, at->row, at->column} : Cell{};
        // The first wait has no earlier screen and is captured without comparing. Later both the
        // pointer's old cell and its new one are left out, since a move changes both.
        if (last_screen_.empty() || changed_beyond(now, {last_pointer_, shown})) capture(ega, runner);
        // Kept even when no frame was taken, so each wait is compared with the wait before it and
        // not with the last frame.
        last_screen_ = std::move(now);
        last_pointer_ = shown;
    });
}

void HeadlessRecorders::capture(const machine::Ega& ega, HeadlessHost& runner) {
    // False means only that the limit is reached; a failed write still gives true and the run goes
    // on.
    if (frames_->capture(ega)) return;
    frames_limit_passed_ = true;
    runner.end_run();
}

// A pointer cell covers 16 by 8 pixels: row 2, column 3 holds x 48 to 63 and y 16 to 23. The first
// changed pixel outside the given cells settles it.
bool HeadlessRecorders::changed_beyond(const std::vector<std::uint8_t>& now,
                                       std::initializer_list<Cell> pointers) const {
    for (int y = 0; y < machine::Ega::height_pixels; ++y)
        for (int x = 0; x < machine::Ega::width_pixels; ++x) {
            const std::size_t i = std::size_t(y) * machine::Ega::width_pixels + std::size_t(x);
            if (now[i] == last_screen_[i]) continue;
            bool pointer = false;
            for (const Cell& c : pointers) pointer = pointer || c.holds(x, y);
            if (!pointer) return true;
        }
    return false;
}

bool HeadlessRecorders::finish(const machine::Machine& machine, std::vector<std::string>& problems) {
    // Problems already in the list do not count against this result, and each recorder is closed
    // even when one before it failed.
    const std::size_t before = problems.size();
    std::string error;
    if (speaker_log_ && !speaker_log_->close(error)) problems.push_back(error);
    if (wav_ && !wav_->close(machine.timer.now_cycles(), error)) problems.push_back(error);
    if (frames_ && !frames_->finish(error)) problems.push_back(error);
    return problems.size() == before;
}

}  // namespace morvantis::host
