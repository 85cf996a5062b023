#pragma once
// Who may use the studio's server: only the author, from this machine, through the address the studio
// printed. The server listens on 127.0.0.1 alone; on top of that every request must
// - name this server in its Host header (127.0.0.1:PORT or localhost:PORT), so a page of another site
//   that points its own name at 127.0.0.1 (DNS rebinding) is refused;
// - come from no other origin: an Origin header, when there is one, must be this server's, and a request
//   that changes anything must carry it;
// - carry the studio's token: in the address's `token` query the first time, then in its cookie.
// The checks are pure functions of the request's facts, so they are tested without a socket.
#include <string>
#include <string_view>

namespace morvantis::studio {

inline constexpr std::string_view access_cookie_name = "morvantis-studio";

struct RequestFacts {
    std::string method;  // "GET", "PUT", ...
    std::string host;    // the Host header
    std::string origin;  // the Origin header, empty when absent
    std::string cookie;  // the Cookie header, empty when absent
    std::string token;   // the `token` query parameter, empty when absent
};

struct AccessVerdict {
    int status = 200;         // 200 to serve it, else the refusal's HTTP status
    std::string reason;       // why it was refused
    bool set_cookie = false;  // the token came in the query: give it as a cookie from now on
    bool allowed() const { return status == 200; }
};

class StudioAccess final {
  public:
    StudioAccess(std::string token, int port);

    AccessVerdict check(const RequestFacts& request) const;
    // The Set-Cookie header's value that keeps the token for later requests.
    std::string cookie_header() const;
    const std::string& token() const { return token_; }
    int port() const { return port_; }

  private:
    bool our_host(std::string_view host) const;
    bool our_origin(std::string_view origin) const;
    bool holds_token(std::string_view given) const;

    std::string token_;
    int port_ = 0;
};

// 32 hex digits from the system's random source.
std::string random_token();

}  // namespace morvantis::studio
