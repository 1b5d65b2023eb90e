/*
 * Gives start-up errors a window to be drawn in. FailureWindow reuses a window and device that
 * already exist, or makes its own for the runner's dialogs. ShowStartupError falls back to the
 * platform message box when nothing can be drawn.
 */
#include "run/Runner_Failure.h"

#include "run/Dialog_Window.h"
#include "run/Runtime.h"

namespace px {

namespace {

// Big enough for the error window and its memo.
constexpr int kFailureWidth = 520;
constexpr int kFailureHeight = 400;

bool CanDraw(const Runtime& rt) {
  return rt.display.hasWindow() && rt.display.device.exists();
}

}  // namespace

FailureWindow::FailureWindow(Runtime& rt) : rt_(rt) {
  // Headless, nothing is made and drawn stays false, so the message box is used.
  if (rt.platform.headless()) return;
  if (CanDraw(rt)) {
    drawn_ = true;
    return;
  }
  GameWindow* window = rt.display.window();
  if (!window) return;
  rt.display.SetCaption(rt.applicationTitle);
  if (!rt.display.device.Create(*window, kFailureWidth, kFailureHeight, false, rt.applicationTitle))
    return;
  // Only a device made here is hidden and released by the destructor.
  made_ = true;
  rt.display.SetRegionScale(1, true);
  rt.display.SetRegionSize(kFailureWidth, kFailureHeight, true);
  Device& device = rt.display.device;
  device.BeginFrame();
  device.SetViewport(0, 0, kFailureWidth, kFailureHeight);
  device.ClearTarget(0x000000, 1);
  drawn_ = true;
}

FailureWindow::~FailureWindow() {
  if (!made_) return;
  rt_.display.SetVisible(false);
  rt_.display.device.Release();
}

void ShowStartupError(Runtime& rt, const std::string& text) {
  FailureWindow window(rt);
  if (!window.drawn()) {
    rt.platform.messageBox(text, rt.applicationTitle, Buttons::Ok, MessageIcon::Error);
    return;
  }
  ChoiceWindow w;
  w.caption = rt.applicationTitle;
  w.text = text;
  w.buttons = {"&OK"};
  w.size = {499, 160};
  RunChoiceWindow(rt, w);
}

}  // namespace px
