// The debug window on a real X server: pxrun plays a game built for
// debugging on a private Xvfb; the debug window opens beside the game
// window with its controls drawn, and a pause stops the game's steps.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform_Process.h"
#include "run/Runner_Load.h"
#include "support/BackgroundPxrun.h"
#include "support/TestSupport.h"
#include "support/XServer.h"
#include "system/File_TestSupport.h"
#include "world/World_TestSupport.h"

using namespace pxtest;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A ball moving right by 2 each step in a 160 × 120 room.
px::GameFile DebugGame() {
  px::GameFile game;
  game.debug = true;
  px::CObject ball;
  ball.eventSlot(3, 0).actions = {CodeAction("x += 2")};
  game.resources.objects.add("obj_ball", ball);
  px::CRoom room;
  room.width = 160;
  room.height = 120;
  room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001, .creation_code = ""}};
  game.resources.rooms.add("rm", room);
  game.resources.roomOrder = {0};
  game.resources.lastInstanceId = 100001;
  return game;
}

// The line of `xwininfo -tree` naming a window with this title.
std::string WindowLine(const std::string& tree, const std::string& title) {
  const std::size_t at = tree.find("\"" + title + "\"");
  if (at == std::string::npos) return {};
  const std::size_t end = tree.find('\n', at);
  return tree.substr(at, end - at);
}

}  // namespace

TEST(DebugWindow, OpensBesideTheGameWindowWithItsControlsAndPauseStopsTheSteps) {
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "Xvfb is not installed: the debug window is not tested";
  if (px::FindOnPath("xwininfo").empty()) GTEST_SKIP() << "xwininfo is not installed";
  EnvVar display("DISPLAY", x.display());
  EnvVar driver("SDL_VIDEODRIVER", "x11");
  ScratchDir dir;
  const auto game = dir / "debugged.pxg";
  WriteBytes(game, px::WriteGameFile(DebugGame()));
  const auto commands = dir / "commands.txt";
  WriteText(commands, "0 watch (100001).x\n5 pause\n");
  const auto out = dir / "out.txt";
  const auto err = dir / "err.txt";
  BackgroundPxrun pxrun({"--debug-commands", commands.string(), game.string()}, out.string(),
                        err.string());
  ASSERT_TRUE(pxrun.started());

  // The game runs to step 5 and pauses there; the debug window then waits
  // for the user.
  std::string printed;
  for (int i = 0; i < 200 && printed.find("[step 5] pause\n") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    printed = ReadAll(out);
  }
  ASSERT_NE(printed.find("[step 5] (100001).x = 10\n[step 5] pause\n"), std::string::npos)
      << printed << ReadAll(err);

  const std::string tree = CommandOutput("xwininfo -root -tree -display " + x.display());
  const std::string debugWindow = WindowLine(tree, "Debug Information");
  EXPECT_NE(debugWindow.find("276x400+10+10"), std::string::npos) << tree;
  // The game window, the size of the room, beside it.
  EXPECT_NE(tree.find("160x120+"), std::string::npos) << tree;

  // The window shows its controls: mostly its light background (the screen
  // behind is black), with text, buttons and the grid drawn on it.
  constexpr std::uint32_t kBackground = 0xF0F0F0;
  std::set<std::uint32_t> colours;
  int background = 0, samples = 0;
  for (int y = 12; y < 408; y += 6)
    for (int xx = 12; xx < 284; xx += 6) {
      const std::uint32_t c = x.Pixel(xx, y);
      colours.insert(c);
      background += c == kBackground;
      ++samples;
    }
  EXPECT_GT(background, samples / 2) << std::hex << x.Pixel(100, 200);
  EXPECT_GE(colours.size(), 4u);

  // Paused: no step follows.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(ReadAll(out), printed);
}
