/*
 * Records 3D models as lists of commands with ten numbers each, writes and reads them as text, and
 * draws them. DrawModel first asks Buffer for a cached vertex buffer. Buffer builds one by
 * replaying the commands through a Builder3D whose output a CaptureSink collects into runs. When
 * no buffer can be used, DrawModel replays the commands straight to the device. The cached buffer
 * is tied to the renderer and its generation, and also to the drawing colour when some vertex
 * takes it. Record, Clear and Load mark it stale, and Forget or DestroyModel free it.
 */
#include "graphics/Graphics_3D_Model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/Rounding.h"

namespace px {

namespace {

// Load rejects a file whose first number differs from this, and Save writes it first.
constexpr int kModelVersion = 100;

float F(double v) {
  return static_cast<float>(v);
}

// Turns a recorded colour number and alpha into a vertex colour: the colour is rounded to an
// integer first, so 255.4 and 255 give the same vertex.
std::uint32_t Colour(double colour, double alpha) {
  return VertexColor(static_cast<std::uint32_t>(RealToInt(colour)), alpha);
}

// Kinds 10 (Block) to 15 (Floor), the commands drawn by Builder3D's shape methods.
bool IsShape(std::int32_t kind) {
  return kind >= static_cast<int>(ModelKind::Block) && kind <= static_cast<int>(ModelKind::Floor);
}

// Whether a command's vertices take the drawing colour.
bool TakesDrawingColor(std::int32_t kind) {
  switch (static_cast<ModelKind>(kind)) {
    case ModelKind::Vertex:
    case ModelKind::VertexTexture:
    case ModelKind::VertexNormal:
    case ModelKind::VertexNormalTexture:
      return true;
    default:
      return IsShape(kind);
  }
}

// Collects the primitives of a model into one array of vertices and runs
// of one primitive type.
class CaptureSink final : public PrimitiveSink {
 public:
  explicit CaptureSink(ModelBuffer& out) : out_(out) {}
  // Appends the vertices to one array and extends the last run when its type and shape flag match,
  // else opens a new run. For example, two triangle-list draws of 3 and 6 vertices inside one
  // shape give one run with firsts {0, 3} and counts {3, 6}.
  void Draw(PrimitiveType type, std::span<const NormalTexturedVertex> vertices, int) override {
    const int first = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    if (out_.runs.empty() || out_.runs.back().type != type || out_.runs.back().shape != shape_)
      out_.runs.push_back({type, shape_, {}, {}});
    out_.runs.back().firsts.push_back(first);
    out_.runs.back().counts.push_back(static_cast<int>(vertices.size()));
  }
  // Builder3D brackets each shape's draws with these, so their runs get shape = true and later
  // draw with texture repeat on.
  void ShapeBegin() override { shape_ = true; }
  void ShapeEnd() override { shape_ = false; }
  const std::vector<NormalTexturedVertex>& vertices() const { return vertices_; }

 private:
  ModelBuffer& out_;
  std::vector<NormalTexturedVertex> vertices_;
  bool shape_ = false;
};

// Reads the numbers of a model file: blank-separated, across line ends.
class NumberReader {
 public:
  explicit NumberReader(std::string_view text) : text_(text) {}

