/*
 * Keeps the state of debug mode and builds its texts. That state covers watches, the information
 * windows for globals, locals, all instances and messages, the status line, and the cached
 * compiled code for built-in variable names. Values are found by compiling code and running it
 * against an instance, often a temporary one. The results are formatted into padded lines ending
 * in CR LF. RefreshDebug recomputes the status, the watches and every visible text except the
 * messages, which grow as AddDebugMessage is called. The run commands check CanRun, CanPause or
 * CanStop before changing the run's paused and running flags.
 */
#include "run/Debug_State.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <utility>

#include "code/Code_Exec.h"
#include "motion/Sprite_Mask.h"
#include "platform/Platform_DebugWindow.h"
#include "run/Debug_Commands.h"
#include "run/Run_Error.h"
#include "run/Run_Room.h"
#include "run/Run_Stepping.h"
#include "run/Runtime.h"
#include "world/Instance_Class.h"

namespace px {

namespace {

// The built-in variables the Global Variables text lists; an empty name
// stands for a separator line.
constexpr std::string_view kGlobalNames[] = {"mouse_x",
                                             "mouse_y",
                                             "mouse_button",
                                             "mouse_lastbutton",
                                             "keyboard_key",
                                             "keyboard_lastkey",
                                             "keyboard_lastchar",
                                             "keyboard_string",
                                             "",
                                             "score",
                                             "lives",
                                             "health",
                                             "room",
                                             "room_width",
                                             "room_height",
                                             "room_speed",
                                             "room_persistent",
                                             "cursor_sprite",
                                             "",
                                             "working_directory",
                                             "temp_directory",
                                             "program_directory",
                                             "secure_mode",
                                             "error_occurred",
                                             "error_last",
                                             ""};

// The built-in variables of an instance the Local Variables text lists.
constexpr std::string_view kLocalNames[] = {"x",
                                            "y",
                                            "direction",
                                            "speed",
                                            "hspeed",
                                            "vspeed",
                                            "friction",
                                            "gravity",
                                            "gravity_direction",
                                            "",
                                            "id",
                                            "object_index",
                                            "sprite_index",
                                            "image_index",
                                            "image_single",
                                            "image_speed",
                                            "image_xscale",
                                            "image_yscale",
                                            "mask_index",
                                            "solid",
                                            "visible",
                                            "persistent",
                                            "depth",
                                            "",
                                            "path_index",
                                            "path_position",
                                            "path_orientation",
                                            "path_scale",
                                            ""};

// Objects never carry this name, so a window that follows an id matches no
// object by name.
constexpr const char* kNoObjectName = "##########";

// Every byte up to and including the space counts as blank, control characters included.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Example: " +42 " gives 42. "4x", "", "+" and values outside int32 give nothing, because
// from_chars must consume the whole text without error.
std::optional<std::int32_t> Integer(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// Example: 0.25 at scale 1e2 gives 25, which is whole, so two decimals show it exactly.
bool WholeAt(double a, double scale) {
  const double scaled = a * scale;
  return std::fabs(scaled - std::round(scaled)) < 1e-12;
}

std::string Fixed(double a, int decimals) {
  // Big enough for "%f" of the largest double with the ten decimals DebugValueText asks for at
  // most.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, a);
  std::string text(buffer);
  // Negative zero and values that round to it show without the sign.
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

// Evaluates the code with the given self and other; a failure gives
// kWatchRunError and records nothing.
std::string Evaluate(Runtime& rt, CInstanceBase& self, const CCode& code) {
  // A watch whose code did not compile shows kCompileError instead of running.
  if (!code.compiled()) return kCompileError;
  RValue value;
  if (!ExecuteCode(rt, &self, &self, code, value)) {
    rt.code.error.pending = false;
    return kWatchRunError;
  }
  return DebugValueText(value);
}

// Separators are skipped, so there is one code per non-empty name. A name that fails to compile is
// still kept, which keeps the codes aligned with the names NamedLines walks.
std::vector<CCode> CompileNames(Runtime& rt, std::span<const std::string_view> names) {
  std::vector<CCode> codes;
  for (const std::string_view name : names) {
    if (name.empty()) continue;
    codes.emplace_back(name, true);
    if (!codes.back().Compile(rt)) rt.code.error.pending = false;
  }
  return codes;
}

// The value is wrapped as a string so DebugVariableLine prints it unchanged after the name.
std::string NameLine(std::string_view name, std::string_view value) {
  RValue v;
  v.setString(std::string(value));
  return DebugVariableLine(name, v);
}

// The listed built-in variables of `self`, compiled on first use.
std::string NamedLines(Runtime& rt, CInstanceBase& self, std::span<const std::string_view> names,
                       std::vector<CCode>& codes) {
  // The codes are compiled once and kept in the DebugState vector passed in, so later texts reuse
  // them.
  if (codes.empty()) codes = CompileNames(rt, names);
  std::string text;
  std::size_t c = 0;
  for (const std::string_view name : names)
    text += name.empty() ? DebugSeparatorLine() : NameLine(name, Evaluate(rt, self, codes[c++]));
  return text;
}

std::string VariableLines(Runtime& rt, const CVariableList& list) {
  std::string text;
  for (const RVariable& var : list.entries())
    text += DebugVariableLine(VariableName(rt.vars, var.index), var.value);
  return text;
}

// Returns the first non-deleted active instance matching by id or by object name. A window opened
// on an id carries kNoObjectName, so it can only match by id.
CInstance* FindFollowed(Runtime& rt, const DebugInfo& info) {
  for (const auto& inst : rt.world.instances.active()) {
    if (inst->deleted) continue;
    if (inst->id == info.instanceId) return inst.get();
    if (rt.resources.objects.name(inst->object_index) == info.objectName) return inst.get();
  }
  return nullptr;
}

// The last containing instance in the active list wins. The text is empty when the mouse is over
// none.
std::string MouseId(Runtime& rt) {
  const double x = rt.input.mouseX;
  const double y = rt.input.mouseY;
  const CInstance* found = nullptr;
  for (const auto& inst : rt.world.instances.active())
    if (!inst->deleted && PointInInstance(rt.resources, *inst, true, x, y)) found = inst.get();
  return found ? "mouse id: " + std::to_string(found->id) : "";
}

// On a failed compile the code is left null, and EvaluateWatches then shows kCompileError for the
// watch.
void CompileWatch(Runtime& rt, DebugWatch& watch) {
  watch.code = std::make_unique<CCode>(watch.expression, true);
  if (!watch.code->Compile(rt)) {
    rt.code.error.pending = false;
    watch.code.reset();
  }
}

}  // namespace

DebugState::DebugState()
    : globals{"Global Variables", "", false, -1, ""},
      instances{"All Instances", "", false, -1, ""},
      messages{"Messages", "", false, -1, ""} {
  // The windows never move: a shown window stays where its caller holds it.
  locals.reserve(kMaxLocalWindows);
}
DebugState::~DebugState() = default;

// Created on first use, so every caller of Debug() may assume the state exists.
DebugState& Debug(Runtime& rt) {
  if (!rt.debug) rt.debug = MakeOwnedState<DebugState>();
  return *rt.debug;
}

// ---- Texts ----

std::string DebugValueText(const RValue& v) {
  if (v.isString()) return v.str();
  const double a = v.real;
  if (WholeAt(a, 1)) return Fixed(a, 0);
  constexpr std::pair<double, int> kScales[] = {{1e2, 2}, {1e4, 4}, {1e6, 6}, {1e8, 8}};
  for (const auto& [scale, decimals] : kScales)
    if (WholeAt(a, scale)) return Fixed(a, decimals);
  return Fixed(a, 10);
}

// Example: name "x" with value 12 gives "x:" padded with spaces to 20 characters, then "12\r\n". A
// name of 19 or more characters gets no padding.
std::string DebugVariableLine(std::string_view name, const RValue& v) {
  std::string line(name);
  line += ':';
  if (line.size() < 20) line.resize(20, ' ');
  line += DebugValueText(v);
  std::erase(line, '\0');
  return line + "\r\n";
}

std::string DebugSeparatorLine() {
  return std::string(32, '_') + "\r\n";
}

// ---- Watches ----

void AddWatch(Runtime& rt, std::string_view expression) {
  // An empty expression adds nothing. One that fails to compile is still added and shows the
  // compile error.
  if (expression.empty()) return;
  DebugWatch& watch = Debug(rt).watches.emplace_back();
  watch.expression = expression;
  CompileWatch(rt, watch);
}

void ChangeWatch(Runtime& rt, std::size_t row, std::string_view expression) {
  std::vector<DebugWatch>& watches = Debug(rt).watches;
  // A row past the end adds a new watch. An empty expression leaves an existing row as it is.
  if (row >= watches.size()) return AddWatch(rt, expression);
  if (expression.empty()) return;
  watches[row].expression = expression;
  CompileWatch(rt, watches[row]);
}

void DeleteWatch(Runtime& rt, std::size_t row) {
  std::vector<DebugWatch>& watches = Debug(rt).watches;
  if (row < watches.size()) watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(row));
}

void ClearWatches(Runtime& rt) {
  Debug(rt).watches.clear();
}

// Accepts LF or CR LF line ends and skips blank lines. Other lines are added as they stand,
// untrimmed, after the watches already present.
void LoadWatches(Runtime& rt, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!Trim(line).empty()) AddWatch(rt, line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::string SaveWatches(const Runtime& rt) {
  std::string text;
  if (!rt.debug) return text;
  // One expression per CR LF line, the form LoadWatches reads back.
  for (const DebugWatch& watch : rt.debug->watches) text += watch.expression + "\r\n";
  return text;
}

void EvaluateWatches(Runtime& rt) {
  for (DebugWatch& watch : Debug(rt).watches) {
    if (!watch.code) {
      watch.value = kCompileError;
      continue;
    }
    // Each watch runs against its own temporary instance, created fresh every time the watches are
    // evaluated.
    CInstance temporary(rt.resources, 0, 0, 0, 0);
    watch.value = Evaluate(rt, temporary, *watch.code);
  }
}

// ---- Information texts ----

std::string GlobalVariablesText(Runtime& rt) {
  // The global built-ins are read through a temporary instance, then the game's global variables
  // follow.
  CInstance temporary(rt.resources, 0, 0, 0, 0);
  return NamedLines(rt, temporary, kGlobalNames, Debug(rt).globalNames) +
         VariableLines(rt, rt.vars.globals);
}

std::string LocalVariablesText(Runtime& rt, const DebugInfo& info) {
  CInstance* inst = FindFollowed(rt, info);
  // The followed instance may have been destroyed since the window was opened; its text then reads
  // kNoSuchInstance.
  if (!inst) return kNoSuchInstance;
  return NamedLines(rt, *inst, kLocalNames, Debug(rt).localNames) +
         VariableLines(rt, inst->variables);
}

std::string AllInstancesText(Runtime& rt) {
  std::string text = "   Id     Object Name    Sprite Name\r\n" + std::string(36, '_') + "\r\n";
  char line[128];
  for (const auto& inst : rt.world.instances.active()) {
    if (inst->deleted) continue;
    // Columns are right-aligned; names longer than 14 characters are not cut, so they push the
    // line wider.
    std::snprintf(line, sizeof line, "%6d %14s %14s\r\n", inst->id,
                  rt.resources.objects.name(inst->object_index).c_str(),
                  rt.resources.sprites.name(inst->sprite_index).c_str());
    text += line;
  }
  return text;
}

DebugInfo FollowInfo(std::string_view answer) {
  DebugInfo info;
  info.caption = "Local Variables for " + std::string(answer);
  // Example: "100005" follows instance 100005. "obj_player" follows the first instance of the
  // object with that name, trimmed. The caption keeps the answer as typed.
  if (const auto id = Integer(answer)) {
    info.instanceId = *id;
    info.objectName = kNoObjectName;
  } else {
    info.objectName = std::string(Trim(answer));
  }
  return info;
}

void ShowGlobalVariables(Runtime& rt) {
  Debug(rt).globals.visible = true;
  RefreshDebug(rt);
}

void ShowAllInstances(Runtime& rt) {
  Debug(rt).instances.visible = true;
  RefreshDebug(rt);
}

void ShowMessages(Runtime& rt) {
  Debug(rt).messages.visible = true;
  RefreshDebug(rt);
}

DebugInfo* ShowLocalVariables(Runtime& rt, std::string_view answer) {
  std::vector<DebugInfo>& locals = Debug(rt).locals;
  DebugInfo* window = nullptr;
  // A hidden window is reused before a new one is added. Null is returned when all
  // kMaxLocalWindows are shown.
  for (DebugInfo& info : locals)
    if (!info.visible) {
      window = &info;
      break;
    }
  if (!window) {
    if (locals.size() >= kMaxLocalWindows) return nullptr;
    window = &locals.emplace_back();
  }
  *window = FollowInfo(answer);
  window->visible = true;
  RefreshDebug(rt);
  return window;
}

void AddDebugMessage(Runtime& rt, std::string_view text) {
  // Each message goes to the runtime's list and to the Messages text, with a blank line after each
  // one.
  rt.debugMessages.emplace_back(text);
  std::string& memo = Debug(rt).messages.text;
  memo += text;
  memo += "\r\n\r\n";
}

void RefreshDebug(Runtime& rt) {
  DebugState& d = Debug(rt);
  // The three status fields are frames per second, the instance count, and the instance under the
  // mouse.
  d.status[0] = std::to_string(rt.run.fps) + " fps";
  d.status[1] = std::to_string(rt.world.instances.size()) + " inst";
  d.status[2] = MouseId(rt);
  EvaluateWatches(rt);
  // Only visible windows are rebuilt. The Messages text is left as AddDebugMessage built it.
  if (d.globals.visible) d.globals.text = GlobalVariablesText(rt);
  for (DebugInfo& info : d.locals)
    if (info.visible) info.text = LocalVariablesText(rt, info);
  if (d.instances.visible) d.instances.text = AllInstancesText(rt);
}

// ---- Commands ----

bool CanRun(const Runtime& rt) {
  return rt.run.running && rt.run.paused;
}

bool CanPause(const Runtime& rt) {
  return rt.run.running && !rt.run.paused;
}

bool CanStop(const Runtime& rt) {
  return rt.run.running;
}

void DebugRun(Runtime& rt) {
  if (CanRun(rt)) rt.run.paused = false;
}

void DebugPause(Runtime& rt) {
  if (CanPause(rt)) rt.run.paused = true;
}

void DebugStep(Runtime& rt) {
  // Allowed only while paused; one step runs and the flag is left paused.
  if (CanRun(rt)) RunSingleStep(rt);
}

void DebugRestart(Runtime& rt) {
  if (!CanStop(rt)) return;
  RequestGameRestart(rt);
  // Unpausing lets the game loop run and carry out the requested restart.
  rt.run.paused = false;
}

void DebugStop(Runtime& rt) {
  if (!CanStop(rt)) return;
  if (rt.run.paused) {
    // The loop is not running: the game ends here, its end events included.
    GameEnd(rt);
    rt.run.running = false;
  } else {
    // The loop ends the game after the step it is in.
    RequestGameEnd(rt);
  }
  rt.run.paused = false;
}

bool DebugExecute(Runtime& rt, std::string_view text) {
  DebugState& d = Debug(rt);
  // Kept even when the code does not compile, so the window can offer it again.
  d.lastCode = text;
  CCode code(text, false);
  if (!code.Compile(rt)) {
    rt.code.error.pending = false;
    return false;
  }
  CInstance temporary(rt.resources, 0, 0, 0, 0);
  RValue result;
  // The code runs against a temporary instance and its result is discarded; true means only that
  // it compiled.
  RunCode(rt, &temporary, &temporary, code, result);
  return true;
}

bool DebugSetSpeed(Runtime& rt, std::string_view answer) {
  const auto speed = Integer(answer);
  CRoom* room = CurrentRoomData(rt);
  // A speed below 1 would stop the game's clock; it is refused like text.
  if (!speed || *speed < 1 || !room) return false;
  // Example: "30" sets the current room's speed to 30; "0", "-5" and "fast" leave it unchanged and
  // return false.
  room->speed = *speed;
  return true;
}

}  // namespace px
