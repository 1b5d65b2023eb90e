// Debug mode headless: pxrun plays a game built for debugging with a file of
// debug commands and prints the watches and dumps; a game without the
// debug flag ignores the commands and its debug messages.
#include <gtest/gtest.h>

#include <string>

#include "run/Runner_Load.h"
#include "support/TestSupport.h"
#include "system/File_TestSupport.h"
#include "world/World_TestSupport.h"

using namespace pxtest;

namespace {

// A ball (100001) moving right by 3 each step and counting its steps, and
// a scorer that sends a debug message every second step.
px::GameFile DebugGame(bool debug) {
  px::GameFile game;
  // With debug set, pxrun follows the command file; the last two tests show that without it the
  // same commands are only reported as ignored.
  game.debug = debug;
  game.settings.showErrors = false;
  px::GameResources& res = game.resources;
  // The library init code sets global.level to 1 before the room starts, so every watch shows 1
  // until the execute command changes it to 2.
  res.libraryInitCode = {"global.level = 1"};
  px::CObject ball;
  ball.eventSlot(0, 0).actions = {CodeAction("n = 0")};
  // By the expected output, slot (3, 0) runs once a step: the ball goes from x 10 to 13, 16, 19,
  // and n counts those steps.
  ball.eventSlot(3, 0).actions = {CodeAction("n += 1; x += 3;")};
  res.objects.add("obj_ball", ball);
  px::CObject scorer;
  // The scorer reads n of instance 100001, so its messages come out at n 2 and n 4, giving "even
  // 2" and "even 4" in the message dump at step 4.
  scorer.eventSlot(3, 0).actions = {
      CodeAction("if ((100001).n mod 2 == 0) show_debug_message('even ' + string((100001).n))")};
  res.objects.add("obj_scorer", scorer);
  px::CRoom room;
  // The ids are fixed so that code can name the ball as (100001). Object 0 is obj_ball and object
  // 1 is obj_scorer, in the order they were added, as the instance dump shows.
  room.instances = {{.x = 10, .y = 20, .object = 0, .id = 100001, .creation_code = ""},
                    {.x = 0, .y = 0, .object = 1, .id = 100002, .creation_code = ""}};
  res.rooms.add("rm", room);
  res.roomOrder = {0};
  res.lastInstanceId = 100002;
  return game;
}

// Each Run writes the game and the command file into the scratch folder and starts pxrun headless
// there for 6 steps by default, so the output depends only on the command text.
struct DebugRun {
  ScratchDir dir;
  ProcessResult Run(bool debug, const std::string& commands, const char* steps = "6") {
    const auto game = dir / "debug.pxg";
    WriteBytes(game, px::WriteGameFile(DebugGame(debug)));
    const auto file = dir / "commands.txt";
    WriteText(file, commands);
    return RunPxrun(
        {"--headless", "--max-steps", steps, "--debug-commands", file.string(), game.string()}, {},
        dir.path().string());
  }
};

}  // namespace

TEST(PxrunDebug, PauseStepsWatchesExecuteAndDumpsPrintWhatTheGameHolds) {
  DebugRun d;
  // Each command line is a step number and a command. Watches print after every step. "step" while
  // paused advances one step. At step 3 x is 19, execute sets it to 100, and the next step adds 3,
  // giving 103.
  const ProcessResult r = d.Run(true,
                                "# watch the ball\n"
                                "0 watch (100001).x\n"
                                "0 watch global.level\n"
                                "2 pause\n"
                                "2 step\n"
                                "2 execute global.level = 2; (100001).x = 100\n"
                                "2 step\n"
                                "2 dump instances\n"
                                "2 dump messages\n"
                                "2 unwatch (100001).x\n"
                                "2 run\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // After unwatch only global.level is printed, and run lets the game go on to the limit of 6
  // steps.
  EXPECT_EQ(r.out,
            "[step 0] watch (100001).x\n"
            "[step 0] watch global.level\n"
            "[step 1] (100001).x = 13\n"
            "[step 1] global.level = 1\n"
            "[step 2] (100001).x = 16\n"
            "[step 2] global.level = 1\n"
            "[step 2] pause\n"
            "[step 2] step\n"
            "[step 3] (100001).x = 19\n"
            "[step 3] global.level = 1\n"
            "[step 3] execute global.level = 2; (100001).x = 100\n"
            "[step 3] step\n"
            "[step 4] (100001).x = 103\n"
            "[step 4] global.level = 2\n"
            "[step 4] dump instances\n"
            "   Id     Object Name    Sprite Name\n"
            "____________________________________\n"
            "100001       obj_ball    <undefined>\n"
            "100002     obj_scorer    <undefined>\n"
            "[step 4] dump messages\n"
            "even 2\n"
            "\n"
            "even 4\n"
            "\n"
            "[step 4] unwatch (100001).x\n"
            "[step 4] run\n"
            "[step 5] global.level = 2\n"
            "[step 6] global.level = 2\n");
}

TEST(PxrunDebug, DumpsOfGlobalsAndAnInstanceAndAWatchThatDoesNotCompile) {
  DebugRun d;
  // The watch "x +" does not compile, but its error shows only after the next step ("[step 2] x +
  // = COMPILE ERROR"). Instance 42 does not exist, and the execute line is cut short.
  const ProcessResult r = d.Run(true,
                                "1 watch x +\n"
                                "1 dump instance obj_ball\n"
                                "1 dump globals\n"
                                "1 dump instance 42\n"
                                "1 execute x = \n"
                                "2 stop\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // In both dumps the 32 underscores come before the variables the game's own code set: n for the
  // ball and level for the globals.
  const std::string separator(32, '_');
  // At step 1 the ball has moved once, so x is 10 + 3 = 13 and n is 1.
  EXPECT_NE(r.out.find("[step 1] dump instance obj_ball\nx:                  13\n"
                       "y:                  20\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nid:                 100001\n"), std::string::npos);
  EXPECT_NE(r.out.find(separator + "\nn:                  1\n[step 1] dump globals\n"),
            std::string::npos)
      << r.out;
  // Stop ends the game after the step it came in.
  EXPECT_TRUE(r.out.ends_with(separator + "\nlevel:              1\n[step 1] dump instance 42\n"
                                          "NO SUCH INSTANCE EXISTS\n"
                                          "[step 1] execute x =\nCOMPILE ERROR\n"
                                          "[step 2] x + = COMPILE ERROR\n[step 2] stop\n"))
      << r.out;
}

TEST(PxrunDebug, WithoutTheDebugFlagCommandsAndMessagesAreIgnored) {
  DebugRun d;
  // The scorer still calls show_debug_message, yet nothing reaches stdout: without the flag its
  // messages are dropped as well as the commands.
  const ProcessResult r = d.Run(false, "0 watch x\n1 pause\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "pxrun: the game is not built for debugging; its debug commands are ignored\n");
}

TEST(PxrunDebug, ABadCommandFileStopsPxrunBeforeTheGame) {
  DebugRun d;
  const ProcessResult r = d.Run(true, "0 watch x\n3 jump\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "pxrun: " + (d.dir / "commands.txt").string() + ":2: unknown command 'jump'\n");
}
