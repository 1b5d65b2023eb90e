/*
 * Runs one game step. Built-in keys and the splash window come first, then a fixed list of event
 * phases: begin-step triggers and events, time lines, alarms, keyboard, joystick, mouse, normal
 * step, motion, outside and boundary, collisions, and end step. Particles, purging of deleted
 * instances, drawing, layer scrolling and animation follow. Every phase reads and changes the
 * shared Runtime. After each phase, RunStep returns at once when ChangePending reports a waiting
 * change and leaves the rest of the step undone. Positions are remembered before any event, and
 * input edges are cleared only by a step that reaches its end.
 */
#include "run/Run_Step.h"

#include <algorithm>
#include <cmath>

#include "motion/Motion_Move.h"
#include "motion/Motion_Path.h"
#include "motion/Sprite_Mask.h"
#include "resources/Resource_Chunks.h"
#include "run/Dialog_Splash.h"
#include "run/Event_Main.h"
#include "run/Event_Raise.h"
#include "run/IO_Main.h"
#include "run/Room_Draw.h"
#include "run/Run_Handle_Collision.h"
#include "run/Run_Room.h"
#include "run/Run_SaveGame.h"
#include "run/Run_TimeLine.h"
#include "run/Run_Trigger.h"
#include "run/Runtime.h"

