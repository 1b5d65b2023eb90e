// Rich text laid out in lines and drawn with the runner's fonts: each look
// gets a system font of its name, size, boldness and slant; lines wrap at
// spaces and are aligned as their paragraph says; underlined text gets a
// line under it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/Geometry.h"
#include "run/Dialog_RichText.h"

namespace px {

struct Runtime;
class CFont;
class WindowArt;

// Fonts are drawn at most this many points high, and at most this many
// are made for one showing.
inline constexpr int kMaxRichFontSize = 96;
inline constexpr std::size_t kMaxRichFonts = 32;

// The fonts of the looks of one showing, made on first use.
class RichFonts {
 public:
  explicit RichFonts(WindowArt& art) : art_(art) {}
  const CFont& get(const RichStyle& style);

 private:
  using Key = std::tuple<std::string, int, bool, bool>;
  WindowArt& art_;
  std::map<Key, const CFont*> fonts_;
  const CFont* first_ = nullptr;
};

// A piece of one look on one line, placed relative to the text's top left.
struct RichPiece {
  int x = 0, y = 0;  // top left of the piece's font line
  int width = 0;
  int height = 0;  // the font's line height
  std::string text;
  RichStyle style;
};

struct RichLayout {
  std::vector<RichPiece> pieces;  // in reading order, top to bottom
  int height = 0;
};

// Lays the document out `width` pixels wide.
RichLayout LayoutRichText(RichFonts& fonts, const RichDocument& doc, int width);

// Draws the pieces whose lines lie within `clip` (in the game window), the
// text's top left at `origin`.
void DrawRichText(Runtime& rt, RichFonts& fonts, const RichLayout& layout, Point origin,
                  const Rect& clip);

}  // namespace px
