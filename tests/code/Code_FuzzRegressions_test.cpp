// Replays each fuzz target's seeds and every input kept from fuzzing it.
#include <gtest/gtest.h>

#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

// These are declarations only; the test binary must link the definitions. Each one takes the raw
// bytes of a single input.
int FuzzCompile(const std::uint8_t* data, std::size_t size);
int FuzzIni(const std::uint8_t* data, std::size_t size);

TEST(FuzzRegressions, CompileInputsCompileWithoutFault) {
  // Each replay gets the seed folder first, then the folder of inputs kept from earlier fuzzing.
  pxtest::ReplayFuzzInputs(FuzzCompile, {pxtest::SourcePath("fuzz/seeds/compile"),
                                         pxtest::SourcePath("fuzz/regressions/compile")});
}

TEST(FuzzRegressions, IniInputsReadWithoutFault) {
  pxtest::ReplayFuzzInputs(
      FuzzIni, {pxtest::SourcePath("fuzz/seeds/ini"), pxtest::SourcePath("fuzz/regressions/ini")});
}

int FuzzMessage(const std::uint8_t* data, std::size_t size);

TEST(FuzzRegressions, MessageInputsReadWithoutFault) {
  pxtest::ReplayFuzzInputs(FuzzMessage, {pxtest::SourcePath("fuzz/seeds/message"),
                                         pxtest::SourcePath("fuzz/regressions/message")});
}

int FuzzProject(const std::uint8_t* data, std::size_t size);

TEST(FuzzRegressions, ProjectInputsReadWithoutFault) {
  pxtest::ReplayFuzzInputs(FuzzProject, {pxtest::SourcePath("fuzz/seeds/project"),
                                         pxtest::SourcePath("fuzz/regressions/project")});
}

int FuzzModel(const std::uint8_t* data, std::size_t size);

TEST(FuzzRegressions, ModelInputsReadWithoutFault) {
  pxtest::ReplayFuzzInputs(FuzzModel, {pxtest::SourcePath("fuzz/seeds/model"),
                                       pxtest::SourcePath("fuzz/regressions/model")});
}
