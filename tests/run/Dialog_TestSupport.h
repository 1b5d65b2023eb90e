// A headless run with a game window of a given size for the tests of the
// windows the runner draws itself, and reading its pixels back.
#pragma once

#include <gtest/gtest.h>

#include "graphics/Graphics_TestSupport.h"

namespace pxtest {

// A headless run whose game window is w × h, cleared to black.
struct WindowRun : TestRun {
  WindowRun(int w, int h) {
    rt.display.SetRegionSize(w, h, true);
    px::GameWindow* window = rt.display.window();
    if (!window || !rt.display.device.Create(*window, w, h, false, "test"))
      ADD_FAILURE() << "no device: " << out.str();
    rt.display.device.BeginFrame();
    rt.display.device.SetViewport(0, 0, w, h);
    rt.display.device.SetProjection2D(0, 0, w, h, 0);
    rt.display.device.ClearTarget(0, 1);
  }
  std::uint32_t Pixel(int x, int y) {
    const auto image = rt.display.device.ReadBackBuffer(x, y, 1, 1);
    return image ? image->GetPixel(0, 0) : 0xDEADBEEF;
  }
  // How many pixels of the box are within `slack` of the colour.
  int Count(const px::Rect& r, std::uint32_t argb, int slack = 24) {
    const auto image = rt.display.device.ReadBackBuffer(r.x, r.y, r.width, r.height);
    int n = 0;
    for (int y = 0; image && y < image->height(); ++y)
      for (int x = 0; x < image->width(); ++x)
        n += Near(image->GetPixel(x, y), argb, slack) ? 1 : 0;
    return n;
  }
};

}  // namespace pxtest
