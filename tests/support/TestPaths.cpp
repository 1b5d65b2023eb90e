/*
 * Finds the build folder from the running test program's own path, and reads the source folder and
 * the CMake program from the build's CMakeCache.txt. Each cache lookup runs once per process and
 * is kept in a function-local static, so a missing key throws on the first call.
 */
#include "support/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace pxtest {

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

// A value of the build's CMake cache, e.g. "CMAKE_HOME_DIRECTORY:INTERNAL".
std::string CacheValue(const std::string& key) {
  std::ifstream cache(BuildDir() / "CMakeCache.txt");
  const std::string prefix = key + "=";
  // The prefix includes the entry's type and the equals sign, so only that exact key matches, not
  // a longer key that starts the same way.
  for (std::string line; std::getline(cache, line);)
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  throw std::runtime_error("the build's CMakeCache.txt has no " + key);
}

std::string Join(const fs::path& base, const std::string& relative) {
  // An empty relative part returns the folder itself, without the trailing separator that
  // appending an empty path would add.
  return relative.empty() ? base.string() : (base / relative).string();
}

}  // namespace

std::string BuildPath(const std::string& relative) {
  return Join(BuildDir(), relative);
}

std::string SourcePath(const std::string& relative) {
  static const fs::path source = CacheValue("CMAKE_HOME_DIRECTORY:INTERNAL");
  return Join(source, relative);
}

std::string CMakeProgram() {
  static const std::string cmake = CacheValue("CMAKE_COMMAND:INTERNAL");
  return cmake;
}

}  // namespace pxtest
