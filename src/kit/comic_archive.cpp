/*
 * Packs the data files into one buffer, writing each name and content behind its own length so
 * that no separators are needed.
 */
#include "kit/comic_archive.h"

#include <cstdint>

namespace morvantis::kit {

namespace {

// The lowest byte goes first: 258 becomes 2, 1, 0, 0.
void put_u32(Bytes& out, std::size_t n) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(std::uint32_t(n) >> shift));
}

}  // namespace

Bytes comic_archive(const std::vector<DataFile>& files) {
    Bytes out = {'M', 'V', 'C', 'A'};
    put_u32(out, files.size());
    for (const DataFile& file : files) {
        put_u32(out, file.name.size());
        out.insert(out.end(), file.name.begin(), file.name.end());
        put_u32(out, file.bytes.size());
        out.insert(out.end(), file.bytes.begin(), file.bytes.end());
    }
    return out;
}

}  // namespace morvantis::kit
