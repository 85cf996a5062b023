#pragma once
// Real windows for tests: a private Xvfb server, and child processes run against it.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "host/png_file.h"

namespace morvantis::testing {

// True when every named program is on the PATH.
bool programs_available(const std::vector<std::string>& names);

// A virtual X display of its own (Xvfb picks a free display number), stopped when this goes. Its
// screen is kept in a file, so what it shows can be read without any other tool.
class Xvfb {
  public:
    // `framebuffer_directory` must exist; the screen's file goes there.
    explicit Xvfb(const std::string& framebuffer_directory);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return pid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }  // ":N"
    // Runs a shell command with DISPLAY set to this server; its standard output, or nullopt on failure.
    std::optional<std::string> run(const std::string& command) const;
    // What the window with this X id shows now, as 0xRRGGBBAA pixels; empty when it cannot be read.
    host::RgbaImage window_image(const std::string& window_id) const;
    // The whole screen, whatever window covers it.
    host::RgbaImage screen_image() const;

  private:
    // An area of the screen; a width and height of -1 take the whole screen.
    host::RgbaImage area_image(int left, int top, int width, int height) const;

    pid_t pid_ = -1;
    std::string display_;
    std::string framebuffer_file_;
};

// A program started in the background with extra environment variables, its output going to files.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                 const std::string& working_directory, const std::string& output_path);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int number) const;
    // The exit status once it has ended within `seconds`; nullopt if it has not (it is then killed).
    std::optional<int> wait(double seconds);

  private:
    pid_t pid_ = -1;
};

}  // namespace morvantis::testing