namespace px {

namespace {

constexpr auto kAlarmKind = KindNumber(EventKind::Alarm);
constexpr auto kStepKind = KindNumber(EventKind::Step);
constexpr auto kKeyboardKind = KindNumber(EventKind::Keyboard);
constexpr auto kKeyPressKind = KindNumber(EventKind::KeyPress);
constexpr auto kKeyReleaseKind = KindNumber(EventKind::KeyRelease);
constexpr auto kMouseKind = KindNumber(EventKind::Mouse);
constexpr auto kOtherEventKind = KindNumber(EventKind::Other);

// Key codes compared with the last key the input state recorded.
constexpr std::int32_t kKeyF1 = 112;
constexpr std::int32_t kKeyEscape = 27;
constexpr std::int32_t kKeyF4 = 115;
constexpr std::int32_t kKeyF5 = 116;
constexpr std::int32_t kKeyF6 = 117;

// ---- Built-in keys ----

void HandleBuiltinKeys(Runtime& rt) {
  InputState& in = rt.input;
  // The chain is if/else, so at most one built-in key acts per step. Each one needs its own
  // setting and zeroes lastKey first, so the same press is not handled again.
  if (rt.settings.keyF1 && in.lastKey == kKeyF1) {
    in.lastKey = 0;
    ShowGameInformation(rt);
    ClearInput(in);
  } else if (rt.settings.keyEsc && in.lastKey == kKeyEscape) {
    in.lastKey = 0;
    RequestGameEnd(rt);
  } else if (rt.settings.keyF4 && in.lastKey == kKeyF4) {
    in.lastKey = 0;
    rt.display.ToggleFullScreen();
  } else if (rt.settings.keyF5F6 && in.lastKey == kKeyF5) {
    in.lastKey = 0;
    SaveGame(rt, KeySaveFileName(rt));
  } else if (rt.settings.keyF5F6 && in.lastKey == kKeyF6) {
    // The load happens here and now; the step goes on in the loaded game.
    in.lastKey = 0;
    // Input is cleared before the load, so flags from before the load do not reach the loaded
    // game.
    ClearInput(in);
    LoadGame(rt, KeySaveFileName(rt));
  }
}

// With no game window, as when headless, the game counts as active. The freeze and the input
// clearing in RunStep then never apply.
bool WindowActive(Runtime& rt) {
  GameWindow* window = rt.display.hasWindow() ? rt.display.window() : nullptr;
  return !window || window->active();
}

// Fills the previous values every event of the step sees. path_positionprevious is clamped to
// 0..1, so 1.3 is stored as 1 and -0.2 as 0.
void RememberPositions(Runtime& rt) {
  for (const auto& inst : rt.world.instances.active()) {
    inst->xprevious = inst->x;
    inst->yprevious = inst->y;
    inst->path_positionprevious = std::clamp(inst->path_position, 0.0, 1.0);
  }
}

// The triggers of the moment, then its step events.
void StepEvents(Runtime& rt, std::int32_t moment) {
  CheckTriggers(rt, moment);
  RaiseEvent(rt, kStepKind, moment);
}

// ---- Alarms ----

void RunAlarms(Runtime& rt) {
  // An alarm below 0 is off. Otherwise it counts down by one each step and fires only on reaching
  // exactly 0. For example, 2 becomes 1 with no event, then 0 with the event, then -1 and off. An
  // alarm the game sets to 0 becomes -1 without firing.
  for (std::int32_t a = 0; a < kAlarmCount; ++a) {
    RaiseEventWhere(rt, kAlarmKind, a, [a](CInstance& inst) {
      std::int32_t& alarm = inst.alarm[static_cast<std::size_t>(a)];
      if (alarm < 0) return false;
      return --alarm == 0;
    });
  }
}

// ---- Keyboard, joystick and mouse events ----

// Raises `kind` for each key whose flag is set, then the no-key or any-key
// event.
void RaiseKeyEvents(Runtime& rt, std::int32_t kind, const std::array<bool, kKeyCount>& a,
                    const std::array<bool, kKeyCount>* b) {
  // A key counts when its flag is set in a, or in b when b is given. One any-key or no-key event
  // always follows the key events.
  bool any = false;
  for (std::int32_t k = kFirstKey; k < kKeyCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!a[i] && !(b && (*b)[i])) continue;
    any = true;
    RaiseEvent(rt, kind, k);
  }
  RaiseEvent(rt, kind, any ? kKeyAny : kKeyNone);
}

void KeyboardEvents(Runtime& rt) {
  const InputState& in = rt.input;
  // Pressed is passed as b, so a key pressed this step raises the keyboard event even when its
  // held flag is not set.
  RaiseKeyEvents(rt, kKeyboardKind, in.held, &in.pressed);
  RaiseKeyEvents(rt, kKeyPressKind, in.pressed, nullptr);
  RaiseKeyEvents(rt, kKeyReleaseKind, in.released, nullptr);
}

void JoystickEvents(Runtime& rt) {
  // Joystick 1 uses mouse event numbers from 16 and joystick 2 from 31. An axis below 20000 or
  // above 44000 raises base to base + 3, and the range between raises nothing. Button b raises
  // base + 5 + b, so button 0 of joystick 2 raises 36.
  for (std::int32_t id = 1; id <= 2; ++id) {
    const JoystickState joy = QueryJoystick(rt, id);
    if (!joy.answers) continue;
    const std::int32_t base = id == 1 ? 16 : 31;
    if (joy.x < 20000) RaiseEvent(rt, kMouseKind, base);
    if (joy.x > 44000) RaiseEvent(rt, kMouseKind, base + 1);
    if (joy.y < 20000) RaiseEvent(rt, kMouseKind, base + 2);
    if (joy.y > 44000) RaiseEvent(rt, kMouseKind, base + 3);
    for (std::int32_t b = 0; b < 8; ++b)
      if (joy.buttons & (1u << b)) RaiseEvent(rt, kMouseKind, base + 5 + b);
  }
}

bool UnderPoint(const Runtime& rt, const CInstance& inst, double x, double y) {
  return PointInInstance(rt.resources, inst, true, x, y);
}

// Reads the mouse position first, so every test in this step uses the same current and previous
// points. For button 2 held, instances under the cursor get event 1 and all get global 51. Pressed
// adds local 5, the global press and 54. Released adds local 8, the global release and 57.
void MouseEvents(Runtime& rt) {
  ReadMousePosition(rt);
  const InputState& in = rt.input;
  const double mx = in.mouseX, my = in.mouseY;
  const double px = in.previousMouseX, py = in.previousMouseY;
  const auto under = [&rt, mx, my](CInstance& inst) { return UnderPoint(rt, inst, mx, my); };
  bool anyButton = false;
  for (std::int32_t b = 1; b <= kMouseButtons; ++b) {
    const auto i = static_cast<std::size_t>(b);
    if (!in.mheld[i] && !in.mpressed[i]) continue;
    anyButton = true;
    RaiseEventWhere(rt, kMouseKind, b - 1, under);
    RaiseEvent(rt, kMouseKind, 49 + b);
  }
  // The no-button event goes only to instances under the cursor, and only when no button is held
  // or pressed.
  if (!anyButton) RaiseEventWhere(rt, kMouseKind, kMouseNoButton, under);
  for (std::int32_t b = 1; b <= kMouseButtons; ++b) {
    if (!in.mpressed[static_cast<std::size_t>(b)]) continue;
    RaiseEventWhere(rt, kMouseKind, b + 3, under);
    RaiseEvent(rt, kMouseKind, kMouseGlobalPress);
    RaiseEvent(rt, kMouseKind, 52 + b);
  }
  for (std::int32_t b = 1; b <= kMouseButtons; ++b) {
    if (!in.mreleased[static_cast<std::size_t>(b)]) continue;
    RaiseEventWhere(rt, kMouseKind, b + 6, under);
    RaiseEvent(rt, kMouseKind, kMouseGlobalRelease);
    RaiseEvent(rt, kMouseKind, 55 + b);
  }
  // Enter and leave compare the instance's shape at the current and the previous mouse point. An
  // instance under both points, or under neither, gets neither event.
  RaiseEventWhere(rt, kMouseKind, kMouseEnter, [&](CInstance& inst) {
    return UnderPoint(rt, inst, mx, my) && !UnderPoint(rt, inst, px, py);
  });
  RaiseEventWhere(rt, kMouseKind, kMouseLeave, [&](CInstance& inst) {
    return UnderPoint(rt, inst, px, py) && !UnderPoint(rt, inst, mx, my);
  });
  if (in.wheelUp) RaiseEvent(rt, kMouseKind, kMouseWheelUp);
  if (in.wheelDown) RaiseEvent(rt, kMouseKind, kMouseWheelDown);
}

// ---- Motion ----

void MoveInstances(Runtime& rt) {
  // The count is taken before the loop, so instances created by an end-of-path event are not moved
  // until the next step. The size check stops the loop if the list shrinks.
  CInstanceList& list = rt.world.instances;
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count && i < list.size(); ++i) {
    CInstance& inst = list.at(i);
    // Most instances have neither friction, gravity nor a path: their
    // calls are skipped inline.
    if (inst.friction != 0 || inst.gravity != 0) ApplyFrictionAndGravity(inst);
    // Friction and gravity change the speeds first, then the path step. The end-of-path event is
    // skipped for an instance that is already deleted.
    if (inst.path_index >= 0 && PathStep(rt, inst) && !inst.deleted)
      PerformEvent(rt, &inst, &inst, kOtherEventKind, kEvEndOfPath);
    // SetPosition is given the resources as well as the new point, and runs only when a speed is
    // nonzero.
    if (inst.hspeed != 0 || inst.vspeed != 0)
      inst.SetPosition(rt.resources, inst.x + inst.hspeed, inst.y + inst.vspeed);
  }
}

