/*
 * Parses and formats the line files of a project. ParseTextLines splits text at newlines and hands
 * each non-blank, non-comment line to ParseLine, which cuts it into tokens with ReadBare and
 * ReadQuoted and throws LineError carrying the line number. The Parse, To and Quote helpers
 * convert token values both ways, so text written by QuoteText or FormatReal reads back unchanged.
 * LineFields splits a record's tokens after its key word into positional values and options,
 * records every option asked for, and lets finish() refuse options never read. ProjectDiagnostics
 * collects messages as FILE:LINE: text, and raise() throws them all as one ProjectError.
 */
#include "pack/Pack_Text.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace px {

void ProjectDiagnostics::add(const std::filesystem::path& file, int line,
                             const std::string& message) {
  std::string text = shown(file);
  // A line of 0 or less leaves out the line number, giving FILE: message.
  if (line > 0) text += ":" + std::to_string(line);
  messages_.push_back(text + ": " + message);
}

void ProjectDiagnostics::add(const std::filesystem::path& file, int line, int column,
                             const std::string& message) {
  messages_.push_back(shown(file) + ":" + std::to_string(line) + ":" + std::to_string(column) +
                      ": " + message);
}

// Example with root /p: /p/rooms/a.pxp shows as "rooms/a.pxp" with forward slashes; /q/b.pxp gives
// a relative path starting with "..", so the full path is shown.
std::string ProjectDiagnostics::shown(const std::filesystem::path& file) const {
  const std::filesystem::path relative = file.lexically_relative(root_);
  return (relative.empty() || *relative.begin() == "..") ? file.string()
                                                         : relative.generic_string();
}

void ProjectDiagnostics::raise() const {
  if (messages_.empty()) return;
  std::string text;
  // Messages are joined by newlines, with none before the first.
  for (const std::string& m : messages_) text += (text.empty() ? "" : "\n") + m;
  throw ProjectError(text);
}

namespace {

bool IsSpace(char c) {
  // '\n' is not listed because lines are already split at it; '\r' is, so a CRLF line end is
  // dropped as trailing space.
  return c == ' ' || c == '\t' || c == '\r';
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after it.
std::string ReadQuoted(std::string_view text, std::size_t& pos, int line) {
  std::string out;
  for (++pos; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character leaves the loop and is reported as an unclosed text.
    if (++pos >= text.size()) break;
    switch (text[pos]) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        throw LineError(line, std::string("unknown escape \\") + text[pos]);
    }
  }
  throw LineError(line, "a quoted text is not closed");
}

std::string ReadBare(std::string_view text, std::size_t& pos, bool stopAtEquals) {
  const std::size_t start = pos;
  // The scan stops at a space, a quote or the end, and at '=' only when stopAtEquals is set.
  while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != '"' &&
         !(stopAtEquals && text[pos] == '='))
    ++pos;
  return std::string(text.substr(start, pos - start));
}

TextLine ParseLine(std::string_view text, int number) {
  TextLine line;
  line.number = number;
  std::size_t pos = 0;
  while (true) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos >= text.size()) break;
    TextToken token;
    if (text[pos] == '"') {
      token.value = ReadQuoted(text, pos, number);
      token.quoted = true;
    } else {
      // The key word is read with stopAtEquals false, so it can never become an option; later bare
      // tokens split at their first '='. Example: size=10 gives key "size" and value "10"; size=
      // gives an empty value.
      token.value = ReadBare(text, pos, !line.tokens.empty());
      if (pos < text.size() && text[pos] == '=') {
        token.key = std::move(token.value);
        ++pos;
        if (pos < text.size() && text[pos] == '"') {
          token.value = ReadQuoted(text, pos, number);
          token.quoted = true;
        } else {
          token.value = ReadBare(text, pos, false);
        }
      }
    }
    // Each token must end at a space or the line's end, so a"b" fails here.
    if (pos < text.size() && !IsSpace(text[pos]))
      throw LineError(number, "tokens must be separated by spaces");
    line.tokens.push_back(std::move(token));
  }
  if (!line.tokens.empty() && (line.tokens[0].quoted || line.tokens[0].isOption()))
    throw LineError(number, "a line starts with its key word");
  return line;
}

}  // namespace

std::vector<TextLine> ParseTextLines(std::string_view text) {
  std::vector<TextLine> lines;
  int number = 0;
  std::size_t start = 0;
  // Looping while start <= size handles a last line without '\n'; text ending in '\n' adds one
  // empty line, which is skipped. Skipped lines still count toward number, so reported lines match
  // the file.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    std::string_view raw = text.substr(start, end - start);
    std::size_t first = 0;
    while (first < raw.size() && IsSpace(raw[first])) ++first;
    // Only '#' as the first non-space character starts a comment; a '#' later in the line belongs
    // to a token.
    if (first < raw.size() && raw[first] != '#') {
      TextLine line = ParseLine(raw, number);
      if (!line.tokens.empty()) lines.push_back(std::move(line));
    }
    start = end + 1;
  }
  return lines;
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // size() > 2 keeps a bare "0x" from being read as hex; it then fails because from_chars stops
  // after the 0. Example: "-0x1F" gives -31.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // An out-of-range value makes from_chars fail, so overflow yields nullopt like any malformed
  // text.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> ParseReal(std::string_view text) {
  // from_chars refuses a leading '+', so it is dropped here; infinities and NaN that from_chars
  // does accept are refused by isfinite.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<bool> ParseBool(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

