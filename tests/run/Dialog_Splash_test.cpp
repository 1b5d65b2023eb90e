// Splash screens and the game information window: drawn in the game
// window and read back by pixels, their loop ended by keys and by time, and
// the splash functions headless (what they print, their errors, their
// settings).
#include "run/Dialog_Splash.h"

#include <gtest/gtest.h>

#include "graphics/Graphics_TestSupport.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_Video.h"
#include "platform/Video_TestSupport.h"
#include "run/Dialog_TestSupport.h"
#include "run/Dialog_Window.h"
#include "run/Run_Room.h"
#include "run/Run_Step.h"
#include "system/File_TestSupport.h"
#include "world/World_TestSupport.h"

namespace {

using namespace px;
using pxtest::Call;
using pxtest::Near;
using pxtest::Real;
using pxtest::Str;

struct SplashRun : pxtest::WindowRun {
  using WindowRun::WindowRun;
  const SplashSettings& settings() { return Dialogs(rt).splash; }
  // Draws a splash of the picture with the current settings; the
  // picture's place.
  Rect DrawPicture(const TBitmap32& picture) {
    WindowArt art(rt);
    SplashScreen screen(rt, art, settings());
    screen.setPicture(picture);
    screen.draw();
    return screen.picture();
  }
};

// 100 × 50: red on the left half, blue on the right.
TBitmap32 Halves() {
  return pxtest::MakeImage(100, 50, [](int x, int) { return x < 50 ? 0xFFFF0000u : 0xFF0000FFu; });
}

TEST(SplashPlacement, AreaAndPictureFollowTheSettings) {
  SplashSettings s;
  const Size screen{400, 300};
  // In the game window and full screen: the whole of it.
  EXPECT_EQ(SplashArea(s, screen, Size{10, 10}), (Rect{0, 0, 400, 300}));
  s.inGameWindow = false;
  s.fullScreen = true;
  EXPECT_EQ(SplashArea(s, screen, std::nullopt), (Rect{0, 0, 400, 300}));
  // A window of its own: the settings' size, centred, or at its place;
  // adapted to the content when asked.
  s.fullScreen = false;
  s.width = 200;
  s.height = 100;
  EXPECT_EQ(SplashArea(s, screen, std::nullopt), (Rect{100, 100, 200, 100}));
  EXPECT_EQ(SplashArea(s, screen, Size{50, 20}), (Rect{175, 140, 50, 20}));
  s.x = 100;
  s.y = 50;
  s.adapt = false;
  EXPECT_EQ(SplashArea(s, screen, Size{50, 20}), (Rect{100, 50, 200, 100}));

  // Fitted keeping proportions, or scaled by the setting, centred.
  EXPECT_EQ(PlacePicture({400, 300}, {100, 50}, -1), (Rect{0, 50, 400, 200}));
  EXPECT_EQ(PlacePicture({400, 300}, {100, 150}, 0), (Rect{100, 0, 200, 300}));
  EXPECT_EQ(PlacePicture({400, 300}, {100, 50}, 0.5), (Rect{175, 137, 50, 25}));
  EXPECT_EQ(PlacePicture({400, 300}, {100, 50}, 1), (Rect{150, 125, 100, 50}));
  EXPECT_EQ(PlacePicture({400, 300}, {0, 50}, -1), (Rect{}));
}

TEST(SplashDrawing, ImageIsScaledAndCentredOnTheColour) {
  SplashRun run(400, 300);
  Call(run, "splash_set_color", {Real(0x00FF00)});
  EXPECT_EQ(run.DrawPicture(Halves()), (Rect{0, 50, 400, 200}));
  // Green bands above and below, the picture stretched four times.
  EXPECT_TRUE(Near(run.Pixel(200, 20), 0xFF00FF00, 2));
  EXPECT_TRUE(Near(run.Pixel(200, 280), 0xFF00FF00, 2));
  EXPECT_TRUE(Near(run.Pixel(20, 60), 0xFFFF0000, 2));
  EXPECT_TRUE(Near(run.Pixel(190, 240), 0xFFFF0000, 2));
  EXPECT_TRUE(Near(run.Pixel(210, 60), 0xFF0000FF, 2));
  EXPECT_TRUE(Near(run.Pixel(395, 240), 0xFF0000FF, 2));
  // The close button at the top right: grey with a dark cross.
  EXPECT_TRUE(Near(run.Pixel(400 - 24 + 3, 3), 0xFFC8C8C8, 2));
  EXPECT_GT(run.Count({400 - 24, 0, 24, 24}, 0xFF202020, 16), 10);

  // Half size, no close button: the picture in the middle.
  Call(run, "splash_set_scale", {Real(0.5)});
  Call(run, "splash_set_close_button", {Real(0)});
  run.rt.display.device.ClearTarget(0, 1);
  EXPECT_EQ(run.DrawPicture(Halves()), (Rect{175, 137, 50, 25}));
  EXPECT_TRUE(Near(run.Pixel(176, 140), 0xFFFF0000, 2));
  EXPECT_TRUE(Near(run.Pixel(223, 160), 0xFF0000FF, 2));
  EXPECT_TRUE(Near(run.Pixel(170, 140), 0xFF00FF00, 2));
  EXPECT_TRUE(Near(run.Pixel(398, 2), 0xFF00FF00, 2));
}

TEST(SplashDrawing, WindowOfItsOwnAdaptsToThePicture) {
  SplashRun run(400, 300);
  Call(run, "splash_set_main", {Real(0)});
  Call(run, "splash_set_size", {Real(200), Real(100)});
  Call(run, "splash_set_position", {Real(10), Real(40)});
  Call(run, "splash_set_caption", {Str("Intro")});
  WindowArt art(run.rt);
  SplashScreen screen(run.rt, art, run.settings());
  // 100 × 50 doubled fits 200 × 100; the window takes that size.
  screen.setPicture(Halves());
  EXPECT_EQ(screen.area(), (Rect{10, 40, 200, 100}));
  EXPECT_EQ(screen.picture(), (Rect{10, 40, 200, 100}));
  screen.draw();
  EXPECT_TRUE(Near(run.Pixel(12, 120), 0xFFFF0000, 2));
  // The caption bar above the window.
  EXPECT_TRUE(Near(run.Pixel(150, 35), 0xFF3C5A6E, 2));
  EXPECT_EQ(run.Pixel(300, 200), 0xFF000000u);
}

// A splash the game does not wait for is drawn once for a window of its
// own: adapted to the picture, or the settings' size with the picture
// fitted in it, or text on the colour. Its delay closes the window.
TEST(SplashWindow, ContentAndDelay) {
  SplashRun run(100, 100);
  Call(run, "splash_set_main", {Real(0)});
  Call(run, "splash_set_interrupt", {Real(0)});
  Call(run, "splash_set_size", {Real(300), Real(100)});
  Call(run, "splash_set_color", {Real(0x00FF00)});
  const TBitmap32 picture = Halves();
  TBitmap32 frame = RenderSplashWindow(run.rt, run.settings(), &picture, nullptr);
  ASSERT_EQ(frame.width(), 200);
  ASSERT_EQ(frame.height(), 100);
  EXPECT_EQ(frame.GetPixel(10, 50), 0xFFFF0000u);
  EXPECT_EQ(frame.GetPixel(150, 99), 0xFF0000FFu);
  Call(run, "splash_set_adapt", {Real(0)});
  frame = RenderSplashWindow(run.rt, run.settings(), &picture, nullptr);
  ASSERT_EQ(frame.width(), 300);
  EXPECT_EQ(frame.GetPixel(10, 50), 0xFF00FF00u);
  EXPECT_EQ(frame.GetPixel(60, 50), 0xFFFF0000u);
  EXPECT_EQ(frame.GetPixel(240, 50), 0xFF0000FFu);
  const RichDocument doc = ReadRichText(R"({\rtf1\fs40 Hello})");
  frame = RenderSplashWindow(run.rt, run.settings(), nullptr, &doc);
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) ink += Near(frame.GetPixel(x, y), 0xFF000000, 60) ? 1 : 0;
  EXPECT_GT(ink, 40);
  EXPECT_EQ(frame.GetPixel(290, 90), 0xFF00FF00u);

