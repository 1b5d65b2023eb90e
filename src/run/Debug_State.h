// Debug mode: the watch list, the information texts (global variables, the
// locals of an instance, all instances, messages), the status panels and the
// run commands (run, pause, step, restart, stop, execute code, set speed).
// The debug window and the headless command file both work through these.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Main.h"

namespace px {

struct Runtime;
class DebugWindow;
struct DebugCommandFile;

inline constexpr const char* kDebugCaption = "Debug Information";
inline constexpr const char* kCompileError = "COMPILE ERROR";
inline constexpr const char* kNoSuchInstance = "NO SUCH INSTANCE EXISTS";
// The value a watch shows when it compiled but failed while running.
inline constexpr const char* kWatchRunError = "ERROR";
inline constexpr std::size_t kMaxLocalWindows = 100;

// One row of the watch list: the expression as typed, its compiled form
// (null when it does not compile) and the value shown.
struct DebugWatch {
  std::string expression;
  std::unique_ptr<CCode> code;
  std::string value;
};

// An information window's text and whether it is shown. The locals windows
// also keep the instance they follow: an id (−1 for none) or an object name.
struct DebugInfo {
  std::string caption;
  std::string text;
  bool visible = false;
  std::int32_t instanceId = -1;
  std::string objectName;
};

struct DebugState {
  DebugState();
  ~DebugState();
  DebugState(const DebugState&) = delete;
  DebugState& operator=(const DebugState&) = delete;

  // The watch rows, without the header and the empty last row.
  std::vector<DebugWatch> watches;
  // The code last executed, offered again the next time.
  std::string lastCode;
  // Frames per second, instance count, mouse id.
  std::array<std::string, 3> status;
  DebugInfo globals;
  DebugInfo instances;
  DebugInfo messages;
  // At most kMaxLocalWindows, reserved up front so they never move.
  std::vector<DebugInfo> locals;
  // The built-in variables the information texts list, compiled once.
  std::vector<CCode> globalNames;
  std::vector<CCode> localNames;
  // The window drawn beside the game; null while there is none.
  std::unique_ptr<DebugWindow> window;
  // The commands of --debug-commands and how far they have been carried out.
  std::unique_ptr<DebugCommandFile> commands;
  // Whether the game has been seen before its first step.
  bool started = false;
};

// The run's debug state, made when first asked for.
DebugState& Debug(Runtime& rt);

// ---- Texts ----

// A value as the debug windows show it: a string as is; a real as an
// integer when whole, else with the fewest of 2, 4, 6, 8 decimals that
// hold it, else with 10.
std::string DebugValueText(const RValue& v);
// name + ":" padded with blanks to 20 characters, the value, CR LF; NUL
// characters dropped.
std::string DebugVariableLine(std::string_view name, const RValue& v);
// 32 underscores and CR LF.
std::string DebugSeparatorLine();

// ---- Watches ----

// Adds a row before the empty last row; an empty expression adds nothing.
void AddWatch(Runtime& rt, std::string_view expression);
// Replaces the expression of row `row`; the empty last row (row == count)
// adds one instead. An empty expression changes nothing.
void ChangeWatch(Runtime& rt, std::size_t row, std::string_view expression);
// Removes row `row`; the empty last row cannot be removed.
void DeleteWatch(Runtime& rt, std::size_t row);
void ClearWatches(Runtime& rt);
// Each line of the text becomes a row, appended (blank lines are skipped).
void LoadWatches(Runtime& rt, std::string_view text);
// Each expression on its own line, CR LF ended.
std::string SaveWatches(const Runtime& rt);
// Evaluates every watch with a fresh temporary instance as self and other.
// A run-time failure shows kWatchRunError in the row and is not reported,
// so a watch can never stop the game or raise an error every step.
void EvaluateWatches(Runtime& rt);

// ---- Information texts ----

// The texts of the information windows as a refresh makes them.
std::string GlobalVariablesText(Runtime& rt);
// The locals of the first instance, not deleted, with the window's id or
// of the object of its object name; kNoSuchInstance when there is none.
std::string LocalVariablesText(Runtime& rt, const DebugInfo& info);
std::string AllInstancesText(Runtime& rt);
// A locals window for an answer: an integer is an instance id, other text
// an object name.
DebugInfo FollowInfo(std::string_view answer);

void ShowGlobalVariables(Runtime& rt);
void ShowAllInstances(Runtime& rt);
void ShowMessages(Runtime& rt);
// An integer answer follows that instance id, other text the first instance
// of the object of that name. Null when 100 locals windows are already
// shown (no new one is made).
DebugInfo* ShowLocalVariables(Runtime& rt, std::string_view answer);
// The texts of show_debug_message: the text and an empty line, appended.
void AddDebugMessage(Runtime& rt, std::string_view text);

// The status panels, the watches and every shown information text.
void RefreshDebug(Runtime& rt);

// ---- Commands ----

// Which commands are enabled now.
bool CanRun(const Runtime& rt);    // running and paused
bool CanPause(const Runtime& rt);  // running and not paused
bool CanStop(const Runtime& rt);   // running (also restart)

void DebugRun(Runtime& rt);
void DebugPause(Runtime& rt);
// One step as the game loop takes it, while paused.
void DebugStep(Runtime& rt);
void DebugRestart(Runtime& rt);
// Ends the game: at once when paused, else after the current step.
void DebugStop(Runtime& rt);
// Compiles the code as a program and runs it with a fresh temporary
// instance; false after a compile error (run-time errors are reported the
// usual way).
bool DebugExecute(Runtime& rt, std::string_view code);
// An integer answer becomes the current room's speed; false for anything
// else (nothing changes then).
bool DebugSetSpeed(Runtime& rt, std::string_view answer);

// ---- The run ----

// Called by the step loop at the end of every step in debug mode: the
// refresh, and the commands due at this step.
void DebugEndOfStep(Runtime& rt);
// Called once when the game has started, before its first step: the
// refresh, and the commands for step 0.
void DebugBeforeFirstStep(Runtime& rt);
// Runs the game. In debug mode the window is opened, and while the game is
// paused the window's or the command file's commands are taken until the
// game is no longer running; otherwise it is RunGame (debug commands are
// ignored, with a warning).
void RunGameDebugging(Runtime& rt);

}  // namespace px
