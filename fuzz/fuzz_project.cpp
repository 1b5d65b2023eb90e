// libFuzzer target over the version 2 project reader. The input is a whole
// project: sections separated by lines "@@ PATH", the first section being
// game.pxp, each later one the file at PATH (paths with ".." or a leading
// "/" are skipped, as no project can hold them). The reader must either
// give a game that writes and reads back the same, or refuse the project
// with ProjectError; anything else (a crash, another exception, an
// unbounded allocation) is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "pack/Pack_Project.h"

namespace {

namespace fs = std::filesystem;

void Check(bool condition) {
  if (!condition) std::abort();
}

void WriteSection(const fs::path& root, std::string_view name, std::string_view body) {
  if (name.empty() || name.size() > 200 || name.front() == '/' ||
      name.find("..") != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return;
  const fs::path path = root / std::string(name);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec || fs::is_directory(path, ec)) return;
  std::ofstream(path, std::ios::binary)
      .write(body.data(), static_cast<std::streamsize>(body.size()));
}

}  // namespace

int FuzzProject(const std::uint8_t* data, std::size_t size) {
  static const fs::path root =
      fs::temp_directory_path() / ("pxrun-fuzz-project-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root, ec);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string_view name = "game.pxp";
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t marker = text.find("\n@@ ", start);
    const std::size_t end = marker == std::string_view::npos ? text.size() : marker;
    WriteSection(root, name, text.substr(start, end - start));
    if (marker == std::string_view::npos) break;
    const std::size_t lineEnd = text.find('\n', marker + 4);
    name = text.substr(marker + 4,
                       (lineEnd == std::string_view::npos ? text.size() : lineEnd) - marker - 4);
    start = lineEnd == std::string_view::npos ? text.size() + 1 : lineEnd + 1;
  }
  try {
    const px::GameFile game = px::LoadProjectV2(root);
    const px::GameFile back = px::ReadGameFile(px::WriteGameFile(game));
    Check(back.resources.sprites == game.resources.sprites);
    Check(back.resources.rooms.count() == game.resources.rooms.count());
  } catch (const px::ProjectError&) {
  }
  fs::remove_all(root, ec);
  return 0;
}

#ifndef PXRUN_NO_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzProject(data, size);
}
#endif
