// A private X server for the desktop window tests: Xvfb on a display
// number of its own, with its screen in a file that the tests read back, so
// what a window shows is checked where a player would see it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pxtest {

class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer();
  // False when Xvfb is not installed or would not start.
  bool Start();
  const std::string& display() const { return display_; }
  // The screen pixel at (x, y) as 0xRRGGBB, from the server's XWD file.
  std::uint32_t Pixel(int x, int y) const;
  // Waits up to two seconds for the screen to show `want` at (x, y).
  bool Shows(int x, int y, std::uint32_t want) const;

 private:
  std::string dir_;
  std::string display_;
  pid_t pid_ = 0;
};

// Sets an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value);
  ~EnvVar();
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Closing the X display unloads Mesa's driver, and LeakSanitizer could
// then no longer name the library behind the driver's own leftovers (its
// suppressions match by library). The driver stays loaded instead.
void KeepGraphicsDriverLoaded();

// What a shell command prints; the test fails when the command fails.
std::string CommandOutput(const std::string& command);

}  // namespace pxtest
