/*
 * Turns 3D commands into device calls: transforms, the world-transform stack, projections, lights
 * and primitives. Builder3D fills a PrimitiveBuffer3D vertex by vertex and, at End, hands the
 * whole lines or triangles to a PrimitiveSink. Each shape is a sequence of such primitives wrapped
 * in ShapeBegin and ShapeEnd. DeviceSink draws at once, switching texture repeat on for a shape
 * and restoring it after. The transform, projection, light and draw calls do nothing when the
 * device has no renderer, and the stack and buffer live in a Graphics3D made on first use.
 */
#include "graphics/Graphics_3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_3D_Model.h"

namespace px {

namespace {

// Degrees to radians: 180 * kDegrees is pi.
constexpr double kDegrees = std::numbers::pi / 180.0;

D3DXVECTOR3 Vec(double x, double y, double z) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

}  // namespace

// The primitive buffer.

void PrimitiveBuffer3D::Begin(int kind, int texture) {
  // Drops any shared vertices and empties its own. clear keeps the capacity, so a reused buffer
  // does not allocate again.
  shared_.reset();
  own_.clear();
  kind_ = kind;
  texture_ = texture;
}

void PrimitiveBuffer3D::Add(const NormalTexturedVertex& v) {
  // Copy on write: the first append after Share copies the shared vertices, so the shared vector
  // itself is never modified.
  if (shared_) {
    own_.assign(shared_->begin(), shared_->end());
    shared_.reset();
  }
  // Vertices past kMax3DVertices (32001) are dropped silently, and End still draws the earlier
  // ones.
  if (own_.size() >= static_cast<std::size_t>(kMax3DVertices)) return;
  // Reserves the full limit once when no storage is held yet, so later appends up to the limit
  // need no reallocation.
  if (own_.capacity() == 0) own_.reserve(kMax3DVertices);
  own_.push_back(v);
}

// The span views whichever vector is in use and is invalidated by the next Begin, Add or Share.
std::span<const NormalTexturedVertex> PrimitiveBuffer3D::vertices() const {
  if (shared_) return *shared_;
  return own_;
}

void PrimitiveBuffer3D::Share(int kind, int texture,
                              std::shared_ptr<const std::vector<NormalTexturedVertex>> v) {
  kind_ = kind;
  texture_ = texture;
  own_.clear();
  shared_ = std::move(v);
}

// Drops the leftover of an unfinished primitive. For example, 5 vertices as lines draw 4, 7 as
// triangles draw 6, and a strip or fan of 2 draws nothing.
int UsedVertexCount(PrimitiveType type, int count) {
  switch (type) {
    case PrimitiveType::PointList:
      return count;
    case PrimitiveType::LineList:
      return count / 2 * 2;
    case PrimitiveType::LineStrip:
      return count >= 2 ? count : 0;
    case PrimitiveType::TriangleList:
      return count / 3 * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
      return count >= 3 ? count : 0;
  }
  return 0;
}

// Primitives and shapes.

void Builder3D::End() {
  // Kinds outside 1 to 6, such as the default 0 of a buffer never begun, draw nothing. The cast
  // relies on these numbers being the PrimitiveType values. The buffer is not cleared, so a second
  // End draws the same vertices again.
  const int kind = buffer_.kind();
  if (kind < 1 || kind > 6) return;
  const auto type = static_cast<PrimitiveType>(kind);
  const auto all = buffer_.vertices();
  const int used = UsedVertexCount(type, static_cast<int>(all.size()));
  if (used > 0) sink_.Draw(type, all.first(static_cast<std::size_t>(used)), buffer_.texture());
}

void Builder3D::Add(double x, double y, double z, double nx, double ny, double nz, double u,
                    double v) {
  // The builder's colour goes into every vertex, between the normal and the texture coordinates.
  buffer_.Add({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
               static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz), color_,
               static_cast<float>(u), static_cast<float>(v)});
}

