// Debug command files for --debug-commands: one command a line, "STEP
// COMMAND [ARGUMENT]", carried out at the end of that step (step 0: before
// the first); while the game is paused the commands follow one another at
// once. docs/debugging.md has the format and the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace px {

struct Runtime;

enum class DebugCommandKind {
  Run,
  Pause,
  Step,
  Restart,
  Stop,
  Watch,
  Unwatch,
  Execute,
  Speed,
  DumpGlobals,
  DumpInstance,
  DumpInstances,
  DumpMessages,
  DumpWatches,
};

struct DebugCommand {
  std::int64_t step = 0;
  DebugCommandKind kind = DebugCommandKind::Run;
  // The expression, code, speed or instance; empty for the others.
  std::string argument;
  // The command as written (after the step number), for the output.
  std::string text;
};

struct DebugCommandFile {
  // In the order of the file; their steps never decrease.
  std::vector<DebugCommand> commands;
  // The next command to carry out.
  std::size_t next = 0;
  // Where watches and dumps are written; null: nowhere.
  std::ostream* out = nullptr;
  // "NAME:LINE: what is wrong" when the text is not a command file.
  std::string error;
};

inline constexpr std::size_t kMaxDebugCommandLine = 4096;
inline constexpr std::size_t kMaxDebugCommandFile = std::size_t{1} << 20;

// Reads a command file's text; `name` is the file name errors give.
DebugCommandFile ParseDebugCommands(std::string_view text, std::string_view name);
// Reads and parses the file at `path` (at most kMaxDebugCommandFile bytes).
DebugCommandFile LoadDebugCommands(const std::string& path);

// Hands the commands to the run; they are carried out when the game is in
// debug mode.
void SetDebugCommands(Runtime& rt, DebugCommandFile file);
// Carries out the commands due now: those for the steps done so far while
// the game runs, the next one whatever its step while it is paused. False
// when none was due.
bool CarryOutDebugCommands(Runtime& rt);
// Whether the file has commands left (false without a file).
bool DebugCommandsLeft(const Runtime& rt);
// Writes each watch and its value, "[step N] EXPRESSION = VALUE".
void WriteWatches(Runtime& rt);

}  // namespace px
