#pragma once
// The seed of a randomized test: a fixed one, so that every run checks the same cases, or the one in
// MORVANTIS_TEST_SEED to try others. The test prints it, so that a failure can be replayed.
#include <cstdint>
#include <string>

namespace morvantis::testing {

std::uint32_t random_seed();
// "seed N (MORVANTIS_TEST_SEED=N replays it)", for a failure's trace.
std::string seed_note(std::uint32_t seed);

}  // namespace morvantis::testing
