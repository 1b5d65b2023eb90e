/*
 * Checks ParseCommandLine, which turns the runner's arguments into a CommandLine: options first,
 * then the game file, then everything after it passed on to the game. A failure shows up as a
 * non-empty error field, so each bad case checks only that field. An option that takes a value
 * accepts it as the next argument or after '='. The last test checks the runner binary itself: an
 * ELF size is found and no game is bundled with it.
 */
#include "run/Runner_CommandLine.h"

#include <gtest/gtest.h>

#include "support/TestPaths.h"

using namespace px;

// The second --headless comes after game.exe, so it reaches the game as an argument and is not
// read as an option.
TEST(CommandLine, OptionsStopAtTheGameFile) {
  const CommandLine cl =
      ParseCommandLine({"--headless", "--max-steps", "30", "game.exe", "--headless", "x"});
  EXPECT_TRUE(cl.error.empty());
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.maxSteps, 30);
  EXPECT_EQ(cl.gameFile, "game.exe");
  EXPECT_EQ(cl.gameArguments, (std::vector<std::string>{"--headless", "x"}));
}

TEST(CommandLine, Errors) {
  // Cases: no game file, an unknown option, an option missing its value, a step count that is not
  // a whole non-negative number, an empty value after '=', and time limits that are zero,
  // negative, infinite or carry a unit; "--answers game.exe" uses up the game file as its value.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--headless"},
      {"--bogus", "game.exe"},
      {"--max-steps"},
      {"--max-steps", "ten", "game.exe"},
      {"--max-steps", "-1", "game.exe"},
      {"--max-steps=5x", "game.exe"},
      {"--screenshot"},
      {"--screenshot=", "game.exe"},
      {"--input=", "game.exe"},
      {"--time-limit"},
      {"--time-limit", "0", "game.exe"},
      {"--time-limit=-1", "game.exe"},
      {"--time-limit=inf", "game.exe"},
      {"--time-limit", "2s", "game.exe"},
      {"--answers", "game.exe"},
      {"--debug-commands=", "game.exe"},
  };
  // The argument count is printed so a failing case can be told apart.
  for (const auto& args : bad) EXPECT_FALSE(ParseCommandLine(args).error.empty()) << args.size();
}

TEST(CommandLine, FileOptionsTakeTheNextArgumentOrTheirValue) {
  const CommandLine cl =
      ParseCommandLine({"--screenshot", "last.png", "--input=keys.txt", "--answers", "a.txt",
                        "--debug-commands", "d.txt", "game.exe"});
  EXPECT_TRUE(cl.error.empty());
  EXPECT_EQ(cl.screenshotFile, "last.png");
  EXPECT_EQ(cl.inputFile, "keys.txt");
  EXPECT_EQ(cl.answersFile, "a.txt");
  EXPECT_EQ(cl.debugCommandsFile, "d.txt");
  EXPECT_EQ(cl.gameFile, "game.exe");
  EXPECT_EQ(ParseCommandLine({"--screenshot=a.png", "g"}).screenshotFile, "a.png");
}

// After '--', even an argument that starts with dashes is taken as the game file.
TEST(CommandLine, DoubleDashEndsOptions) {
  const CommandLine cl = ParseCommandLine({"--max-steps=7", "--", "--weird-name"});
  EXPECT_TRUE(cl.error.empty());
  EXPECT_EQ(cl.maxSteps, 7);
  EXPECT_EQ(cl.gameFile, "--weird-name");
}

// The limit is a real number of seconds and stays empty when the option is not given.
TEST(CommandLine, TimeLimitInSeconds) {
  EXPECT_EQ(ParseCommandLine({"--time-limit", "2.5", "g"}).timeLimit, 2.5);
  EXPECT_EQ(ParseCommandLine({"--time-limit=30", "g"}).timeLimit, 30.0);
  EXPECT_FALSE(ParseCommandLine({"g"}).timeLimit.has_value());
}

// PXRUN_BINARY is the runner executable, so its size is found but no game follows it.
TEST(CommandLine, RunnerItselfHoldsNoGame) {
  EXPECT_TRUE(ElfImageSize(PXRUN_BINARY).has_value());
  EXPECT_FALSE(HoldsBundledGame(PXRUN_BINARY));
}
