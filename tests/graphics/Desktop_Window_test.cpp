// The game window on a real X server: a private Xvfb whose screen is read
// back from its frame-buffer file, so what the window shows is checked
// where a player would see it.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "graphics/Graphics_Display.h"
#include "platform/Platform_Process.h"
#include "run/Runtime.h"
#include "support/XServer.h"

extern char** environ;

using namespace px;
using namespace pxtest;

namespace {

// Each test gets its own Xvfb and a runtime whose device is 64 x 48 and windowed. Members are
// destroyed in reverse order, so the runtime and platform go first, then the two EnvVar values,
// and the X server last.
class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed start skips the test instead of failing it, so a machine without Xvfb still passes.
    if (!x_.Start()) GTEST_SKIP() << "Xvfb is not installed: the desktop window is not tested";
    // Both variables are set before CreateDesktopPlatform runs, so the platform is created with
    // them already in the environment.
    display_.emplace("DISPLAY", x_.display());
    driver_.emplace("SDL_VIDEODRIVER", "x11");
    platform_ = CreateDesktopPlatform();
    rt_ = std::make_unique<Runtime>(*platform_);
    GameWindow* window = rt_->display.window();
    ASSERT_TRUE(window);
    // The device and the region are both 64 x 48, so one region pixel is one screen pixel until a
    // test changes the window size.
    ASSERT_TRUE(rt_->display.device.Create(*window, 64, 48, false, "test"));
    rt_->display.SetRegionSize(64, 48, true);
  }
  void TearDown() override {
    KeepGraphicsDriverLoaded();
    rt_.reset();
    platform_.reset();
  }
  // Draws the region red and shows it.
  void ShowRed() {
    rt_->display.device.SetViewport(0, 0, 64, 48);
    // The game colour 0x0000FF is the red that the X frame buffer reports as kRed, 0xFF0000.
    rt_->display.device.ClearTarget(0x0000FF, 1);
    ASSERT_TRUE(rt_->display.EndFramePresent());
    rt_->display.device.BeginFrame();
    // Events are pumped after presenting, so pending window events are handled before the test
    // reads the screen.
    platform_->pumpEvents();
  }
  double CallOn(const char* name, std::initializer_list<double> args);

  XServer x_;
  std::optional<EnvVar> display_, driver_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Runtime> rt_;
};

// Calls a built-in function on the desktop run.
double DesktopWindow::CallOn(const char* name, std::initializer_list<double> args) {
  // A negative index means the name is not registered. The test is marked failed but goes on, and
  // the call yields 0.
  const std::int32_t index = rt_->code.functions.Find(name);
  if (index < 0) {
    ADD_FAILURE() << name << " is not registered";
    return 0;
  }
  FunctionArgs slots{};
  std::size_t i = 0;
  // Arguments fill the slots from the first one, and the count passed to the handler says how many
  // are used. Both instance pointers are null.
  for (const double a : args) slots[i++] = RValue::FromReal(a);
  RValue result;
  rt_->code.functions[static_cast<std::size_t>(index)].handler(
      *rt_, nullptr, nullptr, static_cast<std::int32_t>(args.size()), result, slots);
  return result.real;
}

// Pixels as the X frame buffer reports them, in 0xRRGGBB order.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlack = 0;

// The handle comes back as a double. It is truncated to an unsigned integer and written in decimal
// for the xwininfo and xprop command lines.
std::string WindowId(double handle) {
  return std::to_string(static_cast<std::uint64_t>(handle));
}

}  // namespace

