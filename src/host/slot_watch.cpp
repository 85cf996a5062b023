/*
 * Works out from outside the game when its slot prompt is open and when a slot was written.
 * byte_given, committing and page_redrawn only note what happened; game_waits draws the
 * conclusions at the next key wait, settling a pending commit before it opens or closes the
 * prompt. byte_given must be called before the game acts on the byte, as it takes the picture from
 * the screen at that moment.
 */
#include "host/slot_watch.h"

#include <strings.h>
#include <sys/stat.h>

#include "common/read_file.h"
#include "common/replace_file.h"
#include "host/screen_dump.h"
#include "machine/dos.h"

namespace morvantis::host {

namespace {

std::optional<SlotPromptKind> prompt_opened_by(std::uint8_t byte) {
    if (byte == 's' || byte == 'S') return SlotPromptKind::save;
    if (byte == 'c' || byte == 'C') return SlotPromptKind::restore;
    return std::nullopt;
}

// The bytes the game's slot prompt returns on; it ignores every other.
bool answers_slot_prompt(std::uint8_t byte) {
    constexpr std::uint8_t escape = 27;
    return byte == escape || (byte >= '0' && byte <= '9');
}

std::string file_name_of(const char* path) {
    const std::string whole(path);
    const std::size_t slash = whole.find_last_of('/');
    return slash == std::string::npos ? whole : whole.substr(slash + 1);
}

}  // namespace

bool write_sidecar_file(const std::string& path, const std::string& bytes, std::string& error) {
    struct stat there {};
    // lstat looks at a link itself, not its target, so a link is refused here. When nothing is
    // there the call fails and the write goes ahead.
    if (::lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
        error = "is not a regular file";
        return false;
    }
    return write_whole_file(path, bytes, error);
}

void SlotWatch::byte_given(std::uint8_t byte, const machine::Ega& ega) {
    // Set anew for each byte, so a save or restore byte followed by another before the wait opens
    // nothing.
    last_byte_asks_ = prompt_opened_by(byte);
    if (prompt_ && answers_slot_prompt(byte)) answered_ = true;
    // An "s" typed while the prompt is open must not replace the picture with one of the prompt.
    if (last_byte_asks_ == SlotPromptKind::save && !prompt_)
        picture_ = slot_picture_of(screen_colour_numbers(ega));
}

void SlotWatch::committing(const char* path, const char* temporary) {
    FileRead read = read_bounded_file(temporary, slot_file_max_bytes);
    if (read.bytes) commit_ = Commit{file_name_of(path), std::move(*read.bytes)};
}

void SlotWatch::page_redrawn() {
    if (prompt_) redrawn_over_ = true;
}

std::optional<int> SlotWatch::check_written(const SlotView& view, const machine::Dos& dos,
                                            std::int64_t now_seconds, const KeepSidecar& keep) {
    if (!commit_ || !view.file_name) return std::nullopt;
    // Taken out before the search, so a commit is judged once: one that matches no slot is not
    // tried again at later waits.
    const Commit commit = std::move(*commit_);
    commit_.reset();
    for (int digit = 0; digit < slot_count; ++digit) {
        // The DOS finds a name whatever its case, and so may have committed it in another.
        if (::strcasecmp(view.file_name(digit).c_str(), commit.name.c_str()) != 0) continue;
        const FileRead now =
            read_bounded_file(dos.reading_path(view.file_name(digit).c_str()), slot_file_max_bytes);
        if (!now.bytes || *now.bytes != commit.bytes) return std::nullopt;
        const std::string path = sidecar_path(view, dos, digit);
        // The result of `keep` does not count: the slot is reported as written even when its
        // sidecar could not be stored.
        if (keep && !path.empty())
            keep(path, encode_slot_sidecar({now_seconds, slot_digest(commit.bytes), picture_}));
        return digit;
    }
    return std::nullopt;
}

SlotWatch::Change SlotWatch::game_waits(const SlotView& view, const machine::Dos& dos,
                                        std::int64_t now_seconds, const KeepSidecar& keep) {
    Change change;
    change.written = check_written(view, dos, now_seconds, keep);
    const bool asking = view.asking && view.asking();
    // Requiring no open prompt keeps the slots as listed at its start; later waits in the same
    // prompt do not list them again.
    if (asking && !prompt_ && last_byte_asks_) {
        prompt_ = last_byte_asks_;
        slots_ = list_slots(view, dos);
        answered_ = false;
        redrawn_over_ = false;
        change.prompt_changed = true;
    } else if (prompt_ && (redrawn_over_ ? answered_ : !asking)) {
        // After "s" and a redraw, an "x" leaves the prompt open and a "3" closes it at the next
        // wait, whatever the view says. Without a redraw the view alone decides.
        prompt_.reset();
        change.prompt_changed = true;
    }
    return change;
}

}  // namespace morvantis::host
