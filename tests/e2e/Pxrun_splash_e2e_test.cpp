// A game that shows its information, a text splash and a missing picture,
// played headless by pxrun with F1 pressed by the replay: what is printed,
// in order, and the error of the missing file.
#include <gtest/gtest.h>

#include <string>

#include "run/Runner_Load.h"
#include "support/TestSupport.h"
#include "system/File_TestSupport.h"
#include "world/World_TestSupport.h"

using namespace pxtest;

TEST(PxrunSplash, InformationSplashesAndF1PrintHeadless) {
  ScratchDir dir;
  px::GameFile game;
  px::GameResources& res = game.resources;
  res.gameInformation.text = R"({\rtf1 {\b Arrows} move.\par Space jumps.\par})";
  px::CObject obj;
  obj.eventSlot(0, 0).actions = {
      CodeAction("show_info();"
                 "splash_show_text('notes.txt', 2000);"
                 "splash_show_image('missing.png', 0);"
                 "show_message('created');")};
  res.objects.add("obj", obj);
  px::CRoom room;
  room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001, .creation_code = ""}};
  res.rooms.add("rm", room);
  res.roomOrder = {0};
  res.lastInstanceId = 100001;
  const auto file = dir / "splash.pxg";
  WriteBytes(file, px::WriteGameFile(game));
  WriteText(dir / "notes.txt", "Chapter 1\r\nThe start");
  WriteText(dir / "keys.txt", "2 keydown 112\n2 keyup 112\n");

  const ProcessResult r = RunPxrun(
      {"--headless", "--max-steps", "3", "--input", (dir / "keys.txt").string(), file.string()}, {},
      dir.path().string());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string info = "Arrows move.\nSpace jumps.\n";
  const std::size_t notes = r.out.find("Chapter 1\nThe start\n");
  const std::size_t error = r.out.find("Image file not found.");
  const std::size_t created = r.out.find("created\n");
  EXPECT_EQ(r.out.rfind(info, 0), 0u) << r.out;
  EXPECT_NE(notes, std::string::npos) << r.out;
  EXPECT_LT(notes, error) << r.out;
  EXPECT_LT(error, created) << r.out;
  // F1 in step 2 shows the information again.
  EXPECT_EQ(r.out.substr(r.out.size() - info.size()), info) << r.out;
}
