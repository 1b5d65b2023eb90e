// 3D drawing: switching 3D mode, the view, projection and world transforms
// with the world transform's stack, lights, free 3D primitives built vertex
// by vertex and the six shapes built from them. Everything goes to the
// device at once; the models of Graphics_3D_Model record the same commands.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/Graphics_Display.h"

namespace px {

class C3D_Model;

inline constexpr const char* kMsgFailed3DMode = "Failed to use 3D mode.";
// Slots of the transform stack, and vertices a 3D primitive holds.
inline constexpr int kTransformStackSize = 1001;
inline constexpr int kMax3DVertices = 32001;

// The vertices of the primitive being built, its kind (1 to 6) and texture
// id (-1: none). After a model was drawn from its vertex buffer the
// vertices may be the model's last primitive, shared until changed.
class PrimitiveBuffer3D {
 public:
  void Begin(int kind, int texture);
  // Appends unless the buffer already holds more than 32000 vertices.
  void Add(const NormalTexturedVertex& v);
  std::span<const NormalTexturedVertex> vertices() const;
  int kind() const { return kind_; }
  int texture() const { return texture_; }
  // Takes another buffer's state, its vertices shared.
  void Share(int kind, int texture, std::shared_ptr<const std::vector<NormalTexturedVertex>> v);

 private:
  std::vector<NormalTexturedVertex> own_;
  std::shared_ptr<const std::vector<NormalTexturedVertex>> shared_;
  int kind_ = 0;
  int texture_ = -1;
};

// Where finished primitives go: the device, or a model's vertex buffer.
class PrimitiveSink {
 public:
  virtual ~PrimitiveSink() = default;
  virtual void Draw(PrimitiveType type, std::span<const NormalTexturedVertex> vertices,
                    int texture) = 0;
  // Around each shape: the shapes draw with texture repeat on.
  virtual void ShapeBegin() = 0;
  virtual void ShapeEnd() = 0;
};

// The vertex count a primitive of `type` draws of `count` vertices: whole
// lines and triangles only, 0 when not even one.
int UsedVertexCount(PrimitiveType type, int count);

// The 3D primitive commands and the shapes over a buffer, a sink and the
// colour their vertices take when none is given (0xAARRGGBB).
class Builder3D {
 public:
  Builder3D(PrimitiveBuffer3D& buffer, PrimitiveSink& sink, std::uint32_t color)
      : buffer_(buffer), sink_(sink), color_(color) {}

  void Begin(int kind, int texture) { buffer_.Begin(kind, texture); }
  void Vertex(const NormalTexturedVertex& v) { buffer_.Add(v); }
  void End();

  struct Box {
    double x1, y1, z1, x2, y2, z2;
  };
  void Block(const Box& b, int texture, double h, double v);
  void Cylinder(const Box& b, int texture, double h, double v, bool closed, int steps);
  void Cone(const Box& b, int texture, double h, double v, bool closed, int steps);
  void Ellipsoid(const Box& b, int texture, double h, double v, int steps);
  void Wall(const Box& b, int texture, double h, double v);
  void Floor(const Box& b, int texture, double h, double v);

  std::uint32_t color() const { return color_; }

 private:
  void Add(double x, double y, double z, double nx, double ny, double nz, double u, double v);
  void BottomFan(const Box& b, int texture, int steps);

  PrimitiveBuffer3D& buffer_;
  PrimitiveSink& sink_;
  std::uint32_t color_;
};

// Draws to the device, the texture ids looked up in its table.
class DeviceSink final : public PrimitiveSink {
 public:
  explicit DeviceSink(Display& display) : display_(display) {}
  void Draw(PrimitiveType type, std::span<const NormalTexturedVertex> vertices,
            int texture) override;
  void ShapeBegin() override;
  void ShapeEnd() override;

 private:
  Display& display_;
  bool savedRepeat_ = false;
};

struct Graphics3D {
  std::array<D3DXMATRIX, kTransformStackSize> stack{};
  int top = -1;
  PrimitiveBuffer3D primitive;
  // Models by id; an empty slot is a destroyed model.
  std::vector<std::unique_ptr<C3D_Model>> models;

  Graphics3D();
  ~Graphics3D();
};

// The display's 3D state, made on first use.
Graphics3D& Get3D(Display& display);

// Switches 3D mode; a device that cannot be rebuilt with a depth buffer
// shows the message (with `caption`) and leaves 2D mode. False then.
bool Set3DMode(Display& display, Platform& platform, bool on, const std::string& caption);

// The world transform: set, or followed by another (world × m).
void SetWorld(Display& display, const D3DXMATRIX& m);
void AddWorld(Display& display, const D3DXMATRIX& m);
D3DXMATRIX WorldTransform(Display& display);
// The rotations of game code: degrees, turned the other way.
D3DXMATRIX RotationX(double degrees);
D3DXMATRIX RotationY(double degrees);
D3DXMATRIX RotationZ(double degrees);
D3DXMATRIX RotationAxis(double x, double y, double z, double degrees);

// The stack: 1, or 0 when full (push) or empty (the others).
int StackPush(Display& display);
int StackPop(Display& display);
int StackTop(Display& display);
int StackDiscard(Display& display);

// View and projection.
void SetProjection(Display& display, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                   const D3DXVECTOR3& up);
void SetProjectionExt(Display& display, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                      const D3DXVECTOR3& up, double angle, double aspect, double znear,
                      double zfar);
// The 2D view of a region: eye above its centre, y downwards, turned by
// `angle` degrees; orthographic, or in perspective from a distance of its
// width.
void SetRegionProjection(Renderer& renderer, double x, double y, double w, double h, double angle,
                         bool perspective);
// The 2D view of a region, orthographic or in perspective, whatever the
// perspective flag.
void SetProjectionRegion(Display& display, double x, double y, double w, double h, double angle,
                         bool perspective);

// Lights, colour 0xBBGGRR.
void DefineDirectionalLight(Display& display, int index, double dx, double dy, double dz,
                            std::uint32_t bgr);
void DefinePointLight(Display& display, int index, double x, double y, double z, double range,
                      std::uint32_t bgr);
void EnableLight(Display& display, int index, bool on);

}  // namespace px