// ---- Outside and boundary ----

struct Area {
  double left, top, right, bottom;
};

// With a shape, outside means the bounding box does not touch the area at all. The comparisons are
// inclusive, so bbox_right equal to 0 is still inside a room starting at 0. Without a shape, the
// origin point is tested.
bool Outside(const Runtime& rt, const CInstance& inst, const Area& a) {
  if (HasShape(rt.resources, inst))
    return !(inst.bbox_right >= a.left && inst.bbox_left <= a.right && inst.bbox_bottom >= a.top &&
             inst.bbox_top <= a.bottom);
  return !(inst.x >= a.left && inst.x <= a.right && inst.y >= a.top && inst.y <= a.bottom);
}

// Crossing means any part of the box lies beyond an edge. A box with bbox_left -1 and bbox_right
// 10 crosses the boundary but is not outside. Without a shape, crossing is the same as being
// outside.
bool CrossesBoundary(const Runtime& rt, const CInstance& inst, const Area& a) {
  if (HasShape(rt.resources, inst))
    return !(inst.bbox_left >= a.left && inst.bbox_right <= a.right && inst.bbox_top >= a.top &&
             inst.bbox_bottom <= a.bottom);
  return Outside(rt, inst, a);
}

void AreaEvents(Runtime& rt, std::int32_t outside, std::int32_t boundary, const Area& area) {
  RaiseEventWhere(rt, kOtherEventKind, outside,
                  [&](CInstance& inst) { return Outside(rt, inst, area); });
  RaiseEventWhere(rt, kOtherEventKind, boundary,
                  [&](CInstance& inst) { return CrossesBoundary(rt, inst, area); });
}

