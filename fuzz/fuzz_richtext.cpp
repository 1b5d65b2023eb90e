// libFuzzer target over the rich-text reader of the game information and
// text splashes: any bytes give a document, never more text than four
// characters for each byte read, and no run without text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "run/Dialog_RichText.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int FuzzRichText(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const px::RichDocument doc = px::ReadRichText(text);
  Check(doc.paragraphs.size() <= size + 1);
  for (const px::RichParagraph& p : doc.paragraphs)
    for (const px::RichRun& run : p.runs) {
      Check(!run.text.empty());
      Check(run.style.size >= 1 && run.style.size <= 1000);
      Check(run.style.color <= 0xFFFFFF);
    }
  Check(px::PlainText(doc).size() <= 4 * size + doc.paragraphs.size());
  return 0;
}

#ifndef PXRUN_NO_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzRichText(data, size);
}
#endif
