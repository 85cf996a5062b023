/*
 * Takes the seed from the environment or falls back to a fixed one, and prints it in seed_note's
 * wording.
 */
#include "support/random_seed.h"

#include <cstdlib>
#include <iostream>

namespace morvantis::testing {

std::uint32_t random_seed() {
    const char* given = std::getenv("MORVANTIS_TEST_SEED");
    // Text that does not begin with a number gives seed 0.
    const std::uint32_t seed =
        given != nullptr ? std::uint32_t(std::strtoul(given, nullptr, 10)) : 20'260'125u;
    std::cout << seed_note(seed) << '\n';
    return seed;
}

std::string seed_note(std::uint32_t seed) {
    return "seed " + std::to_string(seed) + " (MORVANTIS_TEST_SEED=" + std::to_string(seed) + " replays it)";
}

}  // namespace morvantis::testing
