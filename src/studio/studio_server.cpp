#include "studio/studio_server.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "common/directory_watch.h"
#include "game/record/story_records.h"
#include "kit/comic_build.h"
#include "kit/web_publish.h"
#include "studio/story_map.h"
#include "studio/studio_page.h"
#include "studio/studio_views.h"

namespace morvantis::studio {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// How long a page's wait for the next build is held before it is answered with the same generation.
constexpr auto longest_wait = std::chrono::seconds(20);

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& reason) {
    answer(res, status, json{{"error", reason}});
}

void send(httplib::Response& res, const Answer& a) {
    res.status = a.status;
    res.set_content(a.body, a.type);
}

// A page's chapter, scene, alternative and choice from the query; false, with the reason, for one that
// is not a number in its range.
bool page_query(const httplib::Request& req, PageQuery& page, std::string& problem) {
    // Both bounds are allowed, and the last field refers straight into the page, so a refusal may
    // leave earlier values already changed; callers drop the page then.
    const struct {
        const char* name;
        int low, high;
        int& to;
    } fields[] = {{"chapter", 0, 9, page.chapter},
                  {"scene", 0, scene_count - 1, page.scene},
                  {"alternative", 0, 1, page.alternative},
                  {"choice", 1, 3, page.choice}};
    for (const auto& f : fields) {
        if (!req.has_param(f.name)) continue;
        const std::string text = req.get_param_value(f.name);
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be the number: for scene=3x from_chars reads 3 but stops at the x,
        // so it is refused. chapter=10 parses fully and fails on the range.
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < f.low ||
            value > f.high) {
            problem = std::string(f.name) + "= takes a number from " + std::to_string(f.low) + " to " +
                      std::to_string(f.high);
            return false;
        }
        f.to = value;
    }
    return true;
}

int status_of(TreeStatus status) {
    switch (status) {
        case TreeStatus::ok:
            return 200;
        case TreeStatus::refused:
            return 403;
        case TreeStatus::missing:
            return 404;
        case TreeStatus::conflict:
            return 409;
        case TreeStatus::failed:
            return 500;
    }
    return 500;
}

}  // namespace

class StudioServer::Watch final {
  public:
    explicit Watch(const std::string& source) : watch(source, /*recursive=*/true) {}
    DirectoryWatch watch;
};

// tree_ is made from options_, not from the parameter, which has been moved from by then. This
// needs options_ declared before tree_ in the class, as members are initialized in the order of
// their declaration.
StudioServer::StudioServer(StudioOptions options)
    : options_(std::move(options)), tree_(options_.source), server_(std::make_unique<httplib::Server>()) {}

// Destroying a std::thread that is still joinable ends the program, so the watcher is joined;
// stop() comes first so that its loop can end. There is no thread to join when start() failed or
// was not called.
StudioServer::~StudioServer() {
    stop();
    if (watcher_.joinable()) watcher_.join();
}

bool StudioServer::start(std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(options_.source, ec)) {
        error = options_.source + ": not a folder";
        return false;
    }
    // Port 0 lets the system choose a free port. bind_to_port only tells whether it worked, so its
    // failure is turned into the -1 that bind_to_any_port gives.
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
        port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        error = "cannot listen on 127.0.0.1" + (options_.port ? ":" + std::to_string(options_.port) : "");
        return false;
    }
    // The port must be known by now, since the access checks compare it with the Host header, and
    // with port 0 only binding tells it.
    access_ = std::make_unique<StudioAccess>(options_.token.empty() ? random_token() : options_.token, port_);
    watch_ = std::make_unique<Watch>(options_.source);
    if (!watch_->watch.ready(error)) return false;
    add_routes();
    // The first build ends before the watcher thread exists and before run() answers anyone, so
    // builds never overlap and a report is there for the first request. Its problems go into that
    // report and do not make start() fail.
    build_once();
    watcher_ = std::thread([this] { watch_sources(); });
    return true;
}

void StudioServer::run() {
    if (!stopping_) server_->listen_after_bind();
}

// stopping_ is set first because the watcher loop and the requests held in /api/wait test it when
// they wake.
void StudioServer::stop() {
    stopping_ = true;
    if (watch_) watch_->watch.stop();
    server_->stop();
    built_.notify_all();
}

std::string StudioServer::address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + (access_ ? access_->token() : "");
}

std::uint64_t StudioServer::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

