/*
 * Puts compiled bodies into the layouts the engine reads, each function returning one complete
 * file as bytes; the .bin writers share bin_header, while story and palette files have no header.
 */
#include "kit/data_file_writers.h"

#include <cstring>

#include "game/display/messages.h"

namespace morvantis::kit {

Bytes bin_header(char kind) {
    return Bytes{'M', 'V', 'T', std::uint8_t(kind), 0};
}

Bytes message_file(const std::vector<Bytes>& messages) {
    Bytes out = bin_header('T');
    for (const Bytes& m : messages) {
        out.insert(out.end(), m.begin(), m.end());
        // The terminator is what separates messages, so a message must not hold that byte itself.
        out.push_back(message_terminator);
    }
    return out;
}

Bytes score_file(const Bytes& events) {
    Bytes out = bin_header('M');
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

Bytes story_file(const ActorTable& actors, const ImageSetTable& image_sets, const HotspotTable& hotspots,
                 const SceneTable& scenes) {
    Bytes out;
    out.reserve(story_file_size);
    const auto append = [&out](auto bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
    append(record_bytes(actors));
    append(record_bytes(image_sets));
    append(record_bytes(hotspots));
    append(record_bytes(scenes));
    return out;
}

Bytes palette_file(const PaletteTable& first, const PaletteTable& second) {
    Bytes out;
    for (const PaletteTable* t : {&first, &second})
        for (const auto& pair : *t) {
            // Keeps the low four bits, so each colour is 0 to 15: 0x1F is written as 0x0F.
            out.push_back(pair[0] & 0x0F);
            out.push_back(pair[1] & 0x0F);
        }
    return out;
}

Bytes table_bank_file(const std::vector<Bytes>& pictures) {
    Bytes out = bin_header('B');
    Bytes table(picture_bank_data_offset, 0);
    Bytes data;
    for (std::size_t n = 0; n < pictures.size() && n < picture_bank_data_offset / 2; ++n) {
        // Offsets count from the end of the table and take two bytes: after a first picture of 300
        // bytes the second has 300, written 01 2C. Pictures beyond the table's 128 entries are not
        // written, and unused entries stay 0.
        const std::size_t offset = data.size();
        table[2 * n] = std::uint8_t(offset >> 8);
        table[2 * n + 1] = std::uint8_t(offset & 0xFF);
        data.insert(data.end(), pictures[n].begin(), pictures[n].end());
    }
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes single_picture_file(const Bytes& picture) {
    Bytes out = bin_header('P');
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

}  // namespace morvantis::kit
