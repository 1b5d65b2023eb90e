// The code of a project with the place it came from, and its compilation
// while packing: each code error is a fault FILE:LINE:COLUMN: message (for
// code given inline, at the line holding it).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pack/Pack_Text.h"

namespace px {

struct CodeSource {
  std::filesystem::path file;
  int line = 0;  // 0: the file is the code; else the line holding it inline
  std::string code;
  bool expression = false;
};

// Compiles every source against the game's resources and names, adding a
// fault for each that does not compile.
void CompileProjectCode(const GameFile& game, const std::vector<CodeSource>& sources,
                        ProjectDiagnostics& diag);

}  // namespace px