  bool Real(double& out) {
    std::string_view token = Token();
    // std::from_chars does not accept a leading '+', so it is dropped here. A lone "+" then fails
    // as an empty token.
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    if (token.empty()) return false;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), out);
    // The whole token must parse, so "1.5x" fails, and Int below also rejects "1.5".
    return error == std::errc() && end == token.data() + token.size();
  }
  bool Int(std::int32_t& out) {
    std::string_view token = Token();
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    if (token.empty()) return false;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), out);
    return error == std::errc() && end == token.data() + token.size();
  }
  // Past the end of the current line.
  void SkipLine() {
    while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
    // Handles CRLF, a lone LF and a lone CR as line ends.
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }
  std::size_t left() const { return text_.size() - pos_; }

 private:
  // Every byte up to the space, control characters and line ends included, separates tokens.
  static bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }
  std::string_view Token() {
    while (pos_ < text_.size() && Blank(text_[pos_])) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !Blank(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

NormalTexturedVertex ModelVertex(ModelKind kind, const std::array<double, 10>& p,
                                 std::uint32_t color) {
  // Normal and texture coordinates start at 0, and the colour is the drawing colour unless the
  // kind carries one.
  NormalTexturedVertex v{F(p[0]), F(p[1]), F(p[2]), 0, 0, 0, color, 0, 0};
  auto normal = [&] {
    v.nx = F(p[3]);
    v.ny = F(p[4]);
    v.nz = F(p[5]);
  };
  auto uv = [&](int at) {
    v.u = F(p[at]);
    v.v = F(p[at + 1]);
  };
  // The values follow the position in the order of the kind's name: normal at 3 to 5, then texture
  // coordinates, then colour and alpha. For VertexNormalTextureColor that gives u, v at 6 and 7,
  // and colour and alpha at 8 and 9.
  switch (kind) {
    case ModelKind::VertexColor:
      v.color = Colour(p[3], p[4]);
      break;
    case ModelKind::VertexTexture:
      uv(3);
      break;
    case ModelKind::VertexTextureColor:
      uv(3);
      v.color = Colour(p[5], p[6]);
      break;
    case ModelKind::VertexNormal:
      normal();
      break;
    case ModelKind::VertexNormalColor:
      normal();
      v.color = Colour(p[6], p[7]);
      break;
    case ModelKind::VertexNormalTexture:
      normal();
      uv(6);
      break;
    case ModelKind::VertexNormalTextureColor:
      normal();
      uv(6);
      v.color = Colour(p[8], p[9]);
      break;
    default:
      break;
  }
  return v;
}

void ReplayModel(const C3D_Model& model, Builder3D& builder, double x, double y, double z,
                 int texture) {
  for (const ModelCommand& c : model.commands()) {
    const auto& p = c.p;
    // Built for every command but read only by the shape cases: p[0..2] and p[3..5] are the two
    // corners, both moved by the offset.
    const Builder3D::Box box{p[0] + x, p[1] + y, p[2] + z, p[3] + x, p[4] + y, p[5] + z};
    switch (static_cast<ModelKind>(c.kind)) {
      case ModelKind::PrimitiveBegin:
        builder.Begin(RealToInt(p[0]), texture);
        break;
      case ModelKind::PrimitiveEnd:
        builder.End();
        break;
      case ModelKind::Vertex:
      case ModelKind::VertexColor:
      case ModelKind::VertexTexture:
      case ModelKind::VertexTextureColor:
      case ModelKind::VertexNormal:
      case ModelKind::VertexNormalColor:
      case ModelKind::VertexNormalTexture:
      case ModelKind::VertexNormalTextureColor: {
        // Only the position is offset, and the normal, texture and colour values pass unchanged.
        std::array<double, 10> moved = p;
        moved[0] += x;
        moved[1] += y;
        moved[2] += z;
        builder.Vertex(ModelVertex(static_cast<ModelKind>(c.kind), moved, builder.color()));
        break;
      }
      case ModelKind::Block:
        builder.Block(box, texture, p[6], p[7]);
        break;
      case ModelKind::Cylinder:
        // A recorded number of 0.5 or more counts as true for the closed flag, and p[9] is rounded
        // to the step count.
        builder.Cylinder(box, texture, p[6], p[7], p[8] >= 0.5, RealToInt(p[9]));
        break;
      case ModelKind::Cone:
        builder.Cone(box, texture, p[6], p[7], p[8] >= 0.5, RealToInt(p[9]));
        break;
      case ModelKind::Ellipsoid:
        builder.Ellipsoid(box, texture, p[6], p[7], RealToInt(p[8]));
        break;
      case ModelKind::Wall:
        builder.Wall(box, texture, p[6], p[7]);
        break;
      case ModelKind::Floor:
        builder.Floor(box, texture, p[6], p[7]);
        break;
    }
  }
}

// Recording, files.

void C3D_Model::Record(ModelKind kind, std::span<const double> values) {
  ModelCommand c;
  c.kind = static_cast<std::int32_t>(kind);
  // Values past the tenth are dropped, and missing ones stay 0 from the value-initialised array.
  std::copy_n(values.begin(), std::min(values.size(), c.p.size()), c.p.begin());
  commands_.push_back(c);
  stale_ = true;
}

void C3D_Model::Clear() {
  commands_.clear();
  stale_ = true;
}

std::string ModelNumberText(double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  // Ten significant digits: d.ddddddddde±x.
  char digits[32];
  // Gives ten significant digits in exponent form. For example, 1.5 becomes "1.500000000e+00" and
  // 1.5e12 becomes "1.500000000e+12".
  std::snprintf(digits, sizeof digits, "%.9e", x);
  const int exponent = std::atoi(std::strchr(digits, 'e') + 1);
  char text[64];
  // 1.5e12 takes this branch and is written as "1.500000000E+0012".
  if (exponent >= 10) {
    *std::strchr(digits, 'e') = '\0';
    std::snprintf(text, sizeof text, "%sE+%04d", digits, exponent);
    return text;
  }
  // Zero, and what rounds to it, is written without a sign.
  double rounded = std::strtod(digits, nullptr);
  // For example, -0.00001 becomes 0 and is written as "0.0000". Adding 0.0 turns a remaining -0.0
  // into +0.0.
  if (std::fabs(rounded) < 0.00005) rounded = 0;
  std::snprintf(text, sizeof text, "%.4f", rounded + 0.0);
  return text;
}

std::string C3D_Model::Save() const {
  // Lines end in CRLF. The header holds the version and the command count, and each command line
  // holds the kind and all ten numbers.
  std::string out =
      std::to_string(kModelVersion) + "\r\n" + std::to_string(commands_.size()) + "\r\n";
  for (const ModelCommand& c : commands_) {
    out += std::to_string(c.kind);
    for (const double v : c.p) {
      out += ' ';
      out += ModelNumberText(v);
    }
    out += "\r\n";
  }
  return out;
}

bool C3D_Model::Load(std::string_view text) {
  Clear();
  NumberReader in(text);
  double version = 0;
  // Read as a real, so "100.0" is accepted as well.
  if (!in.Real(version) || version != kModelVersion) return false;
  in.SkipLine();
  std::int32_t count = 0;
  if (!in.Int(count)) return false;
  in.SkipLine();
  // The count is only a promise: room is made for no more commands than
  // the text can hold (a command takes at least 22 characters).
  commands_.reserve(
      std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), in.left() / 22 + 1));
  // Leaving early keeps the commands already read, and a count of 0 or less reads none.
  for (std::int32_t i = 0; i < count; ++i) {
    ModelCommand c;
    if (!in.Int(c.kind)) return false;
    for (double& v : c.p)
      if (!in.Real(v)) return false;
    in.SkipLine();
    commands_.push_back(c);
  }
  return true;
}

