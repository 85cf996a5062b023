/*
 * Turns the bytes a game reads into script lines. byte_read passes a byte straight to write_token,
 * except a 0, which is held back because it may be the first half of an extended key;
 * flush_held_zero lets it go when it was not. Waits are differences from last_ticks_, the count at
 * the line before, and are unsigned, so the ticks given must not fall from call to call.
 */
#include "host/session_recorder.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "host/pc_keyboard.h"

namespace morvantis::host {

namespace {

std::string hex(std::uint8_t byte) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%02X", unsigned(byte));
    return text.data();
}

std::string character_token(std::uint8_t byte) {
    // A name from the key table wins over the character. A space (32) fails the printable test
    // below, so without a name it comes out as 0x20.
    if (const PcKey* key = pc_key_giving(false, byte)) return std::string(key->name);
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
    // The two bytes of an extended key are joined only when read at the same tick count.
    // Otherwise, or when the table has no such pair, the 0 goes out as 0x00 and this byte follows
    // as its own token; a second 0 is held in its turn.
    if (holding_zero_ && ticks == zero_ticks_) {
        if (const PcKey* key = pc_key_giving(true, byte)) {
            holding_zero_ = false;
            write_token(std::string(key->name), zero_ticks_);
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
    // The held 0 goes first because it moves last_ticks_: with the last line at 50, a 0 at 60 and
    // the end at 75, the waits are 10 and 15.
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
    // This has to come before the file closes, since write_token drops tokens once it is not open.
    if (file_.is_open()) flush_held_zero();
    return file_.close(error);
}

}  // namespace morvantis::host
