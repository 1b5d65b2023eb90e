// The random numbers of temporary folder and file names. Names are created
// atomically whatever the numbers are; seeding only makes them predictable,
// which tests use to take exactly the names a run will try.
#pragma once

#include <cstdint>

namespace px {

// The next number of a name, from 0 to 99999.
int NextTempNumber();
// Restarts the numbers from `seed`.
void SeedTempNames(std::uint32_t seed);

}  // namespace px