// The device buffer.

void C3D_Model::Forget(Renderer* current) {
  // A handle from another renderer, or from an earlier generation of this one, means nothing, so
  // it is not deleted. The record is dropped either way.
  if (buffer_ && buffer_->buffer && current == buffer_->renderer &&
      current->generation() == buffer_->generation)
    current->deleteVertexBuffer(buffer_->buffer);
  buffer_.reset();
}

const ModelBuffer* C3D_Model::Buffer(Display& display) {
  Renderer* renderer = display.device.renderer();
  if (!renderer) return nullptr;
  const std::uint32_t color = display.draw.color();
  // Reused while nothing was recorded, the renderer and its generation are unchanged, and either
  // no vertex took the drawing colour or that colour is the same.
  if (buffer_ && !stale_ && buffer_->renderer == renderer &&
      buffer_->generation == renderer->generation() &&
      (!buffer_->usesDrawingColor || buffer_->color == color))
    return buffer_.get();
  Forget(renderer);
  stale_ = false;
  // Only a model that empties the primitive buffer before using it draws
  // the same whatever came before it.
  const auto first = std::find_if(commands_.begin(), commands_.end(), [](const ModelCommand& c) {
    // Kinds outside 0 to 15 are skipped here. For example, a model whose first known command is a
    // Vertex, not a PrimitiveBegin or shape, gets no buffer and is replayed.
    return c.kind >= 0 && c.kind <= static_cast<int>(ModelKind::Floor);
  });
  if (first == commands_.end() ||
      (first->kind != static_cast<int>(ModelKind::PrimitiveBegin) && !IsShape(first->kind)))
    return nullptr;
  auto made = std::make_unique<ModelBuffer>();
  made->renderer = renderer;
  made->generation = renderer->generation();
  made->color = color;
  made->usesDrawingColor =
      std::any_of(commands_.begin(), commands_.end(),
                  [](const ModelCommand& c) { return TakesDrawingColor(c.kind); });
  CaptureSink sink(*made);
  PrimitiveBuffer3D scratch;
  Builder3D builder(scratch, sink, color);
  // Replayed at the origin with no texture. DrawModel supplies the offset through the world
  // transform and the texture at draw time.
  ReplayModel(*this, builder, 0, 0, 0, -1);
  if (!sink.vertices().empty()) {
    made->buffer = renderer->createVertexBuffer(sink.vertices());
    if (!made->buffer) return nullptr;
  }
  // Keeps what the primitive buffer held after the last command, so DrawModel can hand it on as
  // replaying would leave it.
  made->lastKind = scratch.kind();
  const auto last = scratch.vertices();
  made->lastVertices =
      std::make_shared<const std::vector<NormalTexturedVertex>>(last.begin(), last.end());
  buffer_ = std::move(made);
  return buffer_.get();
}