  DialogState& d = Dialogs(run.rt);
  d.splashWindow = run.platform->createWindow({});
  d.splashWindowEnds = run.platform->nowMicros() + 1000;
  UpdateSplashWindow(run.rt);
  EXPECT_NE(d.splashWindow, nullptr);
  run.platform->waitMicros(1000);
  UpdateSplashWindow(run.rt);
  EXPECT_EQ(d.splashWindow, nullptr);
}

TEST(SplashDrawing, TextOnItsBackground) {
  SplashRun run(300, 200);
  Call(run, "splash_set_color", {Real(0xFF0000)});  // blue
  Call(run, "splash_set_close_button", {Real(0)});
  {
    WindowArt art(run.rt);
    SplashScreen screen(run.rt, art, run.settings());
    screen.setText(ReadRichText(R"({\rtf1\fs40 Hello World\par\qr\cf0 right})"));
    screen.draw();
  }
  EXPECT_TRUE(Near(run.Pixel(290, 190), 0xFF0000FF, 2));
  // Black text at the top left, the second line at the right.
  EXPECT_GT(run.Count({4, 4, 150, 30}, 0xFF000000, 60), 40);
  EXPECT_EQ(run.Count({200, 4, 96, 28}, 0xFF000000, 60), 0);
  EXPECT_GT(run.Count({230, 30, 66, 40}, 0xFF000000, 60), 10);
}

