// How the platform's event pump hands the debug window its own events: the
// debug window's SDL window carries a pointer to its handler under this key.
#pragma once

#include <SDL_events.h>

namespace px {

inline constexpr const char* kDebugWindowDataKey = "px.debugwindow";

class DebugWindowEvents {
 public:
  virtual ~DebugWindowEvents() = default;
  virtual void handleEvent(const SDL_Event& e) = 0;
};

// The handler of the window an event belongs to, when that is the debug
// window; null for every other event.
DebugWindowEvents* DebugWindowOf(const SDL_Event& e);

}  // namespace px
