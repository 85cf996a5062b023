/*
 * Builds the slot list from files read up to a size limit. list_slots() reads the titles file
 * once, then each digit's slot file and, if that was read, its sidecar. describe_slot() turns
 * those bytes into an entry without touching the disk, returning what it has so far as soon as the
 * next piece is absent.
 */
#include "host/saved_slots.h"

#include "common/read_file.h"
#include "machine/dos.h"

namespace morvantis::host {

namespace {

std::optional<std::string> read_at_most(const std::string& path, std::size_t limit) {
    if (path.empty()) return std::nullopt;
    return read_bounded_file(path, limit).bytes;
}

std::string slot_path(const SlotView& view, const machine::Dos& dos, int digit) {
    // An empty path stands for no file, and read_at_most() turns it into nullopt.
    if (!view.file_name) return {};
    return dos.reading_path(view.file_name(digit).c_str());
}

}  // namespace

SlotEntry describe_slot(const std::optional<std::string>& slot, const std::optional<std::string>& sidecar,
                        const SlotView& view, const std::optional<std::string>& titles) {
    SlotEntry entry;
    if (!slot) return entry;
    entry.saved = true;
    // A file in which the view finds no chapter still counts as saved, with the chapter left
    // unset.
    if (view.chapter) entry.chapter = view.chapter(*slot);
    if (entry.chapter && titles && view.chapter_title)
        entry.chapter_title = view.chapter_title(*titles, *entry.chapter);
    if (!sidecar) return entry;
    const std::optional<SlotSidecar> kept = decode_slot_sidecar(*sidecar);
    // The digest ties a sidecar to these very slot bytes: one kept for other contents gives
    // neither time nor picture.
    if (!kept || kept->slot_digest != slot_digest(*slot)) return entry;
    entry.saved_seconds = kept->saved_seconds;
    entry.picture = kept->picture;
    return entry;
}

std::string sidecar_path(const SlotView& view, const machine::Dos& dos, int digit) {
    const std::string slot = slot_path(view, dos, digit);
    return slot.empty() ? slot : slot + std::string(slot_sidecar_suffix);
}

SlotList list_slots(const SlotView& view, const machine::Dos& dos) {
    SlotList slots;
    const std::optional<std::string> titles =
        view.titles_file_name.empty()
            ? std::nullopt
            : read_at_most(dos.reading_path(view.titles_file_name.c_str()), titles_file_max_bytes);
    for (int digit = 0; digit < slot_count; ++digit) {
        const std::optional<std::string> slot =
            read_at_most(slot_path(view, dos, digit), slot_file_max_bytes);
        const std::optional<std::string> sidecar =
            slot ? read_at_most(sidecar_path(view, dos, digit), slot_sidecar_max_bytes) : std::nullopt;
        slots[std::size_t(digit)] = describe_slot(slot, sidecar, view, titles);
    }
    return slots;
}

}  // namespace morvantis::host
