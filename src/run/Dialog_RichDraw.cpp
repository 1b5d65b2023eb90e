/*
 * Lays a rich document out as positioned pieces and draws them. Each paragraph is cut into words
 * and blank stretches measured with their look's font, wrapped greedily at the given width, and
 * each line's tokens are merged by look into pieces whose bottoms line up. Paragraphs stack
 * downward, so the pieces come out in reading order, which DrawRichText's search relies on.
 * Measuring and drawing both take their fonts from RichFonts::get.
 */
#include "run/Dialog_RichDraw.h"

#include <algorithm>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Text.h"
#include "resources/Font_Class.h"
#include "run/Dialog_Window.h"
#include "run/Runtime.h"

namespace px {
namespace {

// One word or one stretch of blanks of one look.
struct Token {
  std::string text;
  const RichStyle* style = nullptr;
  int width = 0;
  bool blank = false;
  bool lineBreak = false;
};

// A run that is exactly a line feed becomes a line-break token; other runs are cut where blank and
// non-blank characters meet, and each cut is measured with the run's font.
std::vector<Token> Tokens(RichFonts& fonts, const RichParagraph& p) {
  std::vector<Token> tokens;
  for (const RichRun& run : p.runs) {
    if (run.text == "\n") {
      tokens.push_back(Token{"", &run.style, 0, false, true});
      continue;
    }
    const CFont& font = fonts.get(run.style);
    std::size_t at = 0;
    while (at < run.text.size()) {
      const bool blank = run.text[at] == ' ';
      std::size_t end = at;
      while (end < run.text.size() && (run.text[end] == ' ') == blank && run.text[end] != '\n')
        ++end;
      if (end == at) {
        ++at;  // a stray line feed inside a run
        continue;
      }
      std::string piece = run.text.substr(at, end - at);
      const int w = TextWidth(font, piece);
      tokens.push_back(Token{std::move(piece), &run.style, w, blank, false});
      at = end;
    }
  }
  return tokens;
}

// Lays out one line of tokens [first, last) at `top`; returns its height.
int PlaceLine(RichFonts& fonts, std::vector<Token>& tokens, std::size_t first, std::size_t last,
              const RichParagraph& p, int width, int top, RichLayout& out) {
  // Blanks at the line's end take no room.
  while (last > first && tokens[last - 1].blank) --last;
  int height = 0;
  int lineWidth = 0;
  for (std::size_t i = first; i < last; ++i) {
    height = std::max(height, LineHeight(fonts.get(*tokens[i].style)));
    lineWidth += tokens[i].width;
  }
  // An empty line, whether only blanks or nothing before a break, takes the height of the look of
  // the token at `first`, or of the paragraph's end look when no token is left.
  if (height == 0) {
    const RichStyle& look = first < tokens.size() ? *tokens[first].style : p.end;
    height = LineHeight(fonts.get(look));
  }
  int x = 0;
  // Justify is laid out as left, and a line wider than `width` starts at 0 instead of left of it.
  if (p.align == RichAlign::Center) x = (width - lineWidth) / 2;
  if (p.align == RichAlign::Right) x = width - lineWidth;
  x = std::max(x, 0);
  for (std::size_t i = first; i < last; ++i) {
    const Token& t = tokens[i];
    const int h = LineHeight(fonts.get(*t.style));
    RichPiece* prev = out.pieces.empty() ? nullptr : &out.pieces.back();
    // Neighbouring tokens of one look on one line become one piece; `i > first` keeps a line's
    // first token from joining the last piece of the line before.
    if (i > first && prev && prev->style == *t.style) {
      prev->text += t.text;
      prev->width += t.width;
    } else {
      // top + height - h puts every piece's bottom on the line's bottom: on a 20-high line a
      // 14-high piece sits 6 lower. All pieces of a line thus end at the same y.
      out.pieces.push_back(RichPiece{x, top + height - h, t.width, h, t.text, *t.style});
    }
    x += t.width;
  }
  return height;
}

// Wraps greedily: a word that would push the line past `width` opens a new line unless it is the
// line's first token, so an overlong word stands alone and overflows. Blanks never wrap. With
// width 100, 'Hello' 40, ' ' 5 and 'world' 60, 45 + 60 > 100 puts 'world' on the second line.
int LayoutParagraph(RichFonts& fonts, const RichParagraph& p, int width, int top, RichLayout& out) {
  std::vector<Token> tokens = Tokens(fonts, p);
  int y = top;
  std::size_t first = 0;
  int lineWidth = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.lineBreak) {
      y += PlaceLine(fonts, tokens, first, i, p, width, y, out);
      first = i + 1;
      lineWidth = 0;
      continue;
    }
    if (!t.blank && lineWidth + t.width > width && i > first) {
      y += PlaceLine(fonts, tokens, first, i, p, width, y, out);
      first = i;
      lineWidth = 0;
    }
    lineWidth += t.width;
  }
  // The last line is placed even when empty, so an empty paragraph, or one ending in a line break,
  // still takes one line.
  y += PlaceLine(fonts, tokens, first, tokens.size(), p, width, y, out);
  return y - top;
}

}  // namespace

const CFont& RichFonts::get(const RichStyle& style) {
  // Sizes are clamped to 1..96 before the lookup, so 200 and 96 share one font.
  Key key{style.font, std::clamp(style.size, 1, kMaxRichFontSize), style.bold, style.italic};
  if (const auto it = fonts_.find(key); it != fonts_.end()) return *it->second;
  // A text that asks for ever more looks gets the first one for the rest.
  if (fonts_.size() >= kMaxRichFonts) return *first_;
  // Bold adds 1 and italic 2 to the font style.
  const auto fontStyle = static_cast<FontStyle>((style.bold ? 1 : 0) + (style.italic ? 2 : 0));
  const CFont& font = art_.font(DialogFont{style.font, std::get<1>(key), 0, fontStyle});
  fonts_.emplace(std::move(key), &font);
  if (!first_) first_ = &font;
  return font;
}

RichLayout LayoutRichText(RichFonts& fonts, const RichDocument& doc, int width) {
  RichLayout out;
  int y = 0;
  for (const RichParagraph& p : doc.paragraphs) y += LayoutParagraph(fonts, p, width, y, out);
  out.height = y;
  return out;
}

void DrawRichText(Runtime& rt, RichFonts& fonts, const RichLayout& layout, Point origin,
                  const Rect& clip) {
  // Pieces come top to bottom: start at the first that reaches the clip.
  const auto first =
      std::lower_bound(layout.pieces.begin(), layout.pieces.end(), clip.y - origin.y,
                       [](const RichPiece& p, int top) { return p.y + p.height <= top; });
  for (auto it = first; it != layout.pieces.end(); ++it) {
    const RichPiece& p = *it;
    const int y = origin.y + p.y;
    // Every later piece ends at or below this one's bottom, so none of them could lie wholly
    // inside the clip either.
    if (y >= clip.y + clip.height) break;
    // Pieces only partly inside the clip are left out rather than cut.
    if (y < clip.y || y + p.height > clip.y + clip.height) continue;
    const int x = origin.x + p.x;
    DrawDialogText(rt, fonts.get(p.style), p.text, x, y, 0, 0, p.style.color, 1);
    if (p.style.underline) {
      // The underline is one pixel high, a sixth of the piece's height (at least 1) above its
      // bottom: 18 high puts it at y + 15.
      const int under = y + p.height - std::max(1, p.height / 6);
      const std::uint32_t c = VertexColor(p.style.color, 1);
      rt.display.draw.Rectangle(x, under, x + p.width, under + 1, c, c, c, c, false);
    }
  }
}

}  // namespace px