TEST_F(DesktopWindow, WindowFunctionsMoveTheRealWindow) {
  CallOn("window_set_rectangle", {100, 50, 64, 48});
  CallOn("window_set_visible", {1});
  ShowRed();
  // A 64 x 48 window at (100, 50) covers up to (163, 97). One pixel beyond it on either side is
  // still the black root.
  EXPECT_TRUE(x_.Shows(100, 50, kRed));
  EXPECT_TRUE(x_.Shows(163, 97, kRed));
  EXPECT_EQ(x_.Pixel(99, 50), kBlack);
  EXPECT_EQ(x_.Pixel(164, 97), kBlack);

  CallOn("window_set_position", {300, 200});
  ShowRed();
  EXPECT_TRUE(x_.Shows(300, 200, kRed));
  EXPECT_EQ(CallOn("window_get_x", {}), 300);
  EXPECT_EQ(CallOn("window_get_y", {}), 200);

  // Twice the size: the region is centred with bands in the window colour.
  CallOn("window_set_color", {0x00FF00});
  // A 128 x 96 window around the 64 x 48 region leaves (128 - 64) / 2 = 32 columns and (96 - 48) /
  // 2 = 24 rows of green on each side.
  CallOn("window_set_size", {128, 96});
  ShowRed();
  EXPECT_TRUE(x_.Shows(300, 200, kGreen));
  EXPECT_TRUE(x_.Shows(300 + 32, 200 + 24, kRed));
  EXPECT_TRUE(x_.Shows(300 + 127, 200 + 95, kGreen));
}

TEST_F(DesktopWindow, FullScreenAndBackToTheSameGeometry) {
  CallOn("window_set_rectangle", {200, 100, 64, 48});
  CallOn("window_set_color", {0x00FF00});
  CallOn("window_set_visible", {1});
  ShowRed();
  ASSERT_TRUE(x_.Shows(200, 100, kRed));

  rt_->display.ToggleFullScreen();  // what F4 does
  ShowRed();
  EXPECT_EQ(CallOn("window_get_fullscreen", {}), 1);
  // Full screen takes the whole 1024 x 768 screen of the test server, with the region centred at
  // (480, 360).
  EXPECT_EQ(CallOn("window_get_width", {}), 1024);
  EXPECT_EQ(CallOn("window_get_height", {}), 768);
  EXPECT_TRUE(x_.Shows(0, 0, kGreen));
  EXPECT_TRUE(x_.Shows(1023, 767, kGreen));
  EXPECT_TRUE(x_.Shows((1024 - 64) / 2, (768 - 48) / 2, kRed));

  rt_->display.ToggleFullScreen();
  ShowRed();
  EXPECT_EQ(CallOn("window_get_fullscreen", {}), 0);
  // Leaving full screen brings back the rectangle set before it, and the screen origin is black
  // again.
  EXPECT_EQ(CallOn("window_get_x", {}), 200);
  EXPECT_EQ(CallOn("window_get_y", {}), 100);
  EXPECT_EQ(CallOn("window_get_width", {}), 64);
  EXPECT_EQ(CallOn("window_get_height", {}), 48);
  EXPECT_TRUE(x_.Shows(0, 0, kBlack));
  EXPECT_TRUE(x_.Shows(200, 100, kRed));
}

TEST_F(DesktopWindow, HandleIsTheX11WindowId) {
  const double id = CallOn("window_handle", {});
  ASSERT_GT(id, 0);
  // Without xwininfo only the handle's sign is checked, and the test passes.
  if (FindOnPath("xwininfo").empty()) return;
  CallOn("window_set_rectangle", {10, 20, 64, 48});
  CallOn("window_set_visible", {1});
  ShowRed();
  // The X server knows a window of that id and of the client's size.
  const std::string info = CommandOutput("xwininfo -id " + WindowId(id));
  EXPECT_NE(info.find("Width: 64"), std::string::npos) << info;
}

TEST_F(DesktopWindow, TheWindowHasTheIcon) {
  const double id = CallOn("window_handle", {});
  ASSERT_GT(id, 0);
  if (FindOnPath("xprop").empty()) GTEST_SKIP() << "xprop is not installed";
  // xprop reads the icon from the window's _NET_WM_ICON property.
  const std::string icon = CommandOutput("xprop -id " + WindowId(id) + " _NET_WM_ICON");
  // xprop shows the icon's size, then its pixels as text.
  EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);
}