std::string FormatReal(double value) {
  char buffer[64];
  // to_chars without a precision writes the shortest text that reads back as the same double, e.g.
  // 0.1 gives "0.1".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

// Its escapes are exactly those ReadQuoted undoes, so the output reads back as the same text.
std::string QuoteAlways(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

std::string QuoteText(std::string_view text) {
  // Example: "abc" stays bare, while "", "a b", "x=1" and "#x" are quoted.
  const bool bare = !text.empty() && text[0] != '#' &&
                    text.find_first_of(" \t\r\n\"\\=") == std::string_view::npos;
  return bare ? std::string(text) : QuoteAlways(text);
}

bool IsProjectName(std::string_view name) {
  // Characters are checked as ASCII; e.g. "my-sprite.2" passes, while ".hidden", "-x" and "a b"
  // fail.
  if (name.empty() || name.size() > 128 || name[0] == '.' || name[0] == '-') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::int32_t ToInt32(const TextToken& token, int line, std::int64_t min, std::int64_t max) {
  const auto value = ParseInteger(token.value);
  if (!value || *value < min || *value > max) {
    std::ostringstream message;
    message << "'" << token.value << "' is not an integer from " << min << " to " << max;
    throw LineError(line, message.str());
  }
  return static_cast<std::int32_t>(*value);
}

double ToReal(const TextToken& token, int line) {
  const auto value = ParseReal(token.value);
  if (!value) throw LineError(line, "'" + token.value + "' is not a number");
  return *value;
}

bool ToBool(const TextToken& token, int line) {
  const auto value = ParseBool(token.value);
  if (!value) throw LineError(line, "'" + token.value + "' is not true or false");
  return *value;
}

LineFields::LineFields(const TextLine& line) : line_(line) {
  // tokens[0] is the key word and is skipped. Pointers into line.tokens are kept, so the TextLine
  // must outlive this object. A repeated option key fails.
  for (std::size_t i = 1; i < line.tokens.size(); ++i) {
    const TextToken& t = line.tokens[i];
    if (!t.isOption()) {
      positional_.push_back(&t);
    } else if (!options_.emplace(t.key, &t).second) {
      fail("'" + t.key + "' is given twice");
    }
  }
}

const TextToken& LineFields::positional(std::size_t i) const {
  if (i >= positional_.size()) fail("'" + line_.key() + "' needs more values");
  return *positional_[i];
}

std::int64_t LineFields::integer(std::size_t i, std::int64_t min, std::int64_t max) const {
  // Out-of-range or malformed values throw LineError naming the bounds.
  return ToInt32(positional(i), line(), min, max);
}

double LineFields::real(std::size_t i) const {
  return ToReal(positional(i), line());
}

// Asking marks the key used even when it is absent, so finish() only reports options that were
// given and never asked for.
bool LineFields::has(const std::string& key) {
  used_[key] = true;
  return options_.contains(key);
}

const TextToken* LineFields::option(const std::string& key) {
  used_[key] = true;
  const auto it = options_.find(key);
  return it == options_.end() ? nullptr : it->second;
}

// An absent option leaves out unchanged, so callers preset the defaults.
void LineFields::get(const std::string& key, std::int32_t& out) {
  if (const TextToken* t = option(key)) out = ToInt32(*t, line());
}
void LineFields::get(const std::string& key, double& out) {
  if (const TextToken* t = option(key)) out = ToReal(*t, line());
}
void LineFields::get(const std::string& key, bool& out) {
  if (const TextToken* t = option(key)) out = ToBool(*t, line());
}
void LineFields::get(const std::string& key, std::string& out) {
  if (const TextToken* t = option(key)) out = t->value;
}

void LineFields::expect(std::size_t min, std::size_t max) const {
  if (positional_.size() < min || positional_.size() > max) {
    std::string count = std::to_string(min);
    // Example: (1,1) gives "takes 1 value", (2,3) gives "takes 2 to 3 values", and a max above 64
    // reads as "or more".
    if (max != min) count += max > 64 ? " or more" : " to " + std::to_string(max);
    fail("'" + line_.key() + "' takes " + count + " value" + (max == 1 && min == 1 ? "" : "s"));
  }
}

void LineFields::finish() const {
  // Options are checked in key order, so the first unread key alphabetically is the one reported.
  for (const auto& [key, token] : options_)
    if (!used_.contains(key)) fail("unknown option '" + key + "' for '" + line_.key() + "'");
}

void LineFields::fail(const std::string& message) const {
  throw LineError(line(), message);
}

}  // namespace px
