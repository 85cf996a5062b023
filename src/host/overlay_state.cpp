/*
 * Keeps the help flag, the asking flag and a timed notice, and works out the top layer from them
 * when asked. The notice's text and its deadline are set and cleared together. The caller supplies
 * the time, so notices run out only through expire.
 */
#include "host/overlay_state.h"

#include <utility>

namespace morvantis::host {

bool OverlayState::input_closes_help() {
    const bool closed = help_;
    help_ = false;
    return closed;
}

void OverlayState::notify(std::string text, std::uint64_t now_ms) {
    notice_ = std::move(text);
    notice_until_ = now_ms + notice_ms;
}

void OverlayState::set_asking(bool asking) {
    // Only the change to asking clears the notice; repeated calls during one question leave a
    // notice raised meanwhile to run its time.
    if (asking && !asking_) {
        notice_.clear();
        notice_until_.reset();
    }
    asking_ = asking;
}

bool OverlayState::expire(std::uint64_t now_ms) {
    if (!notice_until_ || now_ms < *notice_until_) return false;
    notice_.clear();
    notice_until_.reset();
    return true;
}

OverlayKind OverlayState::top() const {
    if (help_) return OverlayKind::help;
    if (!notice_.empty()) return OverlayKind::notice;
    if (asking_) return OverlayKind::slots;
    return OverlayKind::none;
}

const char* overlay_kind_name(OverlayKind kind) {
    switch (kind) {
        case OverlayKind::help:
            return "help";
        case OverlayKind::notice:
            return "notice";
        case OverlayKind::slots:
            return "slots";
        case OverlayKind::none:
            break;
    }
    return "none";
}

}  // namespace morvantis::host
