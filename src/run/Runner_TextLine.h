// The small pieces the readers of line-based command-line files share
// (--input replays, --debug-commands): blanks, whole numbers, and words
// quoted in error messages without ever echoing a long line whole.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace px {

inline bool IsLineBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The whole word as a number of type T, or nothing.
template <class T>
std::optional<T> WholeNumber(std::string_view word) {
  T n{};
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return n;
}

// A word of a line in quotes; one longer than 80 characters is cut.
inline std::string QuotedWord(std::string_view word) {
  constexpr std::size_t kShown = 80;
  if (word.size() > kShown) return "'" + std::string(word.substr(0, kShown)) + "...'";
  return "'" + std::string(word) + "'";
}

}  // namespace px