// The kit lock is taken anew for building, exploring and publishing, so a waiting handler can get
// in between these steps.
void StudioServer::build_once() {
    std::ostringstream reports;
    const auto begun = std::chrono::steady_clock::now();
    kit::BuildSummary summary;
    {
        std::lock_guard lock(kit_mutex_);
        summary = kit::build_comic(options_.source, options_.data, reports);
    }
    json build{{"rebuilt", summary.rebuilt}, {"unchanged", summary.unchanged}, {"problems", json::array()}};
    {
        // The explorer on the chapters as the sources now give them; a chapter unchanged since the build
        // before keeps what it found.
        const auto explored = std::chrono::steady_clock::now();
        std::lock_guard lock(kit_mutex_);
        json found = findings_.explore(tree_);
        build["findings"] = std::move(found["findings"]);
        build["explore"] = json{
            {"chapters", std::move(found["chapters"])},
            {"ms",
             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - explored).count()}};
    }
    // Named as the page names the files: inside the source folder.
    const std::string prefix = (fs::path(options_.source) / "").string();
    // Joining "" gives the prefix a closing separator: with the source folder comic,
    // comic/ch1/a.txt becomes ch1/a.txt while comic2/a.txt stays whole.
    const auto relative = [&prefix](std::string problem) {
        if (problem.starts_with(prefix)) problem.erase(0, prefix.size());
        return problem;
    };
    for (const std::string& p : summary.lines()) build["problems"].push_back(relative(p));
    build["page"] = false;
    // A build with problems publishes nothing, so the play folder keeps the page it had. A failure
    // to publish goes to page_problem, not to problems, so it does not hold up /api/publish.
    if (!options_.play.empty() && summary.problems.empty()) {
        const auto published = publish(options_.play, "Morvantis studio");
        build["page"] = published.ok();
        if (!published.ok()) build["page_problem"] = published.problem().describe();
    }
    build["ms"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun)
            .count();
    {
        // Number and report change under one lock, so state_json() never pairs a new generation
        // with an older report.
        std::lock_guard lock(mutex_);
        ++generation_;
        last_build_ = build.dump();
    }
    built_.notify_all();
}

// Used for the play page after a build and for /api/publish. It takes kit_mutex_ itself, so a
// caller must not hold it.
kit::Result<kit::Published> StudioServer::publish(const std::string& out, const std::string& title) {
    kit::PublishRequest request;
    request.data_directory = options_.data;
    request.out = out;
    request.engine_directory = options_.engine_directory;
    request.title = title;
    std::lock_guard lock(kit_mutex_);  // no build writes the data files meanwhile
    return kit::publish_comic(request);
}

void StudioServer::watch_sources() {
    std::string error;
    while (!stopping_ && watch_->watch.wait_for_change(error)) build_once();
}

// last_build_ is already JSON text and is pasted in unquoted, so it must hold a whole report; the
// first build in start() sees to that.
std::string StudioServer::state_json() const {
    std::lock_guard lock(mutex_);
    return "{\"generation\": " + std::to_string(generation_) + ", \"build\": " + last_build_ + "}";
}

std::string refusal_of_status(int status) {
    switch (status) {
        case 400:
            return "a malformed request: not HTTP the studio reads";
        case 404:
            return "no such page";
        case 413:
            return "the request is larger than the studio takes (" + std::to_string(most_source_bytes >> 20) +
                   " MiB, the most a source may be)";
        case 414:
            return "the address is too long";
        case 431:
            return "the request's headers are too long";
        default:
            return "the studio cannot answer this request (HTTP " + std::to_string(status) + ")";
    }
}

