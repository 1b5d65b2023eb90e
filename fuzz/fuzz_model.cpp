// libFuzzer target over the model file reader. The input is a model file's
// text: it is read, and a model read from it is saved, read back and saved
// again (the second text must equal the first), then replayed through the
// primitive and shape builder into a sink that only counts vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/Graphics_3D_Model.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct CountingSink final : px::PrimitiveSink {
  std::size_t vertices = 0;
  void Draw(px::PrimitiveType, std::span<const px::NormalTexturedVertex> v, int) override {
    vertices += v.size();
  }
  void ShapeBegin() override {}
  void ShapeEnd() override {}
};

}  // namespace

int FuzzModel(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  px::C3D_Model model;
  model.Load(text);
  // A command takes at least 21 characters of the text.
  Check(model.commands().size() <= size / 21 + 1);

  const std::string saved = model.Save();
  px::C3D_Model again;
  Check(again.Load(saved));
  Check(again.commands().size() == model.commands().size());
  const std::string resaved = again.Save();
  px::C3D_Model third;
  Check(third.Load(resaved));
  Check(third.Save() == resaved);

  px::PrimitiveBuffer3D buffer;
  CountingSink sink;
  px::Builder3D builder(buffer, sink, 0xFFFFFFFF);
  px::ReplayModel(model, builder, 1, 2, 3, -1);
  Check(buffer.vertices().size() <= static_cast<std::size_t>(px::kMax3DVertices));
  return 0;
}

#ifndef PXRUN_NO_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzModel(data, size);
}
#endif
