#pragma once
// What an interrupted program leaves: nothing half-written. SIGINT, SIGTERM and SIGHUP remove every
// temporary file still registered here (an output not yet renamed into place) and end the program at once
// with exit status 128 + the signal's number, as a shell reports a program the signal ended.
//
// The registry is the one process-wide store of the programs: a signal handler can reach nothing else.
// It holds a fixed number of paths in static storage, so registering takes nothing from the heap and the
// handler calls only unlink() and _exit().
#include <signal.h>

namespace morvantis {

// Installs the handlers; once per program, before its first output is opened.
void install_interrupt_cleanup();

// A temporary file to remove if a signal ends the program. Returns its place, or -1 when every place is
// taken (the file is then simply not removed by a signal) or the path is too long to keep.
int register_temporary(const char* path);
void unregister_temporary(int place);

// Holds the cleanup's signals back while a temporary is created and registered: one arriving between
// the two would end the program before the file was known, and leave it behind. A signal that comes
// meanwhile is handled when the hold ends, with the file registered. Takes nothing from the heap.
class CleanupSignalsHeld final {
  public:
    CleanupSignalsHeld();
    ~CleanupSignalsHeld();
    CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
    CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

  private:
    sigset_t previous_{};
};

}  // namespace morvantis