TEST(InformationWindow, CaptionColoursAndBoldAndColouredRuns) {
  SplashRun run(400, 300);
  GameInformation& gi = run.rt.resources.gameInformation;
  gi.backgroundColor = 0xE0FFFF;  // light yellow
  gi.showInGameWindow = false;
  gi.left = 20;
  gi.top = 30;
  gi.width = 300;
  gi.height = 200;
  gi.caption = "Help";
  gi.text =
      R"({\rtf1{\colortbl ;\red255\green0\blue0;}\fs28 word\par\b word\b0\par\cf1 word\cf0\par})";
  const InformationFrame frame = PlaceInformation(run.rt, {400, 300});
  EXPECT_EQ(frame.window, (Rect{20, 30, 300, 200}));
  EXPECT_TRUE(frame.caption);
  WindowArt art(run.rt);
  RichFonts fonts(art);
  const RichLayout layout =
      LayoutRichText(fonts, ReadRichText(gi.text), InformationTextWidth(frame));
  ASSERT_EQ(layout.pieces.size(), 3u);
  DrawInformation(run.rt, fonts, frame, layout, 0);

  EXPECT_TRUE(Near(run.Pixel(20 + 290, 30 + 190), 0xFFFFFFE0, 2));
  EXPECT_TRUE(Near(run.Pixel(20 + 150, 25), 0xFF3C5A6E, 2));
  EXPECT_EQ(run.Pixel(5, 5), 0xFF000000u);
  const auto box = [&](const RichPiece& p) {
    return Rect{20 + 4 + p.x, 30 + 4 + p.y, p.width, p.height};
  };
  const RichPiece& plain = layout.pieces[0];
  const RichPiece& bold = layout.pieces[1];
  const RichPiece& red = layout.pieces[2];
  EXPECT_TRUE(bold.style.bold);
  EXPECT_GT(bold.width, plain.width);
  // The bold word has more ink than the plain one; the red one is red.
  const int plainInk = run.Count(box(plain), 0xFF000000, 80);
  EXPECT_GT(plainInk, 10);
  EXPECT_GT(run.Count(box(bold), 0xFF000000, 80), plainInk * 5 / 4);
  EXPECT_GT(run.Count(box(red), 0xFFFF0000, 80), 10);
  EXPECT_EQ(run.Count(box(red), 0xFF000000, 80), 0);
  EXPECT_EQ(run.Count(box(plain), 0xFFFF0000, 80), 0);
}

