/*
 * Decides from a request's method, headers and query token whether it is served, and makes the
 * token and the cookie that carries it. check() runs its tests in a fixed order and returns the
 * first refusal, so the token is looked at only once host and origin have passed. A matching query
 * token asks the caller to set the cookie, on which later requests can pass. Token and port are
 * fixed at construction, so a check changes no state.
 */
#include "studio/studio_access.h"

#include <array>
#include <cstdint>
#include <random>
#include <utility>

namespace morvantis::studio {

namespace {

bool is_changing(std::string_view method) {
    return method != "GET" && method != "HEAD";
}

// The value of one cookie in a Cookie header ("a=1; morvantis-studio=...").
std::string_view cookie_value(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const std::size_t end = header.find(';');
        std::string_view pair = header.substr(0, end);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        // The '=' must come right after the name, so morvantis-studio2=x is passed over; the size
        // test keeps pair[name.size()] in range.
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
            return pair.substr(name.size() + 1);
        if (end == std::string_view::npos) break;
        header.remove_prefix(end + 1);
    }
    return {};
}

}  // namespace

StudioAccess::StudioAccess(std::string token, int port) : token_(std::move(token)), port_(port) {}

bool StudioAccess::our_host(std::string_view host) const {
    const std::string port = ":" + std::to_string(port_);
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

bool StudioAccess::our_origin(std::string_view origin) const {
    return origin.starts_with("http://") && our_host(origin.substr(7));
}

// Compared in a time that does not depend on where the first difference is.
bool StudioAccess::holds_token(std::string_view given) const {
    // An empty token matches nothing, so a missing query parameter or cookie, which arrives here
    // as an empty string, does not pass.
    if (given.size() != token_.size() || token_.empty()) return false;
    unsigned difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i) difference |= unsigned(given[i] ^ token_[i]);
    return difference == 0;
}

AccessVerdict StudioAccess::check(const RequestFacts& request) const {
    if (!our_host(request.host))
        return {421, "this server answers only to 127.0.0.1:" + std::to_string(port_)};
    if (!request.origin.empty() && !our_origin(request.origin)) return {403, "a request from another origin"};
    if (is_changing(request.method) && request.origin.empty())
        return {403, "a change must come from the studio's own page"};
    // The query is tried before the cookie, so a request that holds both gets the cookie set
    // again.
    if (holds_token(request.token)) return {200, "", true};
    if (holds_token(cookie_value(request.cookie, access_cookie_name))) return {};
    return {403, "the studio's address with its token is needed (morvantis-tool studio prints it)"};
}

std::string StudioAccess::cookie_header() const {
    return std::string(access_cookie_name) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict";
}

std::string random_token() {
    std::random_device source;
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 4; ++i) {
        // Each 32-bit word gives eight digits, lowest four bits first: 0x1234abcd becomes
        // dcba4321.
        const std::uint32_t word = source();
        for (int shift = 0; shift < 32; shift += 4) token += digits[(word >> shift) & 15u];
    }
    return token;
}

}  // namespace morvantis::studio
