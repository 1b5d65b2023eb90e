// The line files of a version 2 project: one record per line, a key word
// then tokens. A token is a bare word, a "quoted text" (with \" \\ \n \r \t
// escapes), or key=value where the value is a bare word or a quoted text.
// Blank lines and lines starting with # are skipped. Every record keeps its
// line number so that faults are reported as FILE:LINE: message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/Pack_Project.h"

namespace px {

struct TextToken {
  std::string key;  // before '=' (empty for a plain token)
  std::string value;
  bool quoted = false;
  bool isOption() const { return !key.empty(); }
};

struct TextLine {
  int number = 0;
  std::vector<TextToken> tokens;  // tokens[0] is the line's key word
  const std::string& key() const { return tokens.front().value; }
};

// The faults found in a project, each with its file and line, collected so
// that one run reports all of them.
class ProjectDiagnostics {
 public:
  explicit ProjectDiagnostics(std::filesystem::path root) : root_(std::move(root)) {}
  void add(const std::filesystem::path& file, int line, const std::string& message);
  // A fault at a column of the line: FILE:LINE:COLUMN: message.
  void add(const std::filesystem::path& file, int line, int column, const std::string& message);
  bool empty() const { return messages_.empty(); }
  std::size_t size() const { return messages_.size(); }
  // Throws ProjectError listing every fault, one per line, when there is any.
  void raise() const;
  const std::filesystem::path& root() const { return root_; }
  // The file's name relative to the project folder, for messages.
  std::string shown(const std::filesystem::path& file) const;

 private:
  std::filesystem::path root_;
  std::vector<std::string> messages_;
};

// A fault in one line, caught where the line's record is read.
class LineError : public std::runtime_error {
 public:
  LineError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// Splits text into records; a bad token throws LineError.
std::vector<TextLine> ParseTextLines(std::string_view text);

// Numbers as written in project files: integers in decimal or 0x hex,
// reals in the shortest form that reads back the same, true/false.
std::optional<std::int64_t> ParseInteger(std::string_view text);
std::optional<double> ParseReal(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);
std::string FormatReal(double value);
// A token that reads back as the text: bare when it can be, else quoted.
std::string QuoteText(std::string_view text);
std::string QuoteAlways(std::string_view text);
// Names usable as file names and references: letters, digits, '_', '.'
// and '-', not starting with '.' and at most 128 characters.
bool IsProjectName(std::string_view name);

// The tokens of one record after its key: positional values and options.
// Reading an option marks it used; finish() refuses options nobody read.
class LineFields {
 public:
  explicit LineFields(const TextLine& line);
  int line() const { return line_.number; }
  std::size_t positionalCount() const { return positional_.size(); }
  const TextToken& positional(std::size_t i) const;
  std::int64_t integer(std::size_t i, std::int64_t min, std::int64_t max) const;
  double real(std::size_t i) const;
  bool has(const std::string& key);
  const TextToken* option(const std::string& key);
  void get(const std::string& key, std::int32_t& out);
  void get(const std::string& key, double& out);
  void get(const std::string& key, bool& out);
  void get(const std::string& key, std::string& out);
  // Exactly n positional values, or LineError.
  void expect(std::size_t min, std::size_t max) const;
  void finish() const;
  [[noreturn]] void fail(const std::string& message) const;

 private:
  const TextLine& line_;
  std::vector<const TextToken*> positional_;
  std::map<std::string, const TextToken*> options_;
  std::map<std::string, bool> used_;
};

std::int32_t ToInt32(const TextToken& token, int line, std::int64_t min = INT32_MIN,
                     std::int64_t max = INT32_MAX);
double ToReal(const TextToken& token, int line);
bool ToBool(const TextToken& token, int line);

}  // namespace px
