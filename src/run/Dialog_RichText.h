// The rich text of the game information and of text splashes: a reader of
// the subset such texts use (paragraphs, fonts by name and size, bold,
// italic, underline, colours, alignment, line breaks, escaped characters
// and code-page text) into paragraphs of runs. Anything else in the text
// is skipped; any bytes give a document, never a failure. A text that does
// not start as rich text is read as plain text, one paragraph a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace px {

enum class RichAlign : std::uint8_t { Left, Center, Right, Justify };

// The look of a piece of text.
struct RichStyle {
  std::string font = "Arial";
  int size = 12;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::uint32_t color = 0;  // 0xBBGGRR
  bool operator==(const RichStyle&) const = default;
};

// Text of one look; a line break inside a paragraph is a "\n" of its own.
struct RichRun {
  std::string text;  // bytes of the code page
  RichStyle style;
  bool operator==(const RichRun&) const = default;
};

struct RichParagraph {
  RichAlign align = RichAlign::Left;
  std::vector<RichRun> runs;
  // The look at the paragraph's end: an empty paragraph is a line this high.
  RichStyle end;
};

struct RichDocument {
  std::vector<RichParagraph> paragraphs;
};

// Groups nest at most this deep; deeper ones are read as text of the
// deepest.
inline constexpr std::size_t kMaxRichDepth = 200;

// Whether the text starts as rich text ("{\rtf").
bool IsRichText(std::string_view text);
// The document of a rich text, or of a plain text.
RichDocument ReadRichText(std::string_view text);
// The document's text alone: paragraphs on lines of their own.
std::string PlainText(const RichDocument& doc);

}  // namespace px
