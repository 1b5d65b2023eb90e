// Replays every input kept from fuzzing through its target's entry point.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/FuzzReplay.h"
#include "support/TestPaths.h"
#include "support/TestSupport.h"

int FuzzLoader(const std::uint8_t* data, std::size_t size);
int FuzzSavedGame(const std::uint8_t* data, std::size_t size);
int FuzzReplay(const std::uint8_t* data, std::size_t size);
int FuzzDebugCommands(const std::uint8_t* data, std::size_t size);

// Only the loader's kept inputs are replayed by hand, from the regression folder alone, and each
// one must make FuzzLoader return 0; subfolders and other non-regular entries are skipped.
TEST(FuzzRegressions, LoaderInputsLoadWithoutFault) {
  const std::filesystem::path dir = pxtest::SourcePath("fuzz/regressions/loader");
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    // The file name goes on any failure inside this loop, so a failing input can be found in the
    // folder.
    SCOPED_TRACE(entry.path().filename().string());
    const auto bytes = pxtest::ReadBytes(entry.path());
    EXPECT_EQ(FuzzLoader(bytes.data(), bytes.size()), 0);
  }
}

TEST(FuzzRegressions, SavedGameSeedsAndInputsLoadOrAreRefusedCleanly) {
  // ReplayFuzzInputs gets the entry point and the folders to read, here both the seed inputs and
  // the inputs kept from fuzzing for this target.
  pxtest::ReplayFuzzInputs(FuzzSavedGame, {pxtest::SourcePath("fuzz/seeds/savegame"),
                                           pxtest::SourcePath("fuzz/regressions/savegame")});
}

TEST(FuzzRegressions, ReplaySeedsAndInputsParseOrAreRefusedCleanly) {
  pxtest::ReplayFuzzInputs(FuzzReplay, {pxtest::SourcePath("fuzz/seeds/replay"),
                                        pxtest::SourcePath("fuzz/regressions/replay")});
}

// Declared next to its only test, as FuzzVideo is below.
int FuzzRichText(const std::uint8_t* data, std::size_t size);

TEST(FuzzRegressions, RichTextSeedsAndInputsReadCleanly) {
  pxtest::ReplayFuzzInputs(FuzzRichText, {pxtest::SourcePath("fuzz/seeds/richtext"),
                                          pxtest::SourcePath("fuzz/regressions/richtext")});
}

int FuzzVideo(const std::uint8_t* data, std::size_t size);

TEST(FuzzRegressions, VideoSeedsAndInputsPlayOrAreRefusedCleanly) {
  pxtest::ReplayFuzzInputs(FuzzVideo, {pxtest::SourcePath("fuzz/seeds/video"),
                                       pxtest::SourcePath("fuzz/regressions/video")});
}

TEST(FuzzRegressions, DebugCommandSeedsAndInputsParseOrAreRefusedCleanly) {
  pxtest::ReplayFuzzInputs(FuzzDebugCommands, {pxtest::SourcePath("fuzz/seeds/debugcmd"),
                                               pxtest::SourcePath("fuzz/regressions/debugcmd")});
}
