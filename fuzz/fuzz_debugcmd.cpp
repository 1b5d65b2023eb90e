// libFuzzer target over the reader of --debug-commands files: any text gives
// commands or one error naming a line, never more commands than the text has
// lines, steps that never go back, and an error that never quotes a long
// line whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "run/Debug_Commands.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int FuzzDebugCommands(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const px::DebugCommandFile file = px::ParseDebugCommands(text, "in");
  if (!file.error.empty()) {
    Check(file.commands.empty());
    Check(file.error.starts_with("in:"));
    Check(file.error.size() < 400);
  }
  Check(file.commands.size() <=
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for (std::size_t i = 0; i < file.commands.size(); ++i) {
    Check(file.commands[i].step >= 0);
    Check(file.commands[i].text.size() <= px::kMaxDebugCommandLine);
    if (i > 0) Check(file.commands[i - 1].step <= file.commands[i].step);
  }
  return 0;
}

#ifndef PXRUN_NO_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDebugCommands(data, size);
}
#endif