void Builder3D::Block(const Box& b, int texture, double h, double v) {
  struct Corner {
    double x, y, z, u, v;
  };
  struct Face {
    double nx, ny, nz;
    Corner c[4];
  };
  const double x1 = b.x1, y1 = b.y1, z1 = b.z1, x2 = b.x2, y2 = b.y2, z2 = b.z2;
  // One face per axis direction, with normals -z, +z, +y, +x, -y and -x. Each face runs its four
  // corners around itself with texture coordinates from 0 to h and 0 to v, so h and v count the
  // repeats across a face.
  const Face faces[6] = {
      {0, 0, -1, {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z1, h, v}, {x2, y1, z1, h, 0}}},
      {0, 0, 1, {{x1, y1, z2, 0, 0}, {x2, y1, z2, h, 0}, {x2, y2, z2, h, v}, {x1, y2, z2, 0, v}}},
      {0, 1, 0, {{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, v}, {x2, y2, z2, h, v}, {x2, y2, z1, h, 0}}},
      {1, 0, 0, {{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, v}, {x2, y1, z2, h, v}, {x2, y1, z1, h, 0}}},
      {0, -1, 0, {{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, v}, {x1, y1, z2, h, v}, {x1, y1, z1, h, 0}}},
      {-1, 0, 0, {{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, v}, {x1, y2, z2, h, v}, {x1, y2, z1, h, 0}}},
  };
  sink_.ShapeBegin();
  for (const Face& f : faces) {
    // Each face is its own four-vertex primitive, drawn by End before the next Begin empties the
    // buffer.
    Begin(6, texture);
    for (const Corner& c : f.c) Add(c.x, c.y, c.z, f.nx, f.ny, f.nz, c.u, c.v);
    End();
  }
  sink_.ShapeEnd();
}

namespace {

// The cosines and sines of a round shape's steps + 1 angles, and its rim.
struct RoundShape {
  int steps;
  std::array<double, 129> c, s;
  double cx, cy, rx, ry;

  // Steps are clamped to 3..128, and the steps+1 angles run from 0 to a full turn, so the last
  // point repeats the first and closes the rim. For example, 4 steps give 0, 90, 180, 270 and 360
  // degrees. The 129 slots fit the largest count.
  RoundShape(const Builder3D::Box& b, int requested) : steps(std::clamp(requested, 3, 128)) {
    for (int i = 0; i <= steps; ++i) {
      const double a = 2 * std::numbers::pi * i / steps;
      c[i] = std::cos(a);
      s[i] = std::sin(a);
    }
    cx = (b.x1 + b.x2) / 2;
    cy = (b.y1 + b.y2) / 2;
    rx = (b.x2 - b.x1) / 2;
    ry = (b.y2 - b.y1) / 2;
  }
  double x(int i) const { return cx + rx * c[i]; }
  double y(int i) const { return cy + ry * s[i]; }
};

}  // namespace

void Builder3D::BottomFan(const Box& b, int texture, int steps) {
  const RoundShape r(b, steps);
  Begin(6, texture);
  // Centre first, then the rim walked backwards, which turns the disc to face -z. All its texture
  // coordinates are 0.
  Add(r.cx, r.cy, b.z1, 0, 0, -1, 0, 0);
  for (int i = r.steps; i >= 0; --i) Add(r.x(i), r.y(i), b.z1, 0, 0, -1, 0, 0);
  End();
}

void Builder3D::Cylinder(const Box& b, int texture, double h, double v, bool closed, int steps) {
  const RoundShape r(b, steps);
  sink_.ShapeBegin();
  if (closed) {
    // The top disc at z2 walks the rim forwards to face +z, with every vertex at texture
    // coordinate (0, v).
    Begin(6, texture);
    Add(r.cx, r.cy, b.z2, 0, 0, 1, 0, v);
    for (int i = 0; i <= r.steps; ++i) Add(r.x(i), r.y(i), b.z2, 0, 0, 1, 0, v);
    End();
  }
  Begin(5, texture);
  // The side is one strip of top/bottom pairs, one pair per angle. Normals point outwards from the
  // axis, and u goes from 0 to h once around.
  for (int i = 0; i <= r.steps; ++i) {
    const double u = i * h / r.steps;
    Add(r.x(i), r.y(i), b.z2, r.c[i], r.s[i], 0, u, v);
    Add(r.x(i), r.y(i), b.z1, r.c[i], r.s[i], 0, u, 0);
  }
  End();
  // Passing the already clamped count keeps the bottom rim matched to the side.
  if (closed) BottomFan(b, texture, r.steps);
  sink_.ShapeEnd();
}

