/*
 * Parses debug command files and carries their commands out against a running game.
 * LoadDebugCommands reads a bounded file and hands its text to ParseDebugCommands. That function
 * checks each line and turns it into a DebugCommand through ParseLine, requiring step numbers that
 * never decrease. SetDebugCommands stores the result in the run's debug state.
 * CarryOutDebugCommands then advances the file's `next` index at step ends or while paused, and
 * dispatches each command through CarryOut. Watch values and dumps go to the file's output stream
 * when one is set.
 */
#include "run/Debug_Commands.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <span>
#include <tuple>
#include <utility>

#include "run/Debug_State.h"
#include "run/Runner_TextLine.h"
#include "run/Runtime.h"

namespace px {

namespace {

using Kind = DebugCommandKind;

// What each command is called and what it takes after its name.
enum class Takes { Nothing, Rest, Speed };
// A command word, the command kind it produces, and what it accepts after the word.
struct CommandWord {
  std::string_view name;
  Kind kind;
  Takes takes;
};
// "dump" is not in this table; ParseLine recognises it and looks up its second word in kDumps.
constexpr CommandWord kCommands[] = {
    {"run", Kind::Run, Takes::Nothing},      {"pause", Kind::Pause, Takes::Nothing},
    {"step", Kind::Step, Takes::Nothing},    {"restart", Kind::Restart, Takes::Nothing},
    {"stop", Kind::Stop, Takes::Nothing},    {"watch", Kind::Watch, Takes::Rest},
    {"unwatch", Kind::Unwatch, Takes::Rest}, {"execute", Kind::Execute, Takes::Rest},
    {"speed", Kind::Speed, Takes::Speed},
};
constexpr CommandWord kDumps[] = {
    {"globals", Kind::DumpGlobals, Takes::Nothing},
    {"instance", Kind::DumpInstance, Takes::Rest},
    {"instances", Kind::DumpInstances, Takes::Nothing},
    {"messages", Kind::DumpMessages, Takes::Nothing},
    {"watches", Kind::DumpWatches, Takes::Nothing},
};

// Strips from both ends whatever IsLineBlank counts as blank.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsLineBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsLineBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The first word of the text and what follows it, blanks trimmed.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view s) {
  s = TrimBlanks(s);
  std::size_t i = 0;
  while (i < s.size() && !IsLineBlank(s[i])) ++i;
  // Example: "  12 watch x " gives {"12", "watch x"}; text with no blank gives the whole word and
  // an empty rest.
  return {s.substr(0, i), TrimBlanks(s.substr(i))};
}

// A word in quotes; a long one is cut, so a bad line is never echoed whole.
std::string QuotedWord(std::string_view word) {
  constexpr std::size_t kShown = 80;
  // Example: a 100-character word shows as its first 80 characters followed by "...", all in
  // quotes.
  if (word.size() > kShown) return "'" + std::string(word.substr(0, kShown)) + "...'";
  return "'" + std::string(word) + "'";
}

// Both empty for a blank or comment line; a command when the line parsed; a non-empty error
// otherwise.
struct LineResult {
  std::optional<DebugCommand> command;
  std::string error;
};

LineResult Fail(std::string message) {
  return {std::nullopt, std::move(message)};
}

// Linear search by exact name; null when no entry matches.
const CommandWord* Find(std::span<const CommandWord> words, std::string_view name) {
  const auto it = std::find_if(words.begin(), words.end(),
                               [&](const CommandWord& w) { return w.name == name; });
  return it == words.end() ? nullptr : &*it;
}

// Example: "10 dump instance 100004" gives step 10 and name "dump", then "instance" with argument
// "100004". The result is DumpInstance with argument "100004" and text "dump instance 100004".
LineResult ParseLine(std::string_view line) {
  // A comment is a line whose first non-blank character is '#'; code after
  // a command may hold '#' itself.
  line = TrimBlanks(line);
  if (line.empty() || line.front() == '#') return {};
  const auto [stepWord, rest] = SplitWord(line);
  const auto step = WholeNumber<std::int64_t>(stepWord);
  if (!step || *step < 0)
    return Fail("step number from 0 up expected, not " + QuotedWord(stepWord));
  if (rest.empty()) return Fail("command expected after the step number");
  std::string_view name, argument;
  std::tie(name, argument) = SplitWord(rest);
  // For "dump" this finds nothing and is replaced by the lookup in kDumps below.
  const CommandWord* word = Find(kCommands, name);
  if (name == "dump") {
    if (argument.empty())
      return Fail(
          "'dump' needs what to dump: globals, instance, instances, "
          "messages or watches");
    std::tie(name, argument) = SplitWord(argument);
    word = Find(kDumps, name);
    if (!word) return Fail("cannot dump " + QuotedWord(name));
  } else if (!word) {
    return Fail("unknown command " + QuotedWord(name));
  }
  // The table's name, so for a dump the message names the second word, such as 'instance'.
  const std::string quoted = QuotedWord(word->name);
  switch (word->takes) {
    case Takes::Nothing:
      if (!argument.empty()) return Fail(quoted + " takes no argument");
      break;
    case Takes::Rest:
      if (argument.empty())
        return Fail(quoted + (word->kind == Kind::DumpInstance
                                  ? " needs an instance id or an object name"
                              : word->kind == Kind::Execute ? " needs code"
                                                            : " needs an expression"));
      break;
    case Takes::Speed: {
      // Only validated here; the argument stays text and DebugSetSpeed parses it again when the
      // command is carried out.
      const auto speed = WholeNumber<std::int32_t>(argument);
      if (!speed || *speed < 1)
        return Fail(quoted + " needs a number of steps per second from 1 up, not " +
                    QuotedWord(argument));
      break;
    }
  }
  // text keeps everything after the step number, so the output echoes the command as written.
  return {DebugCommand{*step, word->kind, std::string(argument), std::string(rest)}, {}};
}

DebugCommandFile Failed(std::string_view name, std::size_t line, const std::string& message) {
  DebugCommandFile file;
  file.error = std::string(name) + ":" + std::to_string(line) + ": " + message;
  return file;
}

void Dump(std::ostream& out, const std::string& text) {
  // The windows' lines end with CR LF; a terminal gets plain line ends.
  std::string plain = text;
  std::erase(plain, '\r');
  out << plain;
  if (!plain.empty() && plain.back() != '\n') out << '\n';
}

// The command is echoed first, then run. Control commands act whether or not there is an output,
// while dumps do nothing without one. Unwatch removes every watch whose expression equals the
// argument exactly.
void CarryOut(Runtime& rt, const DebugCommand& c, std::ostream* out) {
  if (out) *out << "[step " << rt.run.steps << "] " << c.text << '\n';
  switch (c.kind) {
    case Kind::Run:
      return DebugRun(rt);
    case Kind::Pause:
      return DebugPause(rt);
    case Kind::Step:
      return DebugStep(rt);
    case Kind::Restart:
      return DebugRestart(rt);
    case Kind::Stop:
      return DebugStop(rt);
    case Kind::Watch:
      return AddWatch(rt, c.argument);
    case Kind::Unwatch:
      std::erase_if(Debug(rt).watches,
                    [&](const DebugWatch& w) { return w.expression == c.argument; });
      return;
    case Kind::Execute:
      if (!DebugExecute(rt, c.argument) && out) *out << kCompileError << '\n';
      return;
    case Kind::Speed:
      DebugSetSpeed(rt, c.argument);
      return;
    default:
      break;
  }
  if (!out) return;
  switch (c.kind) {
    case Kind::DumpGlobals:
      return Dump(*out, GlobalVariablesText(rt));
    case Kind::DumpInstance:
      return Dump(*out, LocalVariablesText(rt, FollowInfo(c.argument)));
    case Kind::DumpInstances:
      return Dump(*out, AllInstancesText(rt));
    case Kind::DumpMessages:
      return Dump(*out, Debug(rt).messages.text);
    case Kind::DumpWatches:
      // Watches are evaluated first so the values written are current; WriteWatches writes to the
      // same stream as `out`.
      EvaluateWatches(rt);
      return WriteWatches(rt);
    default:
      return;
  }
}

}  // namespace

