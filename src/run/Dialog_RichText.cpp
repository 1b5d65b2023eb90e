/*
 * Reads text into paragraphs of styled runs: as RTF when it starts with {\rtf, else as plain
 * lines. The Reader walks the input one character at a time; braces push and pop a copy of the
 * group state, control words change that state or send the group's text to the font table, the
 * colour table or nowhere, and other characters are appended to the last paragraph under the look
 * the state resolves to. The font and colour tables fill maps that style() consults, and each
 * change to them drops the cached look so later text is resolved again.
 */
#include "run/Dialog_RichText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

#include "platform/Platform_CodePage.h"

namespace px {
namespace {

// Longer control words are cut to this many letters, though all their letters are still read.
constexpr std::size_t kMaxWordLength = 32;
// A parameter counts only its first this-many digits.
constexpr std::size_t kMaxDigits = 10;
// Half-points: 12 points after style()'s rounding.
constexpr int kDefaultHalfPoints = 24;

// Where the text of a group goes.
enum class Destination : std::uint8_t { Text, FontTable, ColorTable, Skip };

// What a group carries and restores when it closes.
struct GroupState {
  Destination dest = Destination::Text;
  int font = -1;  // number in the font table; -1 the default font
  int halfPoints = kDefaultHalfPoints;
  bool bold = false, italic = false, underline = false;
  int color = 0;     // number in the colour table; 0 the automatic colour
  int fallback = 1;  // characters that stand in for a \u character
  RichAlign align = RichAlign::Left;
};

// Groups that hold no text of the document.
constexpr std::array<std::string_view, 27> kSkippedDestinations = {
    "stylesheet",   "info",      "pict",     "object",    "header",
    "headerl",      "headerr",   "headerf",  "footer",    "footerl",
    "footerr",      "footerf",   "footnote", "listtable", "listoverridetable",
    "rsidtbl",      "generator", "xmlnstbl", "themedata", "colorschememapping",
    "latentstyles", "datastore", "fldinst",  "filetbl",   "revtbl",
    "nonshppict",   "shp"};

// Control words that stand for one character of the code page.
struct NamedChar {
  std::string_view word;
  char byte;
};
// Matched in textWord after every other word; each byte goes through text(), so \tab becomes four
// blanks like a literal tab.
constexpr std::array<NamedChar, 8> kNamedChars = {{{"emdash", '\x97'},
                                                   {"endash", '\x96'},
                                                   {"bullet", '\x95'},
                                                   {"lquote", '\x91'},
                                                   {"rquote", '\x92'},
                                                   {"ldblquote", '\x93'},
                                                   {"rdblquote", '\x94'},
                                                   {"tab", '\t'}}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the code page that stands for the character; '?' when none
// does.
char ByteOfChar(char32_t c) {
  // Searches all 256 bytes in order, so a character that several bytes stand for gets the lowest.
  for (int b = 0; b < 256; ++b)
    if (CharOfByte(static_cast<unsigned char>(b)) == c) return static_cast<char>(b);
  return '?';
}

class Reader {
 public:
  // The outermost group is made here and never popped.
  explicit Reader(std::string_view text) : in_(text) { groups_.emplace_back(); }

  RichDocument read() {
    doc_.paragraphs.emplace_back();
    while (pos_ < in_.size()) step();
    // The paragraph after the last paragraph mark is empty in every saved
    // text: it is no line of its own.
    if (doc_.paragraphs.size() > 1 && doc_.paragraphs.back().runs.empty())
      doc_.paragraphs.pop_back();
    return std::move(doc_);
  }

 private:
  GroupState& group() { return groups_.back(); }

  // Line ends in the input are not text; paragraphs come only from \par and its kin or a backslash
  // before a line end.
  void step() {
    const char c = in_[pos_++];
    switch (c) {
      case '{':
        open();
        break;
      case '}':
        close();
        break;
      case '\\':
        control();
        break;
      case '\r':
      case '\n':
        break;
      case '\t':
        text('\t');
        break;
      default:
        text(c);
        break;
    }
  }

  void open() {
    // Groups past kMaxRichDepth are only counted; their closes are matched against the count
    // first, so the stack stays balanced and changes inside them land on the deepest kept group.
    if (groups_.size() >= kMaxRichDepth) {
      ++overflow_;
      return;
    }
    GroupState inner = group();
    groups_.push_back(inner);
  }

  void close() {
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    // A close without its open is ignored: the outermost state stays.
    if (groups_.size() > 1) groups_.pop_back();
    skipFallback_ = 0;
  }

  // The control word or symbol after a backslash.
  void control() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    // A non-letter after the backslash is a one-character control symbol.
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      symbol(c);
      return;
    }
    std::string word;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) {
      if (word.size() < kMaxWordLength) word += in_[pos_];
      ++pos_;
    }
    // The parameter follows the letters directly; one blank after it is a delimiter and is
    // consumed, not text.
    std::optional<int> param = number();
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    controlWord(word, param);
  }

