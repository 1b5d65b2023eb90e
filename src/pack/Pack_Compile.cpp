// Compiling a project's code while packing, so that a code error is told
// with the file and line it sits in rather than when the game runs.
#include "pack/Pack_Compile.h"

#include <regex>
#include <sstream>

#include "code/Code_Main.h"
#include "platform/Platform.h"
#include "run/Runtime.h"

namespace px {

namespace {

void Ignore(Runtime&, CInstanceBase*, CInstanceBase*, std::int32_t, RValue&, const FunctionArgs&) {}

// Line, column and text of a compile error as the error reporter words it.
struct CodeFault {
  int line = 1;
  int column = 0;
  std::string message;
};

CodeFault ParseFault(const std::string& report) {
  CodeFault fault;
  std::smatch m;
  static const std::regex line(R"(at line (\d+):)");
  static const std::regex position(R"(position (\d+): ([^\r]*))");
  if (std::regex_search(report, m, line)) fault.line = std::stoi(m[1]);
  if (std::regex_search(report, m, position)) {
    fault.column = std::stoi(m[1]);
    fault.message = m[2];
  } else {
    fault.message = report;
  }
  return fault;
}

}  // namespace

void CompileProjectCode(const GameFile& game, const std::vector<CodeSource>& sources,
                        ProjectDiagnostics& diag) {
  if (sources.empty()) return;
  std::ostringstream out;
  const auto platform = CreateHeadlessPlatform(out);
  Runtime rt(*platform);
  rt.resources = game.resources;
  for (const CExtensionPackage& p : game.resources.extensions)
    for (const CExtensionFile& f : p.files)
      for (const CExtensionFunction& fn : f.functions)
        RegisterFunction(rt, fn.name, Ignore, fn.argCount);
  for (const CodeSource& source : sources) {
    rt.code.error.pending = false;
    CCode code(source.code, source.expression);
    if (code.Compile(rt)) continue;
    const CodeFault fault = ParseFault(rt.code.error.message);
    if (source.line == 0) {
      // The whole file is the code: its own line and column.
      // Code from files has CR LF line ends, and the reporter counts the
      // LF as the first character of the line after it.
      diag.add(source.file, fault.line, fault.column - (fault.line > 1 ? 1 : 0), fault.message);
    } else {
      diag.add(source.file, source.line,
               fault.message + " (line " + std::to_string(fault.line) + ", column " +
                   std::to_string(fault.column) + " of the code)");
    }
  }
}

}  // namespace px
