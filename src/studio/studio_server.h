#pragma once
// The studio: the comic's sources built and watched, served to a browser on this machine with the
// engine's own page at its centre.
//
// One build runs at a time, on the watch's thread; every finished build is a new generation that the
// page waits for (GET /api/wait?after=N) and then reloads the engine's page from. What the server
// answers (all behind StudioAccess):
//   GET  /                       the studio's page
//   GET  /api/state              the last build: its generation, what it rebuilt, its problems, and
//                                what the explorer found in each chapter after it (with its times)
//   GET  /api/wait?after=N       the same, once a build later than N has finished (or after a while)
//   GET  /api/files              every source file, with its size
//   GET  /api/file?path=P        a source's bytes, its version in the X-Version header
//   PUT  /api/file?path=P&version=V   replaces a source written over version V; 409 when it changed
//   GET  /api/preview?chapter=N&scene=S&alternative=A&choice=C   the page drawn by the engine, a PNG
//   GET  /api/page?chapter=N&scene=S&alternative=A   its places (hotspots, pictures), flags, cell map
//   POST /api/layout             a place moved: the numbers of its story line rewritten, over a version
//   POST /api/fit?path=P         a message source as typed, fitted: its findings with line and column
//   GET  /api/map?chapter=N      the chapter's story as a map of pages (its scenes, moves and starts)
//   GET  /api/search?q=TEXT      every source line that holds TEXT
//   POST /api/publish            the last build published to the folder given at start (--publish-to)
//   GET  /play/...               the comic published for the web from the last build, when the web
//                                engine has been built (make web)
// DEPENDENCIES: cpp-httplib (Debian's libcpp-httplib-dev). LIMITATIONS: 127.0.0.1 only, plain HTTP.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit_result.h"
#include "kit/web_publish.h"
#include "studio/comic_findings.h"
#include "studio/source_tree.h"
#include "studio/studio_access.h"

namespace httplib {
class Server;
}

namespace morvantis::studio {

struct StudioOptions {
    std::string source;
    std::string data;              // the build's data directory
    std::string play;              // where the page is published for /play/; empty: no page
    std::string engine_directory;  // the web build's engine
    std::string publish_to;        // where POST /api/publish writes the page; empty: it is refused
    int port = 0;                  // 0: any free port
    std::string token;             // empty: a random one
};

// What the server says of a request the HTTP library itself turns away before any route reads it (too
// large, too long an address, not HTTP it reads) or that no route takes, by its HTTP status.
std::string refusal_of_status(int status);

class StudioServer final {
  public:
    explicit StudioServer(StudioOptions options);
    ~StudioServer();
    StudioServer(const StudioServer&) = delete;
    StudioServer& operator=(const StudioServer&) = delete;

    // Binds 127.0.0.1 and builds once. False, with the reason, when it cannot listen.
    bool start(std::string& error);
    // Serves and rebuilds on every change until stop(); returns when stopped.
    void run();
    void stop();

    int port() const { return port_; }
    std::string address() const;  // the address to open, with its token
    std::uint64_t generation() const;

  private:
    void build_once();
    // The last build's data files published as the `publish` command writes them, into `out`.
    kit::Result<kit::Published> publish(const std::string& out, const std::string& title);
    void watch_sources();
    void add_routes();
    std::string state_json() const;

    StudioOptions options_;
    SourceTree tree_;
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<StudioAccess> access_;
    int port_ = 0;

    // The kit's hit test and text printer keep state of their own: the build, the cell map and the fit
    // take turns.
    std::mutex kit_mutex_;
    ComicFindings findings_;  // under kit_mutex_
    mutable std::mutex mutex_;
    std::condition_variable built_;
    std::uint64_t generation_ = 0;
    std::string last_build_;  // the state JSON's "build" object
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
    class Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace morvantis::studio
