// A private X server for the tests of real windows: Xvfb on a display
// number of its own, with its screen in a file that the tests read back, and
// the small helpers those tests share.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform_Process.h"

extern char** environ;

namespace pxtest {

namespace xfs = std::filesystem;

// Xvfb on a display number of its own, with its screen in a file.
class XServer {
 public:
  bool Start() {
    if (px::FindOnPath("Xvfb").empty()) return false;
    char dir[] = "/tmp/pxtest-xvfb-XXXXXX";
    if (!mkdtemp(dir)) return false;
    dir_ = dir;
    for (int n = 70 + getpid() % 200; n < 400 && !pid_; ++n) {
      if (xfs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
          xfs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      display_ = ":" + std::to_string(n);
      std::vector<std::string> args = {"Xvfb", display_,    "-screen", "0",      "1024x768x24",
                                       "-br",  "-nolisten", "tcp",     "-fbdir", dir_};
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      pid_t pid = 0;
      const bool spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
      posix_spawn_file_actions_destroy(&actions);
      if (!spawned) return false;
      for (int i = 0; i < 100; ++i) {
        if (xfs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
          pid_ = pid;
          break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;  // that number was taken
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!pid_) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
    return pid_ != 0;
  }
  ~XServer() {
    if (pid_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) xfs::remove_all(dir_);
  }
  const std::string& display() const { return display_; }

  // `count` screen pixels from (x, y) rightwards as 0xRRGGBB, from the
  // server's XWD file.
  std::vector<std::uint32_t> Row(int x, int y, int count) const {
    std::ifstream in(dir_ + "/Xvfb_screen0", std::ios::binary);
    auto word = [&](std::streamoff at) {
      unsigned char b[4] = {};
      in.seekg(at);
      in.read(reinterpret_cast<char*>(b), 4);
      return static_cast<std::uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    };
    const std::uint32_t headerSize = word(0), bytesPerLine = word(48), colours = word(76);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 4);
    in.seekg(headerSize + colours * 12 + static_cast<std::streamoff>(y) * bytesPerLine + x * 4);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < row.size(); ++i) {
      const unsigned char* p = &bytes[i * 4];
      row[i] = static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    return row;
  }
  // The screen pixel at (x, y) as 0xRRGGBB.
  std::uint32_t Pixel(int x, int y) const { return Row(x, y, 1)[0]; }
  // Waits up to two seconds for the screen to show `want` at (x, y).
  bool Shows(int x, int y, std::uint32_t want) const {
    for (int i = 0; i < 40; ++i) {
      if (Pixel(x, y) == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string dir_;
  std::string display_;
  pid_t pid_ = 0;
};

// Sets an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Closing the X display unloads Mesa's driver, and LeakSanitizer could
// then no longer name the library behind the driver's own leftovers (its
// suppressions match by library). The driver stays loaded instead.
inline void KeepGraphicsDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        const std::string path = info->dlpi_name ? info->dlpi_name : "";
        if (path.find("_dri.so") != std::string::npos ||
            path.find("libgallium") != std::string::npos)
          dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// What a shell command prints; the test fails when the command fails.
inline std::string CommandOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string output;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  EXPECT_EQ(pclose(pipe), 0) << command << "\n" << output.substr(0, 400);
  return output;
}

}  // namespace pxtest
