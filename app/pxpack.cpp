// pxpack: packs a project directory into a game file, bundles it with
// pxrun into one executable, summarises a game file, turns a game file back
// into a project, or starts a new project.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "pack/Pack_Project.h"
#include "run/Runner_Load.h"
#include "run/Runner_OutOfMemory.h"

namespace fs = std::filesystem;

namespace {

// Printed to stdout for --help, and to stderr with exit status 2 whenever the arguments do not
// form a valid command.
const char* kUsage =
    "Usage: pxpack PROJECT_DIR -o GAMEFILE\n"
    "       pxpack --bundle PROJECT_DIR -o EXECUTABLE [--runner PXRUN]\n"
    "       pxpack --info GAMEFILE\n"
    "       pxpack new PROJECT_DIR\n"
    "       pxpack unpack GAMEFILE -o PROJECT_DIR\n"
    "       pxpack --version\n"
    "\n"
    "Packs the project whose manifest is PROJECT_DIR/game.pxp (or, for the first\n"
    "project format, PROJECT_DIR/game.json) into a game file that pxrun plays;\n"
    "--bundle makes a copy of pxrun that plays the game by itself (pxrun is looked\n"
    "up beside pxpack unless --runner names it); --info prints a summary of any game\n"
    "file; new writes a small playable project; unpack turns a game file into a\n"
    "project that packs back into the same game.\n";

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Read in one piece: a runner to bundle is a large file.
  const std::streamoff size = in.tellg();
  // tellg gives -1 when it cannot find the size; clamping to 0 keeps that from wrapping to a huge
  // value when converted to size_t.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)));
  // Opening at the end (ate) made tellg report the size, so the read must go back to the first
  // byte.
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes, bool executable) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open or to write also fails the flush, so this one check covers both
  // cases.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
  out.close();
  // Only a bundle gets execute bits, added to the mode the file already has; a plain game file
  // keeps its default mode.
  if (executable)
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
}

int Usage() {
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  px::EndProcessWhenOutOfMemory("pxpack");
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string command;
  // new and unpack count only as the first argument; anywhere else they are taken as a project
  // path.
  if (!args.empty() && (args[0] == "new" || args[0] == "unpack")) {
    command = args[0];
    args.erase(args.begin());
  }
  bool bundle = false;
  std::string info, project, output, runner;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as this option's value and skips past it; an option with nothing
    // after it throws, and the catch below turns that into the usage text.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    try {
      if (a == "--help" || a == "-h") {
        std::cout << kUsage;
        return 0;
      } else if (a == "--version") {
        std::cout << "pxpack " << PXRUN_VERSION << '\n';
        return 0;
      } else if (a == "--bundle") {
        bundle = true;
      } else if (a == "--info") {
        info = value();
      } else if (a == "-o" || a == "--output") {
        output = value();
      } else if (a == "--runner") {
        runner = value();
      } else if (!a.empty() && a[0] == '-') {
        std::cerr << "pxpack: unknown option '" << a << "'\n\n";
        return Usage();
      } else if (project.empty()) {
        project = a;
      } else if (command == "unpack" && output.empty()) {
        output = a;
      } else {
        return Usage();
      }
    } catch (const std::invalid_argument& e) {
      std::cerr << "pxpack: " << e.what() << "\n\n";
      return Usage();
    }
  }

  try {
    if (command == "new") {
      // Each command refuses options that belong to another, so a stray -o or --bundle brings up
      // the usage text instead of being ignored.
      if (project.empty() || !output.empty() || bundle || !info.empty()) return Usage();
      px::WriteStarterProject(project);
      std::cout << "Made " << project << "; pack it with: pxpack " << project << " -o game.pxg\n";
      return 0;
    }
    if (command == "unpack") {
      if (project.empty() || output.empty() || bundle || !info.empty()) return Usage();
      px::UnpackGame(px::ReadGameFile(ReadFile(project)), output);
      return 0;
    }
    if (!info.empty()) {
      if (!project.empty() || !output.empty() || bundle) return Usage();
      std::size_t offset = 0;
      // The offset that ReadGameFile fills in is passed to DescribeGame along with the game.
      const px::GameFile game = px::ReadGameFile(ReadFile(info), &offset);
      std::cout << px::DescribeGame(game, offset);
      return 0;
    }
    if (project.empty() || output.empty()) return Usage();
    const px::GameFile game = px::LoadProject(project);
    std::vector<std::uint8_t> prefix;
    if (bundle) {
      if (runner.empty())
        runner = (fs::read_symlink("/proc/self/exe").parent_path() / "pxrun").string();
      prefix = ReadFile(runner);
    }
    // The runner's bytes go before the game; without --bundle the prefix is empty and the output
    // is a plain game file.
    WriteFile(output, px::WriteGameFile(game, prefix), bundle);
    return 0;
  } catch (const px::StreamError& e) {
    std::cerr << "pxpack: " << px::kMsgCorrupted << " (" << e.what() << ")\n";
  } catch (const std::exception& e) {
    std::cerr << "pxpack: " << e.what() << '\n';
  }
  return 1;
}
