#include "host/session_recorder.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <string_view>

namespace morvantis::host {

namespace {

struct Name {
    std::uint8_t code;
    std::string_view name;
};

constexpr std::array<Name, 5> character_names = {{
    {13, "Enter"},
    {32, "Space"},
    {27, "Esc"},
    {9, "Tab"},
    {8, "Backspace"},
}};

constexpr std::array<Name, 20> extended_names = {{
    {0x48, "Up"},  {0x50, "Down"}, {0x4B, "Left"}, {0x4D, "Right"}, {0x47, "Home"},
    {0x4F, "End"}, {0x49, "PgUp"}, {0x51, "PgDn"}, {0x52, "Ins"},   {0x53, "Del"},
    {0x3B, "F1"},  {0x3C, "F2"},   {0x3D, "F3"},   {0x3E, "F4"},    {0x3F, "F5"},
    {0x40, "F6"},  {0x41, "F7"},   {0x42, "F8"},   {0x43, "F9"},    {0x44, "F10"},
}};

std::string hex(std::uint8_t byte) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%02X", unsigned(byte));
    return text.data();
}

std::string character_token(std::uint8_t byte) {
    for (const Name& n : character_names)
        if (n.code == byte) return std::string(n.name);
    // A printable character stands for itself, but for '#', which would start a comment.
    if (byte > 32 && byte < 127 && byte != '#') return std::string(1, char(byte));
    return hex(byte);
}

}  // namespace

SessionRecorder::~SessionRecorder() {
    std::string ignored;
    close(ignored);
}

bool SessionRecorder::open(const std::string& path, std::string& error, Source source) {
    if (!file_.open(path, error)) return false;
    file_.print("# a session %s: the keys the game read, with the ticks between them\n",
                source == Source::window ? "in the window" : "run headless");
    return true;
}

void SessionRecorder::write_token(const std::string& token, std::uint64_t ticks_before) {
    if (!file_.is_open()) return;
    const std::uint64_t wait = ticks_before - last_ticks_;
    last_ticks_ = ticks_before;
    if (wait > 0)
        file_.print("wait:%" PRIu64 " %s\n", wait, token.c_str());
    else
        file_.print("%s\n", token.c_str());
    // Each line goes out at once, so a session that ends abruptly is still on the disk.
}

void SessionRecorder::flush_held_zero() {
    if (!holding_zero_) return;
    holding_zero_ = false;
    write_token(hex(0), zero_ticks_);
}

void SessionRecorder::byte_read(std::uint8_t byte, std::uint64_t ticks) {
    if (holding_zero_ && ticks == zero_ticks_) {
        for (const Name& n : extended_names) {
            if (n.code != byte) continue;
            holding_zero_ = false;
            write_token(std::string(n.name), zero_ticks_);
            return;
        }
    }
    flush_held_zero();
    if (byte == 0) {
        holding_zero_ = true;
        zero_ticks_ = ticks;
        return;
    }
    write_token(character_token(byte), ticks);
}

void SessionRecorder::ended(std::uint64_t ticks, End why) {
    flush_held_zero();
    if (!file_.is_open()) return;
    const std::uint64_t wait = ticks - last_ticks_;
    last_ticks_ = ticks;
    const char* said = why == End::window_closed ? "the window was closed here" : "the keys ran out here";
    if (wait > 0)
        file_.print("wait:%" PRIu64 " # %s\n", wait, said);
    else
        file_.print("# %s\n", said);
}

bool SessionRecorder::close(std::string& error) {
    if (file_.is_open()) flush_held_zero();
    return file_.close(error);
}

}  // namespace morvantis::host