  // An optional signed decimal parameter, clamped to what an int holds.
  std::optional<int> number() {
    bool negative = false;
    std::size_t at = pos_;
    if (at < in_.size() && in_[at] == '-') {
      negative = true;
      ++at;
    }
    // A lone '-' gives no parameter and stays in the input, to be read as text.
    if (at >= in_.size() || !std::isdigit(static_cast<unsigned char>(in_[at]))) return std::nullopt;
    long long value = 0;
    std::size_t digits = 0;
    while (at < in_.size() && std::isdigit(static_cast<unsigned char>(in_[at]))) {
      if (digits++ < kMaxDigits) value = value * 10 + (in_[at] - '0');
      ++at;
    }
    pos_ = at;
    // Ten digits can exceed an int, so the value is capped at INT_MAX; the most negative result is
    // -INT_MAX.
    value = std::min<long long>(value, std::numeric_limits<int>::max());
    return static_cast<int>(negative ? -value : value);
  }

  void symbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}':
        text(c);
        break;
      case '\'':
        hexByte();
        break;
      case '~':
        text('\xA0');
        break;
      case '_':
        text('-');
        break;
      case '*':
        // Everything after \* in the group is dropped, even words this reader knows, since
        // controlWord returns early for Skip.
        group().dest = Destination::Skip;
        break;
      case '\r':
      case '\n':
        paragraph();
        break;
      default:
        break;  // optional hyphens and unknown symbols
    }
  }

  void hexByte() {
    // With fewer than two characters left, the rest of the input is consumed.
    if (pos_ + 2 > in_.size()) {
      pos_ = in_.size();
      return;
    }
    const int hi = HexDigit(in_[pos_]), lo = HexDigit(in_[pos_ + 1]);
    pos_ += 2;
    // Two characters that are not both hex digits are consumed and give nothing.
    if (hi < 0 || lo < 0) return;
    text(static_cast<char>(hi * 16 + lo));
  }

  void controlWord(std::string_view w, std::optional<int> param) {
    GroupState& g = group();
    // A word without a parameter counts as 1, so \b turns bold on and \b0 off.
    const int n = param.value_or(1);
    // \bin comes before the skip test so its bytes are stepped over in any destination; without a
    // parameter one byte is skipped.
    if (w == "bin") {
      const auto skip = static_cast<std::size_t>(std::max(0, n));
      pos_ = std::min(in_.size(), pos_ + skip);
    } else if (g.dest == Destination::Skip) {
      return;
    } else if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), w) !=
               kSkippedDestinations.end()) {
      g.dest = Destination::Skip;
    } else if (w == "fonttbl") {
      g.dest = Destination::FontTable;
    } else if (w == "colortbl") {
      g.dest = Destination::ColorTable;
      pendingColor_ = {};
    } else if (g.dest == Destination::ColorTable) {
      colorWord(w, n);
    } else if (w == "f") {
      g.font = n;
      // In the font table \f starts an entry: the number the next name is stored under.
      if (g.dest == Destination::FontTable) fontName_.clear();
    } else if (g.dest != Destination::Text) {
      // Other words in the font table are ignored.
      return;
    } else {
      textWord(w, param, n);
    }
  }

  void colorWord(std::string_view w, int n) {
    const auto c = static_cast<std::uint32_t>(std::clamp(n, 0, 255));
    // Red fills the low byte, green the middle and blue the high one: \red255\green128\blue0 gives
    // 0x0080FF.
    if (w == "red") pendingColor_.value = (pendingColor_.value & 0xFFFF00) | c;
    if (w == "green") pendingColor_.value = (pendingColor_.value & 0xFF00FF) | (c << 8);
    if (w == "blue") pendingColor_.value = (pendingColor_.value & 0x00FFFF) | (c << 16);
    if (w == "red" || w == "green" || w == "blue") pendingColor_.set = true;
  }

  void textWord(std::string_view w, std::optional<int> param, int n) {
    GroupState& g = group();
    const bool on = n != 0;
    if (w == "par" || w == "sect" || w == "page") {
      paragraph();
    } else if (w == "line") {
      lineBreak();
    } else if (w == "pard") {
      // Only the alignment is reset, for the group and for the current paragraph.
      g.align = RichAlign::Left;
      doc_.paragraphs.back().align = g.align;
    } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
      g.align = w == "qc"   ? RichAlign::Center
                : w == "qr" ? RichAlign::Right
                : w == "qj" ? RichAlign::Justify
                            : RichAlign::Left;
      // The current paragraph takes the alignment at once, so the last alignment word before its
      // mark wins.
      doc_.paragraphs.back().align = g.align;
    } else if (w == "plain") {
      g.font = -1;
      g.halfPoints = kDefaultHalfPoints;
      g.bold = g.italic = g.underline = false;
      g.color = 0;
    } else if (w == "b") {
      g.bold = on;
    } else if (w == "i") {
      g.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" ||
               w == "ulwave" || w == "ulth") {
      g.underline = on;
    } else if (w == "ulnone") {
      g.underline = false;
    } else if (w == "fs") {
      // Half-points, so 1 to 1000 points.
      g.halfPoints = std::clamp(n, 2, 2000);
    } else if (w == "cf") {
      g.color = std::max(0, n);
    } else if (w == "deff") {
      defaultFont_ = n;
      // A new default font changes what unset fonts resolve to, so the cached look is dropped.
      tablesSeen_ = false;
    } else if (w == "uc") {
      g.fallback = std::clamp(n, 0, 16);
    } else if (w == "u" && param) {
      unicode(*param);
    } else {
      for (const NamedChar& named : kNamedChars)
        if (w == named.word) text(named.byte);
    }
  }

  void unicode(int value) {
    // A negative value wraps by 65536, so -4 gives 65532; values above 0xFFFF are capped there.
    const auto c = static_cast<char32_t>(value < 0 ? value + 65536 : std::min(value, 0xFFFF));
    append(ByteOfChar(c));
    skipFallback_ = group().fallback;
  }

  void text(char c) {
    // Fallback characters are dropped in every destination, including those written as \' escapes.
    if (skipFallback_ > 0) {
      --skipFallback_;
      return;
    }
    GroupState& g = group();
    switch (g.dest) {
      case Destination::Text:
        // A tab is written as four blanks.
        append(c == '\t' ? ' ' : c, c == '\t' ? 4 : 1);
        break;
      case Destination::FontTable:
        fontChar(c);
        break;
      case Destination::ColorTable:
        // Each ';' ends one colour entry; an entry with no red, green or blue is stored as -1, the
        // automatic colour.
        if (c == ';') {
          colors_.push_back(pendingColor_.set ? static_cast<std::int64_t>(pendingColor_.value)
                                              : -1);
          pendingColor_ = {};
          // The tables changed, so the cached look must be worked out again.
          tablesSeen_ = false;
        }
        break;
      case Destination::Skip:
        break;
    }
  }

  // A font entry's name is gathered up to ';', trimmed of blanks and stored under the number its
  // \f gave; a later entry with the same number replaces it.
  void fontChar(char c) {
    if (c != ';') {
      fontName_ += c;
      return;
    }
    std::string name = fontName_;
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    fonts_[group().font] = name;
    fontName_.clear();
    tablesSeen_ = false;
  }

  RichStyle style() const {
    const GroupState& g = groups_.back();
    RichStyle s;
    // A font number not in the table falls back to the default font; when that is missing or
    // nameless too, the style keeps RichStyle's own font.
    auto font = fonts_.find(g.font >= 0 ? g.font : defaultFont_);
    if (font == fonts_.end()) font = fonts_.find(defaultFont_);
    if (font != fonts_.end() && !font->second.empty()) s.font = font->second;
    // Half-points round up to points: 21 gives 11, 24 gives 12.
    s.size = (g.halfPoints + 1) / 2;
    s.bold = g.bold;
    s.italic = g.italic;
    s.underline = g.underline;
    // Colour 0, a number past the table and automatic entries keep the default colour.
    if (g.color > 0 && static_cast<std::size_t>(g.color) < colors_.size()) {
      const std::int64_t c = colors_[static_cast<std::size_t>(g.color)];
      if (c >= 0) s.color = static_cast<std::uint32_t>(c);
    }
    return s;
  }

  // What decides the look of text: the group's character properties.
  using StyleKey = std::tuple<int, int, bool, bool, bool, int>;
  StyleKey styleKey() const {
    const GroupState& g = groups_.back();
    return {g.font, g.halfPoints, g.bold, g.italic, g.underline, g.color};
  }

  // While the tables are unchanged and the character properties equal lastKey_, the character
  // joins the last run without resolving the look again. Otherwise the look is resolved, and a new
  // run starts only when it differs from the last run's or that run is a line break, so different
  // keys with one look share a run.
  void append(char c, int count = 1) {
    RichParagraph& p = doc_.paragraphs.back();
    const StyleKey key = styleKey();
    const bool same =
        tablesSeen_ && key == lastKey_ && !p.runs.empty() && p.runs.back().text != "\n";
    if (!same) {
      RichStyle s = style();
      if (p.runs.empty() || p.runs.back().style != s || p.runs.back().text == "\n")
        p.runs.push_back(RichRun{{}, std::move(s)});
      lastKey_ = key;
      tablesSeen_ = true;
    }
    p.runs.back().text.append(static_cast<std::size_t>(count), c);
  }

  void lineBreak() {
    RichParagraph& p = doc_.paragraphs.back();
    // A line break is a run of its own holding one line feed; later text then starts a new run
    // after it.
    p.runs.push_back(RichRun{"\n", style()});
  }

  void paragraph() {
    // The ending paragraph keeps the look at its mark, which gives an empty line its height; the
    // new one starts with the group's alignment and that look.
    doc_.paragraphs.back().end = style();
    RichParagraph next;
    next.align = group().align;
    next.end = style();
    doc_.paragraphs.push_back(std::move(next));
  }

  struct PendingColor {
    std::uint32_t value = 0;
    bool set = false;
  };

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<GroupState> groups_;
  std::size_t overflow_ = 0;
  int skipFallback_ = 0;
  int defaultFont_ = 0;
  std::map<int, std::string> fonts_;
  std::string fontName_;
  std::vector<std::int64_t> colors_;  // -1: the automatic colour
  PendingColor pendingColor_;
  // The last key a run's look was worked out for, valid while the tables
  // stay as they were.
  StyleKey lastKey_{};
  bool tablesSeen_ = false;
  RichDocument doc_;
};