void Builder3D::Cone(const Box& b, int texture, double h, double v, bool closed, int steps) {
  const RoundShape r(b, steps);
  sink_.ShapeBegin();
  Begin(5, texture);
  for (int i = 0; i <= r.steps; ++i) {
    const double u = i * h / r.steps;
    // The apex is repeated for every angle, so each strip pair shares the same top point. Its
    // normal is +z, while the rim's normals point outwards.
    Add(r.cx, r.cy, b.z2, 0, 0, 1, u, v);
    Add(r.x(i), r.y(i), b.z1, r.c[i], r.s[i], 0, u, 0);
  }
  End();
  if (closed) BottomFan(b, texture, r.steps);
  sink_.ShapeEnd();
}

void Builder3D::Ellipsoid(const Box& b, int texture, double h, double v, int steps) {
  const RoundShape r(b, steps);
  const double cz = (b.z1 + b.z2) / 2, rz = (b.z2 - b.z1) / 2;
  // Half as many rings as steps, rounded up: 8 steps give 4 rings, 3 give 2. Ring r spans polar
  // angles r·pi/rings to (r+1)·pi/rings, from the top at z2 down to z1.
  const int rings = (r.steps + 1) / 2;
  sink_.ShapeBegin();
  for (int ring = 0; ring < rings; ++ring) {
    const double a = std::numbers::pi * ring / rings, bb = std::numbers::pi * (ring + 1) / rings;
    Begin(5, texture);
    for (int i = 0; i <= r.steps; ++i) {
      const double u = i * h / r.steps;
      for (const auto& [angle, vv] :
           {std::pair{a, ring * v / rings}, std::pair{bb, (ring + 1) * v / rings}}) {
        // Each angle adds a point on the ring's upper edge, then its lower edge. The normal is the
        // point's direction on the unit sphere.
        const double sa = std::sin(angle), ca = std::cos(angle);
        Add(r.cx + r.rx * sa * r.c[i], r.cy + r.ry * sa * r.s[i], cz + rz * ca, sa * r.c[i],
            sa * r.s[i], ca, u, vv);
      }
    }
    End();
  }
  sink_.ShapeEnd();
}

void Builder3D::Wall(const Box& b, int texture, double h, double v) {
  sink_.ShapeBegin();
  // The length of the base line in x-y. The normal is that line turned a quarter: a base from
  // (0,0) to (10,0) gives (0,-1,0).
  const double len = std::sqrt((b.x2 - b.x1) * (b.x2 - b.x1) + (b.y2 - b.y1) * (b.y2 - b.y1));
  // A zero-length base draws nothing, though ShapeBegin and ShapeEnd still run.
  if (len != 0) {
    const double nx = (b.y2 - b.y1) / len, ny = -(b.x2 - b.x1) / len;
    Begin(6, texture);
    Add(b.x1, b.y1, b.z1, nx, ny, 0, 0, 0);
    Add(b.x2, b.y2, b.z1, nx, ny, 0, h, 0);
    Add(b.x2, b.y2, b.z2, nx, ny, 0, h, v);
    Add(b.x1, b.y1, b.z2, nx, ny, 0, 0, v);
    End();
  }
  sink_.ShapeEnd();
}

void Builder3D::Floor(const Box& b, int texture, double h, double v) {
  sink_.ShapeBegin();
  Begin(6, texture);
  // z goes from z1 at the x1 edge to z2 at the x2 edge, so a floor can slope along x. The normal
  // stays +z either way.
  Add(b.x1, b.y1, b.z1, 0, 0, 1, 0, 0);
  Add(b.x1, b.y2, b.z1, 0, 0, 1, 0, v);
  Add(b.x2, b.y2, b.z2, 0, 0, 1, h, v);
  Add(b.x2, b.y1, b.z2, 0, 0, 1, h, 0);
  End();
  sink_.ShapeEnd();
}

void DeviceSink::Draw(PrimitiveType type, std::span<const NormalTexturedVertex> vertices,
                      int texture) {
  Renderer* renderer = display_.device.renderer();
  if (!renderer) return;
  // An id with no texture, such as -1, draws with texture 0.
  const RTexture* t = display_.textures.Get(texture);
  renderer->draw(type, vertices, t ? t->texture : 0);
}

