// Models: recorded lists of 3D primitive and shape commands, drawn at an
// offset, kept as text files. A model that starts a primitive or a shape
// before anything else is built once into a vertex buffer on the device
// and redrawn from it; the others are replayed command by command.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Graphics_3D.h"

namespace px {

enum class ModelKind : std::int32_t {
  PrimitiveBegin = 0,
  PrimitiveEnd = 1,
  Vertex = 2,
  VertexColor = 3,
  VertexTexture = 4,
  VertexTextureColor = 5,
  VertexNormal = 6,
  VertexNormalColor = 7,
  VertexNormalTexture = 8,
  VertexNormalTextureColor = 9,
  Block = 10,
  Cylinder = 11,
  Cone = 12,
  Ellipsoid = 13,
  Wall = 14,
  Floor = 15,
};

struct ModelCommand {
  std::int32_t kind = 0;
  std::array<double, 10> p{};
  bool operator==(const ModelCommand&) const = default;
};

// The vertex of a vertex command (kinds 2 to 9) with values p (position
// first, as recorded), the drawing colour `color` where the command has
// none.
NormalTexturedVertex ModelVertex(ModelKind kind, const std::array<double, 10>& p,
                                 std::uint32_t color);

// What a model looks like on the device: its vertices in a buffer, drawn
// as runs of one primitive type each, with the primitive buffer's state
// after the last command.
struct ModelBuffer {
  struct Run {
    PrimitiveType type;
    // Shapes draw with texture repeat on, the free primitives with the
    // device's state.
    bool shape;
    std::vector<int> firsts;
    std::vector<int> counts;
  };
  Renderer* renderer = nullptr;
  std::uint64_t generation = 0;
  VertexBufferHandle buffer = 0;
  // The drawing colour the vertices took, when some took it.
  bool usesDrawingColor = false;
  std::uint32_t color = 0;
  std::vector<Run> runs;
  int lastKind = 0;
  std::shared_ptr<const std::vector<NormalTexturedVertex>> lastVertices;
};

class C3D_Model {
 public:
  C3D_Model() = default;
  // A buffer left on the device goes with the renderer that holds it.
  ~C3D_Model() = default;
  C3D_Model(const C3D_Model&) = delete;
  C3D_Model& operator=(const C3D_Model&) = delete;

  const std::vector<ModelCommand>& commands() const { return commands_; }
  // Appends a command with the values in order, the rest 0.
  void Record(ModelKind kind, std::span<const double> values);
  void Clear();
  // The model file's text.
  std::string Save() const;
  // Reads a model file's text: false when the version is not 100 (the
  // model is then empty) or a command cannot be read (the commands read
  // before it stay).
  bool Load(std::string_view text);

  // The device buffer, made when missing or out of date; null when the
  // model cannot be drawn from one.
  const ModelBuffer* Buffer(Display& display);
  // Frees the device buffer when `current` is the renderer that made it.
  void Forget(Renderer* current);

 private:
  std::vector<ModelCommand> commands_;
  std::unique_ptr<ModelBuffer> buffer_;
  // The commands changed since the buffer was made.
  bool stale_ = false;
};

// Runs the commands through a builder, positions and shape corners moved
// by (x, y, z), every primitive with texture `texture`.
void ReplayModel(const C3D_Model& model, Builder3D& builder, double x, double y, double z,
                 int texture);
// Draws the model at (x, y, z) with the texture id (-1: none).
void DrawModel(Display& display, C3D_Model& model, double x, double y, double z, int texture);

// The model table: a new model's id, and the model of an id or null.
int CreateModel(Graphics3D& g);
C3D_Model* FindModel(Graphics3D& g, int id);
void DestroyModel(Display& display, int id);

// A number of a model file: four decimals, at most ten significant
// digits, exponent form beyond ten digits before the point.
std::string ModelNumberText(double x);

}  // namespace px