TEST(InformationWindow, InTheGameWindowItFillsItAndWraps) {
  SplashRun run(200, 150);
  GameInformation& gi = run.rt.resources.gameInformation;
  gi.showInGameWindow = true;
  gi.backgroundColor = 0x0000FF;
  const InformationFrame frame = PlaceInformation(run.rt, {200, 150});
  EXPECT_EQ(frame.window, (Rect{0, 0, 200, 150}));
  EXPECT_FALSE(frame.caption);
  WindowArt art(run.rt);
  RichFonts fonts(art);
  const RichLayout layout =
      LayoutRichText(fonts, ReadRichText("one two three four five six seven eight nine ten eleven"),
                     InformationTextWidth(frame));
  // Wrapped at blanks into lines no wider than the window.
  ASSERT_GT(layout.pieces.size(), 1u);
  for (const RichPiece& p : layout.pieces) {
    EXPECT_LE(p.x + p.width, 192) << p.text;
    EXPECT_NE(p.text.front(), ' ') << p.text;
  }
  DrawInformation(run.rt, fonts, frame, layout, 0);
  EXPECT_TRUE(Near(run.Pixel(198, 148), 0xFFFF0000, 2));
}

// A text asking for more looks than fonts are made for draws the rest in
// the first font made, so it cannot make the runner render fonts without
// end.
TEST(InformationWindow, LooksBeyondTheFontLimitShareTheFirstFont) {
  SplashRun run(200, 150);
  std::string text = "{\\rtf1 ";
  for (int size = 6; size < 6 + 2 * static_cast<int>(kMaxRichFonts) + 20; size += 2)
    text += "\\fs" + std::to_string(size) + " x\\par ";
  text += "}";
  WindowArt art(run.rt);
  RichFonts fonts(art);
  const RichLayout layout = LayoutRichText(fonts, ReadRichText(text), 190);
  ASSERT_EQ(layout.pieces.size(), kMaxRichFonts + 10);
  const int first = layout.pieces.front().height;
  EXPECT_GT(layout.pieces[kMaxRichFonts - 1].height, first);
  for (std::size_t i = kMaxRichFonts; i < layout.pieces.size(); ++i)
    EXPECT_EQ(layout.pieces[i].height, first) << i;
}

