#pragma once
// The binary containers of the data files, as the engine reads them: the 5-byte header of the .bin
// files, message files, scores, story files, Palette.dat and table banks. The compilers from readable
// sources produce their bodies; these put them into files.
#include <array>
#include <cstdint>
#include <vector>

#include "game/record/display_state.h"
#include "game/record/story_records.h"

namespace morvantis::kit {

using Bytes = std::vector<std::uint8_t>;

// The header every .bin file starts with. The engine ignores it; the kit writes "MVT" and a kind byte.
Bytes bin_header(char kind);

// texteN.bin: the header, then each message's bytes closed by 127.
Bytes message_file(const std::vector<Bytes>& messages);
// musicN.bin: the header, then the event bytes as they stand.
Bytes score_file(const Bytes& events);
// strN.dat: the actor, image-set, hotspot and scene tables back to back, 8,164 bytes.
Bytes story_file(const ActorTable& actors, const ImageSetTable& image_sets, const HotspotTable& hotspots,
                 const SceneTable& scenes);
// Palette.dat: two tables of 16 (first, second) colour pairs, 64 bytes.
using PaletteTable = std::array<std::array<std::uint8_t, 2>, 16>;
Bytes palette_file(const PaletteTable& first, const PaletteTable& second);
// A table bank: header, 256-byte big-endian offset table of pictures 1..n, the pictures back to back.
Bytes table_bank_file(const std::vector<Bytes>& pictures);
// A single-picture file: header, the picture.
Bytes single_picture_file(const Bytes& picture);

}  // namespace morvantis::kit
