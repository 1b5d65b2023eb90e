// The rich-text reader: small texts and the paragraphs and runs they give.
#include "run/Dialog_RichText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace px;

// A paragraph as "ALIGN <text|look>..." where the look lists what differs
// from the default look: b, i, u, the font, the size and the colour.
std::string Describe(const RichDocument& doc) {
  std::string out;
  for (const RichParagraph& p : doc.paragraphs) {
    if (!out.empty()) out += " / ";
    out += "LCRJ"[static_cast<int>(p.align)];
    for (const RichRun& run : p.runs) {
      out += " <" + (run.text == "\n" ? std::string("\\n") : run.text);
      const RichStyle& s = run.style;
      const RichStyle d;
      if (s.bold) out += "|b";
      if (s.italic) out += "|i";
      if (s.underline) out += "|u";
      if (s.font != d.font) out += "|" + s.font;
      if (s.size != d.size) out += "|" + std::to_string(s.size);
      if (s.color != d.color) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "|%06X", static_cast<unsigned>(s.color));
        out += hex;
      }
      out += ">";
    }
  }
  return out;
}

TEST(RichText, SubsetGivesItsRuns) {
  const struct {
    const char* text;
    const char* runs;
  } cases[] = {
      {R"({\rtf1 Hello})", "L <Hello>"},
      // Bold, italic and underline switch on and off; a group keeps its look.
      {R"({\rtf1 a\b b\b0 c\i d\i0\ul e\ulnone f})", "L <a> <b|b> <c> <d|i> <e|u> <f>"},
      {R"({\rtf1 {\b a}b})", "L <a|b> <b>"},
      // Fonts by number from the font table, sizes in half points.
      {R"({\rtf1\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\fmodern\fcharset0 Courier New;}}\f1\fs30 x\f0\fs20 y})",
       "L <x|Courier New|15> <y|10>"},
      // Colours from the colour table; entry 0 is the automatic colour.
      {R"({\rtf1{\colortbl ;\red255\green0\blue0;\red0\green0\blue128;}\cf1 r\cf2 n\cf0 k\cf9 z})",
       "L <r|0000FF> <n|800000> <kz>"},
      // Paragraphs and their alignment; \pard goes back to the left.
      {R"({\rtf1\qc a\par b\par\pard\qr c\par\pard d\qj\par})", "C <a> / C <b> / R <c> / J <d>"},
      // A line break stays in its paragraph.
      {R"({\rtf1 a\line b})", "L <a> <\\n> <b>"},
      // Escaped characters, code-page bytes and characters by number (the
      // euro sign is 0x80 in the code page; '?' is its stand-in, skipped).
      {"{\\rtf1 \\{\\}\\\\ caf\\'e9 \\u8364? \\uc0\\u65x\\~}", "L <{}\\ caf\xe9 \x80 Ax\xa0>"},
      {R"({\rtf1 \lquote q\rquote\emdash\tab t})", "L <\x91q\x92\x97    t>"},
      // Groups that hold no text, unknown control words and binary data.
      {R"({\rtf1{\*\generator Writer;}{\info{\title T}}{\pict\pngblip 0102}a\foo12 b\bin3 xyzc})",
       "L <abc>"},
      // \plain goes back to the default look.
      {R"({\rtf1\b\i\fs40 a\plain b})", "L <a|b|i|20> <b>"},
      // The paragraph mark at the end makes no empty line; inner ones do.
      {R"({\rtf1 a\par\par b\par})", "L <a> / L / L <b>"},
      // Unbalanced groups: the text is kept, extra closes are ignored.
      {R"({\rtf1 a}}}b{{{\b c)", "L <ab> <c|b>"},
      // Plain text: a paragraph a line.
      {"one\r\ntwo\n\nthree\n", "L <one> / L <two> / L / L <three>"},
      {"", ""},
      {R"({\rtf1)", "L"},
      {"{\\rtf1 end\\", "L <end>"},
      {"{\\rtf1 cut\\'e", "L <cut>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(ReadRichText(c.text)), c.runs) << c.text;
}

TEST(RichText, PlainTextJoinsParagraphs) {
  EXPECT_EQ(PlainText(ReadRichText(R"({\rtf1 {\b Title}\par Body \line next\par})")),
            "Title\nBody \nnext");
}

TEST(RichText, DeepNestingAndLongInputsStayBounded) {
  // Groups deeper than the limit are read as text of the deepest one.
  std::string deep = "{\\rtf1 ";
  for (std::size_t i = 0; i < kMaxRichDepth * 50; ++i) deep += "{\\b ";
  deep += "x";
  for (std::size_t i = 0; i < kMaxRichDepth * 50; ++i) deep += "}";
  deep += "y}";
  EXPECT_EQ(Describe(ReadRichText(deep)), "L <x|b> <y>");
  // A long parameter and a long control word.
  EXPECT_EQ(Describe(ReadRichText("{\\rtf1\\fs99999999999999999999 a\\" + std::string(5000, 'q') +
                                  " b}")),
            "L <ab|1000>");
}

}  // namespace
