#pragma once
// The story's records and tables, byte for byte as the story files and slot files hold them. Every
// record is made of bytes only, so a table can be read from or written to a file as it stands.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace morvantis {

// A 16-bit little-endian field inside a byte-exact record.
struct Le16 {
    std::uint8_t lo = 0;
    std::uint8_t hi = 0;
    constexpr std::uint16_t get() const { return std::uint16_t(lo | (hi << 8)); }
    constexpr std::int16_t get_signed() const { return std::int16_t(get()); }
    constexpr void set(std::uint16_t v) {
        lo = std::uint8_t(v & 0xFF);
        hi = std::uint8_t(v >> 8);
    }
};

inline constexpr int actor_count = 20;
inline constexpr int image_set_count = 5;
inline constexpr int hotspot_count = 12;
inline constexpr int scene_count = 72;
inline constexpr int flag_count = 256;
inline constexpr std::uint8_t page_end_marker = 99;  // the character 'c'
inline constexpr std::uint8_t first_image_set = 50;
inline constexpr std::uint8_t no_picture_shown = 255;

struct ActorRecord {
    std::uint8_t first_scene = 0;
    std::uint8_t started = 0;
    std::uint8_t page = 0;
    std::uint8_t spare = 0;
};

struct ImageSetRecord {
    std::uint8_t count = 0;
    std::uint8_t spare = 0;
    std::array<std::uint8_t, 6> pictures{};
    std::array<Le16, 5> picture_x{};
    std::array<Le16, 5> picture_y{};
};

struct HotspotRecord {
    Le16 x1, y1, x2, y2;  // signed, edges inclusive
    std::array<std::uint8_t, 5> actor_numbers{};
    std::uint8_t spare = 0;
};

struct MessagePicture {
    std::uint8_t message = 0;
    std::uint8_t picture = 0;
};

struct Position {
    Le16 x, y;
};

struct PagePair {
    std::uint8_t actor = 0;
    std::uint8_t page = 0;
};

struct SceneRecord {
    std::array<std::uint8_t, 5> required_flags{};
    std::uint8_t spare0 = 0;
    std::array<MessagePicture, 2> alternatives{};
    std::array<Position, 2> positions{};
    std::array<std::uint8_t, 5> set_flags{};
    std::uint8_t spare1 = 0;
    std::array<std::uint8_t, 3> choice_messages{};
    std::uint8_t spare2 = 0;
    std::array<std::array<std::uint8_t, 5>, 3> choice_required_flags{};
    std::uint8_t spare3 = 0;
    std::array<std::array<PagePair, 4>, 3> choice_pass_pages{};
    std::array<std::array<PagePair, 4>, 3> choice_fail_pages{};
    std::array<std::array<std::uint8_t, 5>, 3> choice_set_flags{};
    std::uint8_t spare4 = 0;
};

static_assert(sizeof(ActorRecord) == 4);
static_assert(sizeof(ImageSetRecord) == 28);
static_assert(sizeof(HotspotRecord) == 14);
static_assert(sizeof(SceneRecord) == 108);

using ActorTable = std::array<ActorRecord, actor_count>;
using ImageSetTable = std::array<ImageSetRecord, image_set_count>;
using HotspotTable = std::array<HotspotRecord, hotspot_count>;
using SceneTable = std::array<SceneRecord, scene_count>;
using StoryFlags = std::array<std::uint8_t, flag_count>;

static_assert(sizeof(ActorTable) == 80);
static_assert(sizeof(ImageSetTable) == 140);
static_assert(sizeof(HotspotTable) == 168);
static_assert(sizeof(SceneTable) == 7776);

// What a saved game holds.
struct StoryState {
    StoryFlags flags{};
    std::uint8_t actor_chosen = 0;
    std::uint16_t chapter = 0;
    std::uint8_t current_actor = 0;
    ActorTable actors{};
};

// The chapter's tables other than the actors, which live in the StoryState.
struct StoryTables {
    ImageSetTable image_sets{};
    HotspotTable hotspots{};
    SceneTable scenes{};
    ActorTable actor_scratch{};  // receives a story file's actor block when it is not to be used
};

// Not saved: recomputed from the actor table, or a memory of what the screen shows.
struct WorkingState {
    std::uint16_t current_scene = 0;
    std::uint16_t current_page = 0;
    std::uint8_t last_picture = no_picture_shown;
    std::uint16_t last_picture_x = 0;
    std::uint16_t last_picture_y = 0;
    std::uint8_t loaded_chapter_changed = 0;
};

inline constexpr std::size_t story_file_size = 8164;
inline constexpr std::size_t slot_file_size = 340;

template <typename T>
std::span<std::uint8_t, sizeof(T)> record_bytes(T& record) {
    return std::span<std::uint8_t, sizeof(T)>(reinterpret_cast<std::uint8_t*>(&record), sizeof(T));
}
template <typename T>
std::span<const std::uint8_t, sizeof(T)> record_bytes(const T& record) {
    return std::span<const std::uint8_t, sizeof(T)>(reinterpret_cast<const std::uint8_t*>(&record),
                                                    sizeof(T));
}

}  // namespace morvantis