void OutsideAndBoundaryEvents(Runtime& rt) {
  const CRoom* room = CurrentRoomData(rt);
  if (!room) return;
  // The room area runs from 0,0 to its width and height. Each visible view adds its own pair of
  // events, numbered from the view-0 event by view index, but only when views are enabled.
  AreaEvents(rt, kEvOutside, kEvBoundary, {0, 0, double(room->width), double(room->height)});
  if (!room->views_enabled) return;
  for (std::int32_t v = 0; v < CRoom::kViews; ++v) {
    const CView& view = room->views[static_cast<std::size_t>(v)];
    if (!view.visible) continue;
    AreaEvents(rt, kEvOutsideView0 + v, kEvBoundaryView0 + v,
               {double(view.xview), double(view.yview), double(view.xview + view.wview),
                double(view.yview + view.hview)});
  }
}

// ---- After the events ----

void ScrollLayers(Runtime& rt) {
  // Layers move after the room is drawn, so the frame shows them at their place before this step's
  // scroll.
  CRoom* room = CurrentRoomData(rt);
  if (!room) return;
  for (CBack& layer : room->layers) {
    layer.x += layer.hspeed;
    layer.y += layer.vspeed;
  }
}

// The wrap subtracts the image count once. With 4 images, index 3.5 and speed 0.75, the index
// becomes 4.25; floor 4 is at least 4, so it becomes 0.25 and the animation-end event runs. As in
// MoveInstances, instances created during the loop are not animated this step.
void Animate(Runtime& rt) {
  CInstanceList& list = rt.world.instances;
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count && i < list.size(); ++i) {
    CInstance& inst = list.at(i);
    inst.image_index += inst.image_speed;
    const CSprite* sprite = rt.resources.sprites.get(inst.sprite_index);
    const double images = sprite ? double(sprite->images.size()) : 0.0;
    if (std::floor(inst.image_index) >= images) {
      inst.image_index -= images;
      // Objects without the event skip the call.
      if (rt.world.eventLists.has(kOtherEventKind, kEvAnimationEnd, inst.object_index))
        PerformEvent(rt, &inst, &inst, kOtherEventKind, kEvAnimationEnd);
    }
  }
}

}  // namespace

void RunStep(Runtime& rt) {
  // With freezeInactive, a step taken while the window is inactive does nothing at all, not even
  // the built-in keys.
  if (rt.settings.freezeInactive && !WindowActive(rt)) return;
  HandleBuiltinKeys(rt);
  UpdateSplashWindow(rt);
  // Escape, F6 or the splash can leave a change waiting, and then no event of this step runs.
  if (ChangePending(rt)) return;
  // An inactive window without the freeze setting still steps, but the game gets no input.
  if (!WindowActive(rt)) ClearInput(rt.input);
  RememberPositions(rt);

  // Each phase that raises events ends the step when a change waits.
  void (*const phases[])(Runtime&) = {
      [](Runtime& r) { StepEvents(r, kEvStepBegin); },
      AdvanceTimeLines,
      RunAlarms,
      KeyboardEvents,
      JoystickEvents,
      MouseEvents,
      [](Runtime& r) { StepEvents(r, kEvStepNormal); },
      MoveInstances,
      OutsideAndBoundaryEvents,
      CollisionEvents,
      [](Runtime& r) { StepEvents(r, kEvStepEnd); },
  };
  for (auto phase : phases) {
    phase(rt);
    if (ChangePending(rt)) return;
  }
  // Particles update only after all event phases have run and no change is waiting.
  rt.particles.particles.UpdateAll();

  // Deleted instances are purged before drawing, so they are neither drawn nor animated.
  rt.world.instances.Purge(rt.resources);
  if (rt.display.automaticDraw) DrawRoom(rt);
  ScrollLayers(rt);
  Animate(rt);
  ++rt.run.cursorFrame;
  // Clearing the pressed and released edges last lets every phase of the step see the same flags.
  ClearStepEdges(rt.input);
}

}  // namespace px
