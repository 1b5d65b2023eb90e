// pxrun: plays a game file, a project folder (packed first), or the game
// bundled into this executable.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "library/Function_Registry.h"
#include "pack/Pack_Project.h"
#include "platform/Platform.h"
#include "platform/Platform_Versions.h"
#include "run/Debug_Commands.h"
#include "run/Dialog_State.h"
#include "run/Runner_CommandLine.h"
#include "run/Runner_Form.h"
#include "run/Runner_Input.h"
#include "run/Runner_OutOfMemory.h"
#include "run/Runtime.h"
#include "sound/Sound_Versions.h"

namespace fs = std::filesystem;

// Returns an empty path when the link cannot be read, and main treats that as holding no bundled
// game.
static std::string SelfPath() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).string();
}

// A project folder packed into a game file of a private folder, removed
// with the object.
class PackedProject {
 public:
  // Packs the project; false (with the faults said) when it does not pack.
  bool Pack(const std::string& project) {
    // Only ProjectError is caught here, so a project that does not load is reported and refused;
    // other exceptions go on to the caller.
    px::GameFile game;
    try {
      game = px::LoadProject(project);
    } catch (const px::ProjectError& e) {
      std::cerr << "pxrun: " << e.what() << '\n';
      return false;
    }
    std::string pattern = (fs::temp_directory_path() / "pxrun-project-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the buffer itself, which is why the string's own data is
    // passed and then used as the folder's path.
    if (!mkdtemp(pattern.data())) {
      std::cerr << "pxrun: cannot make a folder for the packed project\n";
      return false;
    }
    // dir_ is set only once the folder exists, so the destructor removes nothing after a failed
    // load or mkdtemp.
    dir_ = pattern;
    std::string name = fs::path(project).lexically_normal().filename().string();
    // A path ending in a separator, or naming . or .., has no usable last part, so the name comes
    // from the absolute path: games/mygame/ gives mygame.pxg, and a root path with no name falls
    // back to game.pxg.
    if (name.empty() || name == "." || name == "..")
      name = fs::absolute(project).lexically_normal().parent_path().filename().string();
    file_ = (dir_ / ((name.empty() ? "game" : name) + ".pxg")).string();
    const std::vector<std::uint8_t> bytes = px::WriteGameFile(game);
    std::ofstream out(file_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::cerr << "pxrun: cannot write the packed project\n";
      return false;
    }
    return true;
  }
  const std::string& file() const { return file_; }
  ~PackedProject() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

 private:
  fs::path dir_;
  std::string file_;
};

static int Play(const px::CommandLine& cl, std::vector<px::ReplayEvent> replay,
                const std::string& answers, px::DebugCommandFile* debugCommands = nullptr) {
  std::unique_ptr<px::Platform> platform;
  try {
    // A platform that cannot start ends the run with status 1 and a hint to try --headless, before
    // any game state is made.
    platform = px::CreatePlatform({.headless = cl.headless, .out = nullptr});
  } catch (const px::PlatformError& e) {
    std::cerr << "pxrun: " << e.what() << " (try --headless)\n";
    return 1;
  }
  px::Runtime rt(*platform);
  rt.gameFile = cl.gameFile;
  rt.fullScreenOverride = cl.fullScreen;
  rt.maxSteps = cl.maxSteps;
  if (cl.timeLimit) px::SetTimeLimit(rt.code.exec, *cl.timeLimit);
  rt.screenshotFile = cl.screenshotFile;
  rt.replay = std::move(replay);
  if (!answers.empty()) px::SetDialogAnswers(rt, answers);
  if (debugCommands) {
    // Debug command output goes to stdout; this is set before the file is moved into the runtime.
    debugCommands->out = &std::cout;
    px::SetDebugCommands(rt, std::move(*debugCommands));
  }
  // The parameters start with the game file itself, followed by the arguments meant for the game,
  // so parameter 0 is the file being played.
  rt.parameters.push_back(cl.gameFile);
  rt.parameters.insert(rt.parameters.end(), cl.gameArguments.begin(), cl.gameArguments.end());
  rt.files.secureMode = px::SecureModeFromRegistry(rt.files.registry);

  const fs::path gameDir = fs::absolute(cl.gameFile).parent_path();
  // The temporary folder is made beside the game file; if that fails, only a warning is shown and
  // the game still plays.
  if (!rt.tempDir.Create(gameDir))
    platform->messageBox(px::kMsgTempDir, "pxrun", px::Buttons::Ok, px::MessageIcon::Warning);
  const int status = px::PlayGameFile(rt);
  // For tests of games: an error the game went on after still fails the run.
  if (cl.strict && rt.code.report.count > 0) return 3;
  return status;
}

int main(int argc, char** argv) {
  px::EndProcessWhenOutOfMemory("pxrun");
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string self = SelfPath();
  // The check for a bundled game comes before parsing, because every argument then belongs to the
  // game; headless play and a step limit come from environment variables instead, and a
  // PXRUN_MAX_STEPS that is not a number becomes atoll's 0.
  if (!self.empty() && px::HoldsBundledGame(self)) {
    // A bundled game gets every argument; pxrun has no options of its own then.
    px::CommandLine cl;
    cl.gameFile = self;
    cl.gameArguments = args;
    cl.headless = std::getenv("PXRUN_HEADLESS") != nullptr;
    if (const char* steps = std::getenv("PXRUN_MAX_STEPS")) cl.maxSteps = std::atoll(steps);
    return Play(cl, {}, {});
  }

  const px::CommandLine cl = px::ParseCommandLine(args);
  if (cl.help) {
    std::cout << px::UsageText();
    return 0;
  }
  if (cl.version) {
    std::cout << "pxrun " << PXRUN_VERSION << '\n'
              << px::PlatformLibraryVersions() << '\n'
              << px::SoundLibraryVersions() << '\n';
    return 0;
  }
  // Bad arguments, and the unreadable input files below, end with status 2 before anything is
  // packed or played.
  if (!cl.error.empty()) {
    std::cerr << "pxrun: " << cl.error << "\n\n" << px::UsageText();
    return 2;
  }
  if (!cl.screenshotFile.empty()) {
    if (const std::string problem = px::ScreenshotProblem(cl.screenshotFile); !problem.empty()) {
      std::cerr << "pxrun: " << cl.screenshotFile << ": " << problem << '\n';
      return 2;
    }
  }
  std::vector<px::ReplayEvent> replay;
  if (!cl.inputFile.empty()) {
    px::ReplayFile file = px::LoadReplay(cl.inputFile);
    if (!file.error.empty()) {
      std::cerr << "pxrun: " << file.error << '\n';
      return 2;
    }
    replay = std::move(file.events);
  }
  std::string answers;
  if (!cl.answersFile.empty()) {
    std::ifstream in(cl.answersFile, std::ios::binary);
    if (!in) {
      std::cerr << "pxrun: cannot read the answers file '" << cl.answersFile << "'\n";
      return 2;
    }
    // Bounded, so that a device or a runaway file cannot fill the memory.
    constexpr std::size_t kMaxAnswersBytes = std::size_t{1} << 20;
    // One byte more than the limit is requested: a file of exactly 1,048,576 bytes reads whole and
    // passes, while a longer one reads 1,048,577 bytes and is refused.
    answers.resize(kMaxAnswersBytes + 1);
    in.read(answers.data(), static_cast<std::streamsize>(answers.size()));
    answers.resize(static_cast<std::size_t>(in.gcount()));
    if (answers.size() > kMaxAnswersBytes) {
      std::cerr << "pxrun: " << cl.answersFile << ": an answers file is at most 1 MB\n";
      return 2;
    }
  }
  std::optional<px::DebugCommandFile> debugCommands;
  if (!cl.debugCommandsFile.empty()) {
    debugCommands = px::LoadDebugCommands(cl.debugCommandsFile);
    if (!debugCommands->error.empty()) {
      std::cerr << "pxrun: " << debugCommands->error << '\n';
      return 2;
    }
  }
  // A project folder plays as the game it packs into.
  PackedProject packed;
  // Play gets a copy whose game file may point at the packed file, while cl keeps the path the
  // player gave.
  px::CommandLine playing = cl;
  std::error_code ec;
  // The error code keeps a missing path from throwing; such a path goes on as a game file, and its
  // problem is reported below.
  if (fs::is_directory(cl.gameFile, ec) && px::IsProjectFolder(cl.gameFile)) {
    // packed outlives Play, so the packed file stays until the game ends and is removed when main
    // returns.
    if (!packed.Pack(cl.gameFile)) return 1;
    playing.gameFile = packed.file();
  }
  // Said here, where the player sees it; the runner then shows its own
  // message for the game file too, in its own words.
  if (const std::string problem = px::GameFileProblem(playing.gameFile); !problem.empty())
    std::cerr << "pxrun: " << playing.gameFile << ": " << problem << '\n';
  // The debug commands are passed only when a file was given, and Play moves them into the
  // runtime.
  return Play(playing, std::move(replay), answers, debugCommands ? &*debugCommands : nullptr);
}
