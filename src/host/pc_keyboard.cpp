/*
 * Finds a row of the named-key table by name or by code; the pointer goes into that constant
 * table, so nobody frees it.
 */
#include "host/pc_keyboard.h"

#include "common/text_case.h"

namespace morvantis::host {

const PcKey* pc_key_named(std::string_view name) {
    for (const PcKey& key : named_pc_keys)
        if (same_ignoring_case(key.name, name)) return &key;
    return nullptr;
}

const PcKey* pc_key_giving(bool extended, std::uint8_t code) {
    for (const PcKey& key : named_pc_keys)
        if (key.extended == extended && key.code == code) return &key;
    return nullptr;
}

}  // namespace morvantis::host
