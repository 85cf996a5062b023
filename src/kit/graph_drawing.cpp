/*
 * Runs dot as a child process between two pipes: one carries the graph to its standard input, the
 * other brings the drawing back into memory. draw_graph makes the pipes, forks, and serves both
 * ends from one poll loop while SIGPIPE is held back. A descriptor set to -1 marks an end that is
 * done with. The child is then waited for, and its exit status decides between a drawing and a
 * problem.
 */
#include "kit/graph_drawing.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace morvantis::kit {

namespace {

void close_if_open(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// SIGPIPE held back while the graph is written into the pipe, so a dot that stops reading gives EPIPE
// instead of ending the tool; one raised meanwhile is taken before the mask is put back.
class PipeSignalHeld {
  public:
    // The mask belongs to the calling thread; the one before is kept so that the destructor
    // restores just that.
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    ~PipeSignalHeld() {
        // A zero timeout makes sigtimedwait return at once when no SIGPIPE is pending, which ends
        // the loop.
        const timespec now{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

  private:
    sigset_t pipe_{};
    sigset_t before_{};
};

}  // namespace

std::optional<std::string> draw_graph(std::string_view dot_text, const std::string& format,
                                      std::string& drawing) {
    drawing.clear();
    int to_dot[2] = {-1, -1};
    int from_dot[2] = {-1, -1};
    // Without O_CLOEXEC dot would inherit the write end of its own input and never see it end.
    if (::pipe2(to_dot, O_CLOEXEC) != 0 || ::pipe2(from_dot, O_CLOEXEC) != 0) {
        // Read before the closes below, which may change errno.
        const std::string reason = std::strerror(errno);
        for (int* fd : {&to_dot[0], &to_dot[1], &from_dot[0], &from_dot[1]}) close_if_open(*fd);
        return "cannot start dot: " + reason;
    }
    const std::string type = "-T" + format;
    const pid_t child = fork();
    if (child == 0) {
        ::dup2(to_dot[0], STDIN_FILENO);
        ::dup2(from_dot[1], STDOUT_FILENO);
        // execlp returns only when it fails; 127 then tells the parent that dot could not be
        // started.
        execlp("dot", "dot", type.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const int fork_error = errno;
    // While the parent held from_dot[1], its reads would never meet the end of the drawing.
    close_if_open(to_dot[0]);
    close_if_open(from_dot[1]);
    if (child < 0) {
        close_if_open(to_dot[1]);
        close_if_open(from_dot[0]);
        return std::string("cannot start dot: ") + std::strerror(fork_error);
    }

    // Written and read together, so a drawing larger than a pipe holds never stops both sides.
    bool too_large = false;
    {
        // Made after the fork, so dot does not inherit the blocked signal.
        const PipeSignalHeld held;
        std::size_t sent = 0;
        if (dot_text.empty()) close_if_open(to_dot[1]);
        std::array<char, 65536> chunk{};
        while (from_dot[0] >= 0) {
            std::array<pollfd, 2> fds{{{from_dot[0], POLLIN, 0}, {to_dot[1], POLLOUT, 0}}};
            if (::poll(fds.data(), to_dot[1] >= 0 ? 2 : 1, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (to_dot[1] >= 0 && fds[1].revents != 0) {
                const ssize_t n = ::write(to_dot[1], dot_text.data() + sent, dot_text.size() - sent);
                if (n > 0) sent += std::size_t(n);
                // Closing is what tells dot the graph is complete. After a write error the reading
                // goes on, and dot's exit status tells the outcome.
                if ((n < 0 && errno != EINTR && errno != EAGAIN) || sent == dot_text.size())
                    close_if_open(to_dot[1]);
            }
            // Any event counts, a hang-up too: the read then returns 0 and ends the loop.
            if (fds[0].revents != 0) {
                const ssize_t n = ::read(from_dot[0], chunk.data(), chunk.size());
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                drawing.append(chunk.data(), std::size_t(n));
                if (drawing.size() > most_drawing_bytes) {
                    too_large = true;
                    ::kill(child, SIGKILL);
                    break;
                }
            }
        }
        close_if_open(to_dot[1]);
        close_if_open(from_dot[0]);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return std::string("dot: ") + std::strerror(errno);
    }
    // Asked first, since a killed dot would otherwise be told as a plain failure.
    if (too_large)
        return "dot drew more than " + std::to_string(most_drawing_bytes >> 20) + " MB as " + format;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "Graphviz's dot is not installed: scripts/install-deps --authoring, or apt-get install "
               "graphviz";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "dot failed to draw the graph as " + format;
    return std::nullopt;
}

}  // namespace morvantis::kit