void DeviceSink::ShapeBegin() {
  // Saves the repeat flag for ShapeEnd. There is a single saved slot, so a ShapeBegin inside
  // another shape would overwrite it.
  savedRepeat_ = display_.device.states().textureRepeat;
  display_.device.SetTextureRepeat(true);
}

void DeviceSink::ShapeEnd() {
  display_.device.SetTextureRepeat(savedRepeat_);
}

// The state.

Graphics3D::Graphics3D() = default;
Graphics3D::~Graphics3D() = default;

Graphics3D& Get3D(Display& display) {
  // Created on the first call and owned by the display. The deleter is a plain function pointer
  // built here, where Graphics3D is a complete type.
  if (!display.graphics3D)
    display.graphics3D = std::unique_ptr<Graphics3D, void (*)(Graphics3D*)>(
        std::make_unique<Graphics3D>().release(),
        [](Graphics3D* p) { std::default_delete<Graphics3D>()(p); });
  return *display.graphics3D;
}

bool Set3DMode(Display& display, Platform& platform, bool on, const std::string& caption) {
  Device& device = display.device;
  // When the mode is already as requested, returns true without touching the device.
  if (device.mode3D() == on) return true;
  device.SetMode3D(on);
  device.SetPerspective(on);
  device.SetHidden(on);
  // With no device yet, nothing is rebuilt and the call succeeds; otherwise Reset applies the new
  // mode.
  if (!device.exists() || device.Reset()) return true;
  platform.messageBox(kMsgFailed3DMode, caption, Buttons::Ok, MessageIcon::Error);
  // On failure, only 3D mode is switched back and the device rebuilt. Perspective and hidden keep
  // the requested value.
  device.SetMode3D(false);
  device.Reset();
  return false;
}

// Transforms.

void SetWorld(Display& display, const D3DXMATRIX& m) {
  if (Renderer* r = display.device.renderer()) r->setTransform(TransformKind::World, m);
}

void AddWorld(Display& display, const D3DXMATRIX& m) {
  // Row-vector order: the old world applies first, then m.
  if (Renderer* r = display.device.renderer())
    r->setTransform(TransformKind::World,
                    D3DXMatrixMultiply(r->transform(TransformKind::World), m));
}

D3DXMATRIX WorldTransform(Display& display) {
  Renderer* r = display.device.renderer();
  // Returns identity without a renderer, which is also what StackPush stores then.
  return r ? r->transform(TransformKind::World) : D3DXMatrixIdentity();
}

D3DXMATRIX RotationX(double degrees) {
  // The angle is negated: 90 degrees becomes -pi/2 radians.
  return D3DXMatrixRotationX(static_cast<float>(-degrees * kDegrees));
}
D3DXMATRIX RotationY(double degrees) {
  return D3DXMatrixRotationY(static_cast<float>(-degrees * kDegrees));
}
D3DXMATRIX RotationZ(double degrees) {
  return D3DXMatrixRotationZ(static_cast<float>(-degrees * kDegrees));
}
D3DXMATRIX RotationAxis(double x, double y, double z, double degrees) {
  return D3DXMatrixRotationAxis(Vec(x, y, z), static_cast<float>(-degrees * kDegrees));
}

int StackPush(Display& display) {
  Graphics3D& g = Get3D(display);
  // top ranges from -1 (empty) to 1000, so at most kTransformStackSize (1001) matrices are held.
  if (g.top >= kTransformStackSize - 1) return 0;
  // Stores the current world and leaves the world itself as it is.
  g.stack[static_cast<std::size_t>(++g.top)] = WorldTransform(display);
  return 1;
}

int StackTop(Display& display) {
  Graphics3D& g = Get3D(display);
  if (g.top < 0) return 0;
  // Restores the saved matrix as the world without popping it.
  SetWorld(display, g.stack[static_cast<std::size_t>(g.top)]);
  return 1;
}

int StackPop(Display& display) {
  // An empty stack leaves both the world and top alone.
  if (!StackTop(display)) return 0;
  --Get3D(display).top;
  return 1;
}

int StackDiscard(Display& display) {
  Graphics3D& g = Get3D(display);
  if (g.top < 0) return 0;
  --g.top;
  return 1;
}

