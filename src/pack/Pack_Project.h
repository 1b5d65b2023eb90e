// Projects for pxpack: a directory with a manifest and one file per image,
// sound or piece of code, turned into a GameFile; the way back from a game
// to a project; and the readable summary of a game file. A version 2
// project has the manifest "game.pxp", a version 1 project "game.json".
#pragma once

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>

#include "run/Runner_Load.h"

namespace px {

class ProjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kManifestName = "game.json";

// Reads a project of either version. Throws ProjectError naming the file
// and the fault (for version 2, every fault found, one per line, each as
// FILE:LINE: message).
GameFile LoadProject(const std::filesystem::path& dir);
GameFile LoadProjectV1(const std::filesystem::path& dir);
GameFile LoadProjectV2(const std::filesystem::path& dir);
// True when the folder holds a manifest of either version.
bool IsProjectFolder(const std::filesystem::path& dir);
// Writes the game as a version 2 project into dir (which must be empty or
// not exist yet).
void UnpackGame(const GameFile& game, const std::filesystem::path& dir);
// Writes the starter project of "pxpack new" into dir (empty or new).
void WriteStarterProject(const std::filesystem::path& dir);
std::string DescribeGame(const GameFile& game, std::size_t dataOffset);
// Every resource of every list, slot by slot, with its fields.
void DescribeResources(std::ostream& out, const GameResources& r);

}  // namespace px