// Lines are numbered from 1. A last line without '\n' is still parsed, and a trailing '\n' adds no
// empty line. The first bad line stops parsing and only its error is returned. Equal step numbers
// on successive lines are allowed.
DebugCommandFile ParseDebugCommands(std::string_view text, std::string_view name) {
  DebugCommandFile file;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.size() > kMaxDebugCommandLine)
      return Failed(name, number,
                    "line longer than " + std::to_string(kMaxDebugCommandLine) + " characters");
    if (line.find('\0') != std::string_view::npos)
      return Failed(name, number, "NUL character in the line");
    LineResult r = ParseLine(line);
    if (!r.error.empty()) return Failed(name, number, r.error);
    if (r.command) {
      if (!file.commands.empty() && r.command->step < file.commands.back().step)
        return Failed(name, number,
                      "step " + std::to_string(r.command->step) + " comes after step " +
                          std::to_string(file.commands.back().step) +
                          "; steps never go back in the file");
      file.commands.push_back(std::move(*r.command));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return file;
}

DebugCommandFile LoadDebugCommands(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    DebugCommandFile file;
    file.error = "cannot read the debug command file '" + path + "'";
    return file;
  }
  // Bounded, so that a device or a runaway file cannot fill the memory.
  std::string text(kMaxDebugCommandFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount is the number of bytes actually read, which shrinks the buffer to the file's size.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxDebugCommandFile) {
    DebugCommandFile file;
    file.error = path + ": a debug command file is at most 1 MB";
    return file;
  }
  return ParseDebugCommands(text, path);
}