void SetProjection(Display& display, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                   const D3DXVECTOR3& up) {
  if (Renderer* r = display.device.renderer())
    r->setTransform(TransformKind::View, D3DXMatrixLookAtLH(from, to, up));
}

void SetProjectionExt(Display& display, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                      const D3DXVECTOR3& up, double angle, double aspect, double znear,
                      double zfar) {
  Renderer* r = display.device.renderer();
  if (!r) return;
  r->setTransform(TransformKind::View, D3DXMatrixLookAtLH(from, to, up));
  // angle is the field of view in degrees; aspect, near and far are passed through.
  r->setTransform(
      TransformKind::Projection,
      D3DXMatrixPerspectiveFovLH(static_cast<float>(angle * kDegrees), static_cast<float>(aspect),
                                 static_cast<float>(znear), static_cast<float>(zfar)));
}

void SetRegionProjection(Renderer& r, double x, double y, double w, double h, double angle,
                         bool perspective) {
  const double a = angle * kDegrees;
  const auto cx = static_cast<float>(x + w / 2), cy = static_cast<float>(y + h / 2);
  // The up vector turned by -angle in x-y: angle 0 gives (0,1,0).
  const D3DXVECTOR3 up = Vec(std::sin(-a), std::cos(-a), 0);
  if (perspective) {
    r.setTransform(TransformKind::View,
                   D3DXMatrixLookAtLH({cx, cy, static_cast<float>(-w)}, {cx, cy, 0}, up));
    // A view 1 wide at depth 1, seen from a distance of w, covers exactly w by h at the plane z=0.
    // For w 640 and h 480, the volume at depth 1 is 1 by 0.75.
    r.setTransform(TransformKind::Projection,
                   D3DXMatrixPerspectiveLH(1.0f, static_cast<float>(h / w), 1.0f, 32000.0f));
  } else {
    // The negative height flips y. With the eye 16000 back and far at 32000, z stays in view from
    // about -16000 to 16000.
    r.setTransform(TransformKind::View, D3DXMatrixLookAtLH({cx, cy, -16000.0f}, {cx, cy, 0}, up));
    r.setTransform(
        TransformKind::Projection,
        D3DXMatrixOrthoLH(static_cast<float>(w), static_cast<float>(-h), 1.0f, 32000.0f));
  }
}

void SetProjectionRegion(Display& display, double x, double y, double w, double h, double angle,
                         bool perspective) {
  if (Renderer* r = display.device.renderer())
    SetRegionProjection(*r, x, y, w, h, angle, perspective);
}

// Lights.

namespace {

void SetDiffuse(Light& light, std::uint32_t bgr) {
  // The low byte is red: 0x0000FF gives diffuse (1, 0, 0, 0). Alpha is always 0.
  light.diffuse[0] = static_cast<float>(bgr & 0xFF) / 255.0f;
  light.diffuse[1] = static_cast<float>((bgr >> 8) & 0xFF) / 255.0f;
  light.diffuse[2] = static_cast<float>((bgr >> 16) & 0xFF) / 255.0f;
  light.diffuse[3] = 0;
}

}  // namespace

void DefineDirectionalLight(Display& display, int index, double dx, double dy, double dz,
                            std::uint32_t bgr) {
  Light light;
  light.type = LightType::Directional;
  SetDiffuse(light, bgr);
  light.direction = Vec(dx, dy, dz);
  if (Renderer* r = display.device.renderer()) r->setLight(index, light);
}

void DefinePointLight(Display& display, int index, double x, double y, double z, double range,
                      std::uint32_t bgr) {
  Light light;
  light.type = LightType::Point;
  SetDiffuse(light, bgr);
  light.position = Vec(x, y, z);
  light.range = static_cast<float>(range);
  light.attenuation0 = 1.0f;
  // The linear falloff grows as the range shrinks: range 100 gives 0.04. A range of 0 or less
  // drops the linear term.
  light.attenuation1 = range > 0 ? static_cast<float>(4.0 / range) : 0.0f;
  if (Renderer* r = display.device.renderer()) r->setLight(index, light);
}

void EnableLight(Display& display, int index, bool on) {
  if (Renderer* r = display.device.renderer()) r->enableLight(index, on);
}

}  // namespace px
