/*
 * Starts a private X server and test programs as child processes, and reads the server's screen
 * straight from its framebuffer file. Both classes launch through spawn, which differs between
 * them only in the file actions and extra variables passed in. Each keeps its child's pid, where
 * -1 means there is nothing to signal or reap, and its destructor ends and reaps the child. Window
 * and screen images both come from area_image, which decodes the file afresh on each call.
 */
#include "support/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/read_file.h"

extern char** environ;

namespace morvantis::testing {

namespace {

// Returns the child's pid, or -1 if it could not be started. `arguments` needs at least the
// program's name, which is looked up on the PATH.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extra_environment,
            posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_strings(extra_environment);
    for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
    std::vector<char*> envp;
    // Pointers are taken only once env_strings has stopped growing, as a reallocation would leave
    // them dangling.
    for (std::string& e : env_strings) envp.push_back(e.data());  // the first of a name wins
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

}  // namespace

// Stops at the first name the shell cannot find; an empty list gives true.
bool programs_available(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) != 0) return false;
    return true;
}

Xvfb::Xvfb(const std::string& framebuffer_directory)
    : framebuffer_file_(framebuffer_directory + "/Xvfb_screen0") {
    std::array<int, 2> pipe_fds{};
    if (pipe(pipe_fds.data()) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Xvfb writes the display number it found free to file descriptor 3 once it is ready.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-fbdir", framebuffer_directory,
                  "-nolisten", "tcp"},
                 {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before the read loop, or a server that dies early
    // would never produce an end of file and the loop would hang.
    close(pipe_fds[1]);
    // Collects digits up to the newline: "7\n" gives display ":7". If the pipe ends with nothing
    // read, display_ stays empty and running() is false.
    std::string number;
    char c = 0;
    while (pid_ > 0 && read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::optional<std::string> Xvfb::run(const std::string& command) const {
    std::FILE* pipe = popen(("DISPLAY=" + display_ + " " + command).c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    std::array<char, 256> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    // A non-zero exit status discards the output already gathered.
    if (pclose(pipe) != 0) return std::nullopt;
    return out;
}

namespace {

// Word 4 is bytes 16 to 19; 00 00 05 00 there gives 1280. The caller makes sure the bytes exist.
std::uint32_t big_endian_word(const std::vector<std::uint8_t>& bytes, std::size_t index) {
    const std::size_t at = 4 * index;
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
}

// "X=..", "Y=..", "WIDTH=..", "HEIGHT=.." lines of xdotool's --shell output.
int shell_value(const std::string& text, const std::string& name) {
    // A missing name gives -1, which area_image refuses as a position.
    const std::size_t at = text.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size() + 1);
}

}  // namespace

// Cuts the window's rectangle out of the screen, so whatever covers the window shows in the image
// too.
host::RgbaImage Xvfb::window_image(const std::string& window_id) const {
    const auto geometry = run("xdotool getwindowgeometry --shell " + window_id);
    if (!geometry) return {};
    return area_image(shell_value(*geometry, "X"), shell_value(*geometry, "Y"),
                      shell_value(*geometry, "WIDTH"), shell_value(*geometry, "HEIGHT"));
}

host::RgbaImage Xvfb::screen_image() const {
    return area_image(0, 0, -1, -1);
}

host::RgbaImage Xvfb::area_image(int left, int top, int width, int height) const {
    // The screen file is an XWD image: a header of big-endian words, a colour map, then the pixels,
    // 32 bits each at depth 24, least significant byte first (blue, green, red, unused).
    const std::string bytes = read_file(framebuffer_file_).value_or(std::string());
    const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    // 100 bytes hold 25 header words, enough for the highest index read below, 19.
    if (file.size() < 100) return {};
    const std::uint32_t header_size = big_endian_word(file, 0);
    const auto screen_width = int(big_endian_word(file, 4)), screen_height = int(big_endian_word(file, 5));
    const std::uint32_t bits_per_pixel = big_endian_word(file, 11),
                        bytes_per_line = big_endian_word(file, 12);
    const std::uint32_t colours = big_endian_word(file, 19);
    // Each colour map entry takes 12 bytes: a 160-byte header and 256 entries put the pixels at
    // 3232.
    const std::size_t pixels_at = header_size + 12u * colours;
    if (width == -1 && height == -1) {
        width = screen_width;
        height = screen_height;
    }
    // An area reaching past the screen is refused, not clipped, and a file too short for all its
    // rows is refused before any pixel is read.
    if (bits_per_pixel != 32 || left < 0 || top < 0 || width <= 0 || height <= 0 ||
        left + width > screen_width || top + height > screen_height ||
        file.size() < pixels_at + std::size_t(bytes_per_line) * std::size_t(screen_height))
        return {};
    host::RgbaImage image{width, height,
                          std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p =
                &file[pixels_at + std::size_t(top + y) * bytes_per_line + std::size_t(left + x) * 4];
            // File bytes 10 20 30 00 (hex) become 0x302010FF, with the unused byte replaced by
            // full opacity.
            image.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint32_t(p[2]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[0]) << 8 | 0xFFu;
        }
    }
    return image;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, const std::string& working_directory,
                           const std::string& output_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order added, so a relative output_path is resolved inside
    // working_directory.
    posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the redirection of descriptor 1, so that errors land in the same file as the
    // output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_ = spawn(arguments, environment, &actions);
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

// Does nothing once wait() has reaped the child, whose pid the system may have given to another
// process.
void ChildProcess::signal(int number) const {
    if (pid_ > 0) kill(pid_, number);
}

// Polls every 10 ms, checking at least once even for zero seconds. A normal exit gives its status,
// and death by a signal gives 128 plus its number, so SIGTERM (15) gives 143. After a timeout the
// child stays running and can be waited for again, until the destructor kills it.
std::optional<int> ChildProcess::wait(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (pid_ > 0) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // Forgetting the reaped pid keeps the destructor from signalling it.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

}  // namespace morvantis::testing