void SetDebugCommands(Runtime& rt, DebugCommandFile file) {
  // Replaces any earlier file, and with it the earlier reading position.
  Debug(rt).commands = std::make_unique<DebugCommandFile>(std::move(file));
}

bool DebugCommandsLeft(const Runtime& rt) {
  // Reads rt.debug directly rather than through Debug(), so asking never creates the debug state.
  const DebugCommandFile* file = rt.debug ? rt.debug->commands.get() : nullptr;
  return file && file->next < file->commands.size();
}

// Example while running at step 5 with commands for steps 3, 5 and 7 and next at 0: the commands
// for 3 and 5 run, and 7 waits. While paused, the next command runs whatever its step. The loop
// also stops once a command ends the run.
bool CarryOutDebugCommands(Runtime& rt) {
  bool any = false;
  while (DebugCommandsLeft(rt) && rt.run.running) {
    DebugCommandFile& file = *rt.debug->commands;
    const DebugCommand& c = file.commands[file.next];
    if (!rt.run.paused && c.step > rt.run.steps) break;
    ++file.next;
    any = true;
    // Read before the command runs, since Run, Pause, Restart and Stop change it.
    const bool wasPaused = rt.run.paused;
    CarryOut(rt, c, file.out);
    // Whoever follows the output sees each command as it is carried out.
    if (file.out) file.out->flush();
    // While paused one command is taken at a time; a pause taken in the
    // loop leaves the rest to the wait while paused.
    if (wasPaused || rt.run.paused) break;
  }
  return any;
}

// Writes the values as last evaluated, one line per watch; nothing is written without a command
// file or its output.
void WriteWatches(Runtime& rt) {
  DebugState& d = Debug(rt);
  if (!d.commands || !d.commands->out) return;
  std::ostream& out = *d.commands->out;
  for (const DebugWatch& w : d.watches)
    out << "[step " << rt.run.steps << "] " << w.expression << " = " << w.value << '\n';
  out.flush();
}

}  // namespace px
