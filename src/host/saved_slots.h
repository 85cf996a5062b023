#pragma once
// The ten slots as the window lists them while the game asks for one: each empty, or the chapter its
// file holds, and, from the window's sidecar beside it (host/slot_sidecar.h), when it was saved and a
// picture of the screen then. Nothing here trusts what it reads: a slot file the game would refuse is
// listed as such, and a sidecar that is missing, broken or another file's is left out, the slot then
// listed without a time and a picture.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/slot_sidecar.h"
#include "host/window.h"

namespace morvantis::machine {
class Dos;
}  // namespace morvantis::machine

namespace morvantis::host {

inline constexpr int slot_count = 10;
// A slot file longer than this is not read: the game's are 340 bytes.
inline constexpr std::size_t slot_file_max_bytes = 4096;
// Nor a titles file longer than this: the game reads no more than its first 8 KB.
inline constexpr std::size_t titles_file_max_bytes = 16 * 1024;

// What the game's slot prompt is for.
enum class SlotPromptKind : std::uint8_t { save, restore };

struct SlotEntry {
    bool saved = false;          // a file is there
    std::optional<int> chapter;  // nullopt when the game would not restore it
    std::optional<std::int64_t> saved_seconds;
    std::optional<SlotPicture> picture;
    std::string chapter_title;  // the comic's name for the chapter, when it has one
    bool operator==(const SlotEntry&) const = default;
};
using SlotList = std::array<SlotEntry, slot_count>;

// One slot from its file's bytes and its sidecar's (nullopt: no such file, or one that could not be read).
// `titles`: the bytes of the view's titles file, when it could be read.
SlotEntry describe_slot(const std::optional<std::string>& slot, const std::optional<std::string>& sidecar,
                        const SlotView& view, const std::optional<std::string>& titles = std::nullopt);
// The ten slots where the game's DOS finds them.
SlotList list_slots(const SlotView& view, const machine::Dos& dos);
// Where slot `digit`'s sidecar is, beside the file the game reads; empty when the view names no file.
std::string sidecar_path(const SlotView& view, const machine::Dos& dos, int digit);

}  // namespace morvantis::host
