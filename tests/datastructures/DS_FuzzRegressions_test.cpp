// Replays the data-structure fuzz seeds and every input kept from fuzzing
// the text readers.
#include <gtest/gtest.h>

#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

int FuzzDataStructures(const std::uint8_t* data, std::size_t size);

TEST(FuzzRegressions, DataStructureTextsReadWithoutFault) {
  pxtest::ReplayFuzzInputs(FuzzDataStructures, {pxtest::SourcePath("fuzz/seeds/ds"),
                                                pxtest::SourcePath("fuzz/regressions/ds")});
}
