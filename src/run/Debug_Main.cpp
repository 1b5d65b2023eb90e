// Debug mode's part in the run: the refresh at the end of every step, the
// debug window kept current, and the wait while the game is paused.
#include <fstream>
#include <iostream>

#include "platform/Platform_DebugWindow.h"
#include "run/Debug_Commands.h"
#include "run/Debug_State.h"
#include "run/IO_Main.h"
#include "run/Run_Main.h"
#include "run/Runtime.h"

namespace px {

namespace {

// How often the window is kept current while the game is paused.
constexpr std::int64_t kPausedTickMicros = 50'000;

bool HasWindow(const DebugState& d) {
  return d.window && d.window->open();
}

DebugWindowView MakeView(Runtime& rt) {
  DebugState& d = Debug(rt);
  DebugWindowView view;
  view.status = d.status;
  for (const DebugWatch& w : d.watches) view.watches.emplace_back(w.expression, w.value);
  auto add = [&](const DebugInfo& info) {
    if (info.visible) view.infos.push_back({info.caption, info.text});
  };
  add(d.globals);
  for (const DebugInfo& info : d.locals) add(info);
  add(d.instances);
  add(d.messages);
  view.canRun = CanRun(rt);
  view.canPause = CanPause(rt);
  view.canStop = CanStop(rt);
  view.lastCode = d.lastCode;
  const CRoom* room = CurrentRoomData(rt);
  view.roomSpeed = room ? room->speed : 0;
  return view;
}

// The information window at a position of the view's list.
DebugInfo* InfoAt(DebugState& d, std::size_t index) {
  std::vector<DebugInfo*> shown;
  if (d.globals.visible) shown.push_back(&d.globals);
  for (DebugInfo& info : d.locals)
    if (info.visible) shown.push_back(&info);
  if (d.instances.visible) shown.push_back(&d.instances);
  if (d.messages.visible) shown.push_back(&d.messages);
  return index < shown.size() ? shown[index] : nullptr;
}

// A watch file of at most 1 MB; a larger one is read no further.
std::string ReadWatchFile(const std::string& path) {
  constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
  std::ifstream in(path, std::ios::binary);
  std::string text(kMaxBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

void CarryOutRequest(Runtime& rt, const DebugRequest& r) {
  using K = DebugRequestKind;
  switch (r.kind) {
    case K::Run:
      return DebugRun(rt);
    case K::Pause:
      return DebugPause(rt);
    case K::Step:
      return DebugStep(rt);
    case K::Restart:
      return DebugRestart(rt);
    case K::Stop:
      return DebugStop(rt);
    case K::AddWatch:
      AddWatch(rt, r.text);
      break;
    case K::ChangeWatch:
      ChangeWatch(rt, r.row, r.text);
      break;
    case K::DeleteWatch:
      return DeleteWatch(rt, r.row);
    case K::ClearWatches:
      return ClearWatches(rt);
    case K::LoadWatches:
      LoadWatches(rt, ReadWatchFile(r.text));
      break;
    case K::SaveWatches:
      std::ofstream(r.text, std::ios::binary) << SaveWatches(rt);
      return;
    case K::Execute:
      if (!DebugExecute(rt, r.text))
        rt.platform.messageBox(kCompileError, kDebugCaption, Buttons::Ok, MessageIcon::Error);
      return;
    case K::SetSpeed:
      DebugSetSpeed(rt, r.text);
      return;
    case K::ShowGlobals:
      return ShowGlobalVariables(rt);
    case K::ShowInstances:
      return ShowAllInstances(rt);
    case K::ShowLocals:
      ShowLocalVariables(rt, r.text);
      return;
    case K::ShowMessages:
      return ShowMessages(rt);
    case K::HideInfo:
      if (DebugInfo* info = InfoAt(Debug(rt), r.row)) info->visible = false;
      return;
    case K::SaveInfo:
      if (DebugInfo* info = InfoAt(Debug(rt), r.row))
        std::ofstream(r.text, std::ios::binary) << info->text;
      return;
  }
  // Adding, changing and loading watches show their values at once.
  RefreshDebug(rt);
}

// Draws the window and carries out what the user asked for.
void ServeWindow(Runtime& rt) {
  DebugState& d = Debug(rt);
  if (!HasWindow(d)) return;
  d.window->update(MakeView(rt));
  for (const DebugRequest& r : d.window->takeRequests()) CarryOutRequest(rt, r);
}

}  // namespace

void DebugEndOfStep(Runtime& rt) {
  RefreshDebug(rt);
  WriteWatches(rt);
  ServeWindow(rt);
  if (!rt.run.paused) CarryOutDebugCommands(rt);
}

void DebugBeforeFirstStep(Runtime& rt) {
  DebugState& d = Debug(rt);
  if (d.started) return;
  d.started = true;
  DebugEndOfStep(rt);
}

void RunGameDebugging(Runtime& rt) {
  if (!rt.flags.debugFlag) {
    if (DebugCommandsLeft(rt))
      std::cerr << "pxrun: the game is not built for debugging; its debug commands are ignored\n";
    RunGame(rt);
    return;
  }
  DebugState& d = Debug(rt);
  if (!d.window) d.window = CreateDebugWindow(rt.platform.headless());
  RunGame(rt);
  while (rt.run.running) {
    if (!rt.run.paused) {
      RunGame(rt);
      continue;
    }
    if (CarryOutDebugCommands(rt)) continue;
    // Paused with nothing left that could resume the game: it ends as
    // with Stop, so that a run never waits for ever.
    if (!HasWindow(d) || rt.terminateRequested) {
      DebugStop(rt);
      break;
    }
    HandleWindowMessages(rt);
    ServeWindow(rt);
    rt.platform.waitMicros(kPausedTickMicros);
  }
}

}  // namespace px