// The loop of a splash in the game window, fed with keys: Escape's release
// ends it, and without a stop key the delay does; the game's frame is back
// afterwards.
TEST(SplashLoop, EndsOnEscapeOrDelayAndGivesTheFrameBack) {
  SplashRun run(200, 150);
  run.rt.display.draw.Rectangle(0, 0, 200, 150, 0xFF204060, 0xFF204060, 0xFF204060, 0xFF204060,
                                false);
  const std::uint32_t before = run.Pixel(100, 75);
  Platform& platform = *run.platform;
  // Escape pressed and released, then the splash shown with the delay:
  // the microseconds it was shown.
  const auto shownAfterEscape = [&](int delay) {
    WindowArt art(run.rt);
    SplashScreen screen(run.rt, art, run.settings());
    platform.injectKey(27, true);
    platform.injectKey(27, false);
    const std::int64_t start = platform.nowMicros();
    RunSplashScreen(run.rt, screen, run.settings(), delay);
    return platform.nowMicros() - start;
  };
  EXPECT_LT(shownAfterEscape(0), 100'000);
  Call(run, "splash_set_stop_key", {Real(0)});
  EXPECT_GE(shownAfterEscape(300), 300'000);
  EXPECT_EQ(run.Pixel(100, 75), before);
  EXPECT_FALSE(run.rt.input.held[27]);
  // The information window closes on Escape too.
  run.rt.resources.gameInformation.showInGameWindow = true;
  platform.injectKey(40, true);
  platform.injectKey(27, true);
  platform.injectKey(27, false);
  RunInformationWindow(run.rt, ReadRichText("text"));
  EXPECT_EQ(run.Pixel(100, 75), before);
}

TEST(SplashEnds, KeysMouseAndCloseButton) {
  SplashRun run(200, 150);
  WindowArt art(run.rt);
  const auto event = [](InputEvent::Kind kind, int code) {
    InputEvent e;
    e.kind = kind;
    e.code = code;
    return e;
  };
  using K = InputEvent::Kind;
  SplashScreen inGame(run.rt, art, run.settings());
  EXPECT_TRUE(inGame.ends(event(K::KeyUp, 27), {0, 0}));
  EXPECT_FALSE(inGame.ends(event(K::KeyDown, 27), {0, 0}));
  EXPECT_FALSE(inGame.ends(event(K::KeyUp, 13), {0, 0}));
  EXPECT_TRUE(inGame.ends(event(K::MouseDown, 1), {50, 50}));
  EXPECT_TRUE(inGame.ends(event(K::Close, 0), {0, 0}));
  EXPECT_FALSE(inGame.ends(event(K::MouseUp, 1), {50, 50}));

  SplashSettings s;
  s.stopMouse = false;
  s.stopKey = false;
  SplashScreen noStops(run.rt, art, s);
  EXPECT_FALSE(noStops.ends(event(K::KeyUp, 27), {0, 0}));
  EXPECT_FALSE(noStops.ends(event(K::MouseDown, 1), {50, 50}));
  EXPECT_TRUE(noStops.ends(event(K::MouseDown, 1), {190, 5}));  // the close button
  EXPECT_TRUE(noStops.ends(event(K::Close, 0), {0, 0}));

  // In a window of its own Escape's press ends it, a click outside it not.
  s = SplashSettings{};
  s.inGameWindow = false;
  s.width = 100;
  s.height = 50;
  SplashScreen own(run.rt, art, s);
  EXPECT_TRUE(own.ends(event(K::KeyDown, 27), {0, 0}));
  EXPECT_FALSE(own.ends(event(K::KeyUp, 27), {0, 0}));
  EXPECT_FALSE(own.ends(event(K::MouseDown, 1), {5, 5}));
  EXPECT_TRUE(own.ends(event(K::MouseDown, 1), {100, 75}));
}

// ---- The functions, headless ----

struct HeadlessSplash : ::testing::Test {
  pxtest::InScratchDir dir;
  pxtest::TestRun run;
  HeadlessSplash() { run.rt.settings.showErrors = false; }
  std::string Printed() {
    std::string text = run.out.str();
    run.out.str("");
    return text;
  }
  std::string LastError() {
    std::string e = run.rt.code.report.last;
    run.rt.code.report.last.clear();
    return e;
  }
};

TEST_F(HeadlessSplash, MissingFilesAreReportedAndShownOnesPrinted) {
  const struct {
    const char* function;
    const char* error;
  } missing[] = {{"splash_show_image", "Image file not found."},
                 {"splash_show_text", "Text file not found."},
                 {"splash_show_video", "Video file not found (or name too long)."}};
  for (const auto& m : missing) {
    Call(run, m.function, {Str("missing.file"), Real(0)});
    EXPECT_NE(LastError().find(m.error), std::string::npos) << m.function;
    EXPECT_EQ(Printed(), "");
  }
  // A video whose name is too long is refused even when it is there.
  const std::string longName(130, 'v');
  pxtest::WriteText(dir.path() / longName, "x");
  Call(run, "splash_show_video", {Str(longName.c_str()), Real(0)});
  EXPECT_NE(LastError().find("Video file not found"), std::string::npos);

  // Files that are there are shown (printed) even when they do not decode:
  // the picture and the video as their names, the text as its text.
  pxtest::WriteText(dir.path() / "pic.png", "not a picture");
  pxtest::WriteText(dir.path() / "clip.avi", "random bytes");
  pxtest::WriteText(dir.path() / "about.rtf", R"({\rtf1 {\b About}\par this game})");
  pxtest::WriteText(dir.path() / "notes.txt", "first\r\nsecond");
  Call(run, "splash_show_image", {Str("pic.png"), Real(1000)});
  Call(run, "show_video", {Str("clip.avi"), Real(1), Real(1)});
  Call(run, "show_text", {Str("about.rtf"), Real(0), Real(0xFF), Real(0)});
  Call(run, "splash_show_text", {Str("notes.txt"), Real(0)});
  Call(run, "splash_show_web", {Str("https://example.com/"), Real(0)});
  EXPECT_EQ(Printed(),
            "pic.png\nclip.avi\nAbout\nthis game\nfirst\nsecond\nhttps://example.com/\n");
  EXPECT_EQ(LastError(), "");
}

TEST_F(HeadlessSplash, ShowFunctionsSetWhereTheSplashGoes) {
  pxtest::WriteText(dir.path() / "a.txt", "a");
  Call(run, "show_text", {Str("a.txt"), Real(1), Real(0x123456), Real(0)});
  const SplashSettings& s = Dialogs(run.rt).splash;
  EXPECT_TRUE(s.fullScreen);
  EXPECT_FALSE(s.inGameWindow);
  EXPECT_EQ(s.color, 0x123456u);
  Call(run, "show_image", {Str("a.txt"), Real(0), Real(0)});
  EXPECT_FALSE(s.fullScreen);
  EXPECT_TRUE(s.inGameWindow);

  const struct {
    double where, close, key, mouse;
    bool full, inGame, button, stopKey, stopMouse;
  } cases[] = {{0, 0, 0, 0, false, true, true, true, true},
               {1, 1, 0, 1, false, false, false, true, false},
               {2, 0, 1, 0, true, false, true, false, true}};
  for (const auto& c : cases) {
    Call(run, "action_splash_settings",
         {Str("cap"), Real(c.where), Real(c.close), Real(c.key), Real(c.mouse)});
    EXPECT_EQ(s.caption, "cap");
    EXPECT_EQ(s.fullScreen, c.full) << c.where;
    EXPECT_EQ(s.inGameWindow, c.inGame) << c.where;
    EXPECT_EQ(s.closeButton, c.button) << c.where;
    EXPECT_EQ(s.stopKey, c.stopKey) << c.where;
    EXPECT_EQ(s.stopMouse, c.stopMouse) << c.where;
  }
  // Full screen only from 1 on.
  Call(run, "splash_set_fullscreen", {Real(0.6)});
  EXPECT_TRUE(s.fullScreen);
  Call(run, "splash_set_fullscreen", {Real(0.4)});
  EXPECT_FALSE(s.fullScreen);
}

TEST_F(HeadlessSplash, InformationPrintsAndLoadsItsText) {
  run.rt.resources.gameInformation.text = R"({\rtf1 Game \b info\b0\par line})";
  Call(run, "show_info");
  EXPECT_EQ(Printed(), "Game info\nline\n");
  EXPECT_EQ(Call(run, "load_info", {Str("missing.rtf")}).real, 0);
  Call(run, "action_show_info");
  EXPECT_EQ(Printed(), "Game info\nline\n");
  pxtest::WriteText(dir.path() / "help.rtf", R"({\rtf1 {\i Loaded}}}} text{)");
  EXPECT_EQ(Call(run, "load_info", {Str("help.rtf")}).real, 1);
  Call(run, "show_info");
  EXPECT_EQ(Printed(), "Loaded text\n");
}

TEST_F(HeadlessSplash, WebPagesAreRefusedInSecureMode) {
  Call(run, "action_webpage", {Str("https://example.com/")});
  EXPECT_EQ(Printed(), "Starting: xdg-open https://example.com/\n");
  Call(run, "action_splash_web", {Str("https://example.com/a"), Real(1)});
  EXPECT_EQ(Printed(), "Starting: xdg-open https://example.com/a\n");
  Call(run, "action_splash_web", {Str("https://example.com/b"), Real(0)});
  EXPECT_EQ(Printed(), "https://example.com/b\n");
  run.rt.files.secureMode = true;
  Call(run, "action_webpage", {Str("https://example.com/")});
  EXPECT_NE(LastError().find("In secure mode you cannot open webpages."), std::string::npos);
  EXPECT_EQ(Printed(), "");
}

// F1 shows the information (printed headless) when the game lets it, and
// takes the key; otherwise the key stays for the game.
TEST(InformationKey, F1ShowsTheInformationWhenEnabled) {
  pxtest::WorldRun w;
  w.rt.resources.rooms.add("room", CRoom{});
  w.rt.resources.roomOrder = {0};
  w.rt.resources.gameInformation.text = R"({\rtf1 Press the arrows.})";
  ASSERT_TRUE(w.Start());
  ASSERT_TRUE(GameStart(w.rt));
  w.run.out.str("");
  w.rt.settings.keyF1 = false;
  w.rt.input.lastKey = 112;
  RunStep(w.rt);
  EXPECT_EQ(w.run.out.str(), "");
  EXPECT_EQ(w.rt.input.lastKey, 112);
  w.rt.settings.keyF1 = true;
  w.rt.input.held[112] = true;
  RunStep(w.rt);
  EXPECT_EQ(w.run.out.str(), "Press the arrows.\n");
  EXPECT_EQ(w.rt.input.lastKey, 0);
  EXPECT_FALSE(w.rt.input.held[112]);
}

// A text file larger than what is shown is shown up to the limit.
TEST_F(HeadlessSplash, LongTextFilesAreCut) {
  pxtest::WriteText(dir.path() / "big.txt", std::string(kMaxShownTextBytes + 1000, 'x'));
  Call(run, "splash_show_text", {Str("big.txt"), Real(0)});
  EXPECT_EQ(Printed().size(), kMaxShownTextBytes + 1);
}

// A video plays in the game window at its own pace and ends with its last
// frame; no step of the game runs meanwhile. A looping one ends on Escape.
TEST(VideoSplash, PlaysToItsEndOrUntilEscape) {
  pxtest::ScratchDir dir;
  const auto path = pxtest::MakeVideo(dir.path());
  if (!path) GTEST_SKIP() << "no ffmpeg to make the video";
  SplashRun run(128, 96);
  Call(run, "splash_set_close_button", {Real(0)});
  const std::int64_t steps = run.rt.run.steps;
  {
    const std::unique_ptr<VideoFile> video = VideoFile::Open(path->string());
    ASSERT_NE(video, nullptr);
    WindowArt art(run.rt);
    SplashScreen screen(run.rt, art, run.settings());
    screen.setVideo(video->size());
    EXPECT_EQ(screen.picture(), (Rect{0, 0, 128, 96}));
    const std::int64_t start = run.platform->nowMicros();
    PlayVideoSplash(run.rt, screen, *video, false, run.settings());
    const std::int64_t played = run.platform->nowMicros() - start;
    EXPECT_GE(played, 400'000);
    EXPECT_LT(played, 700'000);
    // The last frame stays on the splash, stretched over it.
    screen.draw();
    EXPECT_TRUE(Near(run.Pixel(5, 5), 0xFFFF0000, 24));
    EXPECT_TRUE(Near(run.Pixel(122, 90), 0xFFFF0000, 24));
  }
  EXPECT_EQ(run.rt.run.steps, steps);
  {
    const std::unique_ptr<VideoFile> video = VideoFile::Open(path->string());
    WindowArt art(run.rt);
    SplashScreen screen(run.rt, art, run.settings());
    screen.setVideo(video->size());
    const std::int64_t start = run.platform->nowMicros();
    run.platform->injectKey(27, true);
    run.platform->injectKey(27, false);
    PlayVideoSplash(run.rt, screen, *video, true, run.settings());
    EXPECT_LT(run.platform->nowMicros() - start, 100'000);
  }
}

}  // namespace