void StudioServer::add_routes() {
    httplib::Server& s = *server_;
    s.set_payload_max_length(most_source_bytes);
    // Runs before routes and mounted folders are looked up, so one check covers the pages, the API
    // and the files under /play.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        RequestFacts facts{req.method, req.get_header_value("Host"), req.get_header_value("Origin"),
                           req.get_header_value("Cookie"), req.get_param_value("token")};
        const AccessVerdict verdict = access_->check(facts);
        if (!verdict.allowed()) {
            refuse(res, verdict.status, verdict.reason);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (verdict.set_cookie) {
            res.set_header("Set-Cookie", access_->cookie_header());
            // The token leaves the address bar and the history once it is kept in the cookie.
            if (req.method == "GET" && req.path == "/") {
                // The browser comes back to / with the new cookie; other paths given the token get
                // the cookie and are answered directly.
                res.set_redirect("/", 303);
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        std::string what = "unexpected error";
        try {
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        refuse(res, 500, what);
    });
    s.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_header(
            "Content-Security-Policy",
            "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob:; frame-ancestors 'none'");
        res.set_content(std::string(studio_page_html()), "text/html; charset=utf-8");
    });
    using Script = std::string_view (*)();
    const std::pair<const char*, Script> scripts[] = {{"/studio_panels.js", studio_panels_js},
                                                      {"/studio_map.js", studio_map_js},
                                                      {"/studio_marks.js", studio_marks_js}};
    // The lambda copies the function pointer, as the handlers outlive the scripts array, which is
    // local to add_routes().
    for (const auto& [path, text] : scripts)
        s.Get(path, [script = text](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(script()), "text/javascript; charset=utf-8");
        });
    s.Get("/api/state", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(state_json(), "application/json");
    });
    s.Get("/api/wait", [this](const httplib::Request& req, httplib::Response& res) {
        std::uint64_t after = 0;
        try {
            after = std::stoull(req.get_param_value("after"));
        } catch (...) {
            return refuse(res, 400, "after= takes a generation number");
        }
        {
            std::unique_lock lock(mutex_);
            // A page that is behind is answered at once: with after=4 and generation 6 there is no
            // wait. With after=6 the request is held, keeping one of the server's threads, until
            // generation 7, a stop or the time limit.
            built_.wait_for(lock, longest_wait, [&] { return stopping_ || generation_ > after; });
        }
        // The block above has released mutex_, which state_json() locks again; held until here, it
        // would block this thread on itself.
        res.set_content(state_json(), "application/json");
    });
    s.Get("/api/files", [this](const httplib::Request&, httplib::Response& res) {
        json files = json::array();
        for (const TreeEntry& e : tree_.list()) files.push_back({{"path", e.path}, {"size", e.size}});
        answer(res, 200, json{{"files", files}});
    });
    s.Get("/api/file", [this](const httplib::Request& req, httplib::Response& res) {
        const TreeFile file = tree_.read(req.get_param_value("path"));
        if (file.status != TreeStatus::ok) return refuse(res, status_of(file.status), file.problem);
        res.set_header("X-Version", file.version);
        res.set_content(file.bytes, "application/octet-stream");
    });
    s.Put("/api/file", [this](const httplib::Request& req, httplib::Response& res) {
        // The parameter must be there even when empty, so a save that left out its version is not
        // taken for a new file.
        if (!req.has_param("version")) return refuse(res, 400, "version= is needed (\"\" for a new file)");
        const TreeFile file =
            tree_.write(req.get_param_value("path"), req.body, req.get_param_value("version"));
        if (file.status == TreeStatus::conflict)
            return answer(res, 409, json{{"error", file.problem}, {"version", file.version}});
        if (file.status != TreeStatus::ok) return refuse(res, status_of(file.status), file.problem);
        answer(res, 200, json{{"version", file.version}});
    });
    s.Get("/api/preview", [this](const httplib::Request& req, httplib::Response& res) {
        PageQuery page;
        std::string problem;
        if (!page_query(req, page, problem)) return refuse(res, 400, problem);
        send(res, page_picture(options_.data, page));
    });
    s.Get("/api/page", [this](const httplib::Request& req, httplib::Response& res) {
        PageQuery page;
        std::string problem;
        if (!page_query(req, page, problem)) return refuse(res, 400, problem);
        // The data folder is passed along too, so this waits for a running build and keeps the
        // next one from writing there meanwhile.
        std::lock_guard lock(kit_mutex_);
        send(res, page_places(tree_, options_.data, page));
    });
    s.Post("/api/layout", [this](const httplib::Request& req, httplib::Response& res) {
        send(res, move_place(tree_, req.body));
    });
    s.Post("/api/fit", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.has_param("path") ? req.get_param_value("path") : "messages.txt";
        if (path.size() > 1024) return refuse(res, 400, "path= is too long");
        std::lock_guard lock(kit_mutex_);
        send(res, fit_messages(tree_, req.body, path));
    });
    s.Get("/api/map", [this](const httplib::Request& req, httplib::Response& res) {
        PageQuery page;
        std::string problem;
        if (!page_query(req, page, problem)) return refuse(res, 400, problem);
        std::lock_guard lock(kit_mutex_);
        send(res, story_map(tree_, page.chapter));
    });
    s.Get("/api/search", [this](const httplib::Request& req, httplib::Response& res) {
        send(res, search_sources(tree_, req.get_param_value("q")));
    });
    s.Post("/api/publish", [this](const httplib::Request&, httplib::Response& res) {
        if (options_.publish_to.empty())
            return refuse(res, 409, "no folder to publish to: start the studio with --publish-to DIR");
        {
            // The lock covers just the look at the last report. publish() then waits for
            // kit_mutex_ without holding up /api/state or the end of a build.
            std::lock_guard lock(mutex_);
            if (last_build_.empty() || !json::parse(last_build_).value("problems", json::array()).empty())
                return refuse(res, 409, "the last build has problems: nothing is published");
        }
        const auto published = publish(options_.publish_to, kit::PublishRequest{}.title);
        if (!published.ok()) return refuse(res, 500, published.problem().describe());
        answer(res, 200, json{{"published", options_.publish_to}});
    });
    if (!options_.play.empty()) {
        std::error_code ec;
        // The folder must exist by now: set_mount_point does not mount a missing one, and the
        // first page is published only after the routes are added.
        fs::create_directories(options_.play, ec);
        s.set_mount_point("/play", options_.play);
    }
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for refusals made by handlers too; those have a body already and
        // keep it.
        if (res.body.empty()) refuse(res, res.status, refusal_of_status(res.status));
    });
}

}  // namespace morvantis::studio
