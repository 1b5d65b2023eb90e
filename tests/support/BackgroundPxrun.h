// pxrun running in the background, for the tests that watch it from
// outside (on a private X server): it gets this process's environment and
// its output goes to the given files (or nowhere); ended with SIGTERM when
// the test is done with it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/TestPaths.h"

extern char** environ;

namespace pxtest {

class BackgroundPxrun {
 public:
  explicit BackgroundPxrun(const std::vector<std::string>& args,
                           const std::string& out = "/dev/null",
                           const std::string& err = "/dev/null") {
    std::vector<std::string> all = {PXRUN_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~BackgroundPxrun() {
    if (!pid_) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  BackgroundPxrun(const BackgroundPxrun&) = delete;
  BackgroundPxrun& operator=(const BackgroundPxrun&) = delete;
  bool started() const { return pid_ != 0; }

 private:
  pid_t pid_ = 0;
};

}  // namespace pxtest
