#include "host/pc_keyboard.h"

#include <algorithm>
#include <cctype>

namespace morvantis::host {

const PcKey* pc_key_named(std::string_view name) {
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    for (const PcKey& key : named_pc_keys)
        if (std::equal(key.name.begin(), key.name.end(), name.begin(), name.end(), same)) return &key;
    return nullptr;
}

const PcKey* pc_key_giving(bool extended, std::uint8_t code) {
    for (const PcKey& key : named_pc_keys)
        if (key.extended == extended && key.code == code) return &key;
    return nullptr;
}

}  // namespace morvantis::host
