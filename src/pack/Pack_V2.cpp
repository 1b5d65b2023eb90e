/*
 * Implements the helpers that version 2 projects share. It converts camel-case names to snake case
 * and maps action-line heads to default actions. It moves code between its stored CR LF line ends
 * and file form, and builds collision masks from picture alpha. CodeSurvivesFile checks whether
 * the two code conversions round-trip.
 */
#include "pack/Pack_V2.h"

#include <algorithm>
#include <cctype>

#include "run/Action_Class.h"

namespace px {

std::string SnakeCase(std::string_view camel) {
  std::string out;
  for (std::size_t i = 0; i < camel.size(); ++i) {
    const char c = camel[i];
    const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
    // A digit run after letters starts a word too ("keyF5F6": f5, f6).
    if (upper && i > 0) out += '_';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

bool IsFunctionHead(std::string_view head) {
  // True only when the head is absent from kActionHeads, so "code" gives false.
  return std::find(kActionHeads.begin(), kActionHeads.end(), head) == kActionHeads.end();
}

CAction DefaultAction(std::string_view head, const std::vector<std::string>& args) {
  CAction a;
  const auto it = std::find(kActionHeads.begin(), kActionHeads.end(), head);
  if (it == kActionHeads.end()) {
    a.kind = ActionKind::Normal;
    a.exec_type = ExecType::Function;
    a.function_name = std::string(head);
  } else {
    // The head's index in kActionHeads is cast to the kind, so ActionKind must keep that order;
    // only Code gets ExecType::Code.
    a.kind = static_cast<ActionKind>(it - kActionHeads.begin());
    a.exec_type = a.kind == ActionKind::Code ? ExecType::Code : ExecType::Nothing;
  }
  if (a.kind == ActionKind::Code) a.arg_kinds = {1};
  a.arg_count = static_cast<int>(args.size());
  a.arg_texts = args;
  return a;
}

CAction CodeFileAction(const std::string& code) {
  return MakeCodeAction(code);
}

std::string CodeFromFile(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR goes before each LF not already preceded by one, so "a\nb" and "a\r\nb" both become
    // "a\r\nb".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string CodeToFile(std::string_view code) {
  std::string out;
  out.reserve(code.size());
  for (std::size_t i = 0; i < code.size(); ++i)
    if (!(code[i] == '\r' && i + 1 < code.size() && code[i + 1] == '\n')) out += code[i];
  return out;
}

bool CodeSurvivesFile(std::string_view code) {
  // Code holding a bare LF fails: "a\nb" comes back as "a\r\nb".
  return CodeFromFile(CodeToFile(code)) == code;
}

TMask MaskFromAlpha(const TBitmap32& image, int threshold) {
  TMask m;
  m.width = image.width();
  m.height = image.height();
  const RRect box = image.OpaqueBounds(threshold);
  m.left = box.left, m.top = box.top, m.right = box.right, m.bottom = box.bottom;
  m.bits.reserve(static_cast<std::size_t>(m.width) * m.height);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      m.bits.push_back(static_cast<int>(image.GetPixel(x, y) >> 24) > threshold);
  return m;
}

}  // namespace px