// Each line ended by CR, LF or CR LF becomes a paragraph of one default-look run, or of no run
// when empty. A trailing line end adds no paragraph and empty text gives none: 'a\r\n\r\nb' gives
// 'a', '' and 'b'.
RichDocument ReadPlainText(std::string_view text) {
  RichDocument doc;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    RichParagraph p;
    const std::string_view line = text.substr(0, end);
    if (!line.empty()) p.runs.push_back(RichRun{std::string(line), RichStyle{}});
    doc.paragraphs.push_back(std::move(p));
    if (end == std::string_view::npos) break;
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    text.remove_prefix(end + 1);
  }
  return doc;
}

}  // namespace

bool IsRichText(std::string_view text) {
  return text.starts_with("{\\rtf");
}

RichDocument ReadRichText(std::string_view text) {
  if (!IsRichText(text)) return ReadPlainText(text);
  return Reader(text).read();
}

// Paragraphs are joined with a line feed, and line breaks inside them are already line feeds, so
// both read the same.
std::string PlainText(const RichDocument& doc) {
  std::string out;
  for (std::size_t i = 0; i < doc.paragraphs.size(); ++i) {
    if (i > 0) out += '\n';
    for (const RichRun& run : doc.paragraphs[i].runs) out += run.text;
  }
  return out;
}

}  // namespace px
