// pxrun started the way a file manager starts it, on a desktop (a private
// X server) and with nobody reading its terminal: a game that cannot start
// shows why in a window of its own, with the runner's icon.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "run/Runner_Load.h"
#include "support/BackgroundPxrun.h"
#include "support/TestSupport.h"
#include "support/XServer.h"
#include "system/File_TestSupport.h"
#include "world/World_TestSupport.h"

using namespace pxtest;

namespace {

struct WindowPlace {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};

// Waits up to `seconds` for a top-level window named `name` that has a size;
// its id and place on the screen.
std::optional<WindowPlace> WaitForWindow(const std::string& display, const std::string& name,
                                         int seconds) {
  // A line of the tree: 0x400005 "name": ("pxrun" "pxrun")  520x400+0+0  +252+184
  const std::regex line("(0x[0-9a-f]+) \"" + name +
                        "\":.*?([0-9]+)x([0-9]+)[+-][0-9]+[+-][0-9]+ +\\+(-?[0-9]+)\\+(-?[0-9]+)");
  for (int i = 0; i < seconds * 10; ++i) {
    const std::string tree = CommandOutput("DISPLAY=" + display + " xwininfo -root -tree");
    std::smatch m;
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line);
         it != std::sregex_iterator(); ++it) {
      WindowPlace w{(*it)[1], std::stoi((*it)[4]), std::stoi((*it)[5]), std::stoi((*it)[2]),
                    std::stoi((*it)[3])};
      if (w.width > 100 && w.height > 100) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

px::GameFile GameWithBrokenScript() {
  px::GameFile game;
  px::CScript script;
  script.code = "x = ;";
  game.resources.scripts.add("scr_broken", script);
  game.resources.rooms.add("rm", px::CRoom{});
  game.resources.roomOrder = {0};
  return game;
}

}  // namespace

TEST(PxrunDesktop, StartupFailureShowsItsMessageInAWindowWithTheIcon) {
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "Xvfb is not installed: the desktop is not tested";
  if (px::FindOnPath("xwininfo").empty() || px::FindOnPath("xprop").empty())
    GTEST_SKIP() << "xwininfo and xprop are not installed";
  ScratchDir dir;
  const auto file = dir / "broken.pxg";
  WriteBytes(file, px::WriteGameFile(GameWithBrokenScript()));

  EnvVar display("DISPLAY", x.display());
  EnvVar driver("SDL_VIDEODRIVER", "x11");
  BackgroundPxrun pxrun({file.string()});
  ASSERT_TRUE(pxrun.started());
  const std::optional<WindowPlace> w = WaitForWindow(x.display(), "broken", 60);
  ASSERT_TRUE(w) << "no window named after the game appeared";

  const std::string icon =
      CommandOutput("DISPLAY=" + x.display() + " xprop -id " + w->id + " _NET_WM_ICON");
  EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);

  // The error window is drawn: its caption bar, its face, and a white memo
  // with the message's dark text in it.
  constexpr std::uint32_t kCaptionBar = 0x3C5A6E, kFace = 0xE8E0D8, kWhite = 0xFFFFFF;
  auto dark = [](std::uint32_t p) {
    return (p >> 16 & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
  };
  int bar = 0, face = 0, white = 0, text = 0;
  for (int round = 0; round < 100 && (bar < 1000 || text < 200); ++round) {
    bar = face = white = text = 0;
    for (int y = w->y; y < w->y + w->height; ++y) {
      const std::vector<std::uint32_t> row = x.Row(w->x, y, w->width);
      const bool middleRow = y > w->y + w->height / 6 && y < w->y + w->height * 5 / 6;
      for (int i = 0; i < w->width; ++i) {
        const std::uint32_t p = row[static_cast<std::size_t>(i)];
        bar += p == kCaptionBar;
        face += p == kFace;
        white += p == kWhite;
        text += dark(p) && middleRow && i > w->width / 4 && i < w->width * 3 / 4;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GT(bar, 1000);
  EXPECT_GT(face, 5000);
  EXPECT_GT(white, 5000);
  EXPECT_GT(text, 200) << "no text in the window";
}
