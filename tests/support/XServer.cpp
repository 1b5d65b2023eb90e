/*
 * Runs Xvfb on a free display number and keeps its screen as an XWD file in a temporary folder, so
 * tests read pixels straight from that file. The destructor stops the server and removes the
 * folder. Alongside sit a scoped environment variable, a helper that pins Mesa's driver libraries
 * in memory, and a shell-command capture that fails the test on a nonzero status.
 */
#include "support/XServer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/Platform_Process.h"

extern char** environ;

namespace pxtest {

namespace fs = std::filesystem;

bool XServer::Start() {
  if (px::FindOnPath("Xvfb").empty()) return false;
  char dir[] = "/tmp/pxtest-xvfb-XXXXXX";
  if (!mkdtemp(dir)) return false;
  dir_ = dir;
  // Display numbers are tried from a per-process start between 70 and 269 up to 399, skipping any
  // that already has an X socket or lock file; pid 1234 starts at 70 + 34 = 104.
  for (int n = 70 + getpid() % 200; n < 400 && !pid_; ++n) {
    if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
        fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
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
    // The server counts as ready once its socket appears. The socket is polled every 50 ms for up
    // to five seconds.
    for (int i = 0; i < 100; ++i) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
        pid_ = pid;
        break;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;  // that number was taken
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A server that never became ready is stopped and reaped before the next number is tried.
    if (!pid_) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  return pid_ != 0;
}

XServer::~XServer() {
  if (pid_) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) fs::remove_all(dir_);
}

std::uint32_t XServer::Pixel(int x, int y) const {
  std::ifstream in(dir_ + "/Xvfb_screen0", std::ios::binary);
  auto word = [&](std::streamoff at) {
    unsigned char b[4] = {};
    in.seekg(at);
    in.read(reinterpret_cast<char*>(b), 4);
    return static_cast<std::uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
  };
  // The header holds big-endian 32-bit words: the header size at offset 0, bytes per scan line at
  // 48, and the colour-map entry count at 76. Each colour entry takes 12 bytes, and the pixels
  // follow.
  const std::uint32_t headerSize = word(0), bytesPerLine = word(48), colours = word(76);
  unsigned char p[4] = {};
  in.seekg(headerSize + colours * 12 + static_cast<std::streamoff>(y) * bytesPerLine + x * 4);
  in.read(reinterpret_cast<char*>(p), 4);
  // Each pixel is four bytes in blue, green, red order, repacked as 0xRRGGBB.
  return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

bool XServer::Shows(int x, int y, std::uint32_t want) const {
  for (int i = 0; i < 40; ++i) {
    if (Pixel(x, y) == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

EnvVar::EnvVar(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  setenv(name, value.c_str(), 1);
}

EnvVar::~EnvVar() {
  if (old_)
    setenv(name_, old_->c_str(), 1);
  else
    unsetenv(name_);
}

void KeepGraphicsDriverLoaded() {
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

std::string CommandOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string output;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // pclose returns the command's wait status, so any nonzero exit fails the test, which then shows
  // the first 400 characters of output.
  EXPECT_EQ(pclose(pipe), 0) << command << "\n" << output.substr(0, 400);
  return output;
}

}  // namespace pxtest