void DrawModel(Display& display, C3D_Model& model, double x, double y, double z, int texture) {
  Graphics3D& g = Get3D(display);
  const ModelBuffer* b = model.Buffer(display);
  if (!b) {
    DeviceSink sink(display);
    Builder3D builder(g.primitive, sink, display.draw.color());
    ReplayModel(model, builder, x, y, z, texture);
    return;
  }
  Renderer& r = *display.device.renderer();
  Device& device = display.device;
  const RTexture* t = display.textures.Get(texture);
  const TextureHandle handle = t ? t->texture : 0;
  // The offset is applied before the current world transform, as a translation on the left of
  // row-vector matrices, then the transform is restored after drawing.
  const D3DXMATRIX world = r.transform(TransformKind::World);
  r.setTransform(TransformKind::World,
                 D3DXMatrixMultiply(D3DXMatrixTranslation(F(x), F(y), F(z)), world));
  const bool repeat = device.states().textureRepeat;
  for (const ModelBuffer::Run& run : b->runs) {
    // Shape runs force texture repeat on, and free runs use the state found on entry, which is
    // restored after the loop. The state is changed only when it differs.
    if (device.states().textureRepeat != (run.shape || repeat))
      device.SetTextureRepeat(run.shape || repeat);
    r.drawVertexBuffer(b->buffer, run.type, run.firsts, run.counts, handle);
  }
  if (device.states().textureRepeat != repeat) device.SetTextureRepeat(repeat);
  r.setTransform(TransformKind::World, world);
  // Leaves the primitive buffer as the replay would, so later vertex commands carry on from the
  // model's last primitive.
  g.primitive.Share(b->lastKind, texture, b->lastVertices);
}

// The table.

int CreateModel(Graphics3D& g) {
  // Ids are table indices, and a destroyed model's slot is reused by the next create.
  auto free = std::find(g.models.begin(), g.models.end(), nullptr);
  if (free == g.models.end()) {
    // Grows the capacity 16 slots at a time.
    if (g.models.size() == g.models.capacity()) g.models.reserve(g.models.size() + 16);
    g.models.emplace_back();
    free = g.models.end() - 1;
  }
  *free = std::make_unique<C3D_Model>();
  return static_cast<int>(free - g.models.begin());
}

C3D_Model* FindModel(Graphics3D& g, int id) {
  return id >= 0 && id < static_cast<int>(g.models.size()) ? g.models[id].get() : nullptr;
}

void DestroyModel(Display& display, int id) {
  Graphics3D& g = Get3D(display);
  if (C3D_Model* m = FindModel(g, id)) {
    // Frees the device buffer before the model goes, and the slot is left empty.
    m->Forget(display.device.renderer());
    g.models[id].reset();
  }
}

}  // namespace px
