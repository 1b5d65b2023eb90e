/*
 * Registers the 3D drawing script functions under their script names. Each is a thin adapter that
 * reads numbered arguments as reals or integers and passes them to the display's 3D state.
 * d3d_primitive_begin and the vertex functions gather an immediate primitive in
 * Get3D(...).primitive. d3d_primitive_end and the shape functions then draw through a Builder3D
 * made fresh for each call over that same primitive. Model functions look up a model by the id in
 * their first argument. Transform functions build one matrix from the arguments and either set the
 * world transform or add to it.
 */
#include "library/Function_3D.h"

#include <fstream>
#include <iterator>

#include "code/Code_Value.h"
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_3D_Model.h"
#include "library/Function_Support.h"
#include "platform/Platform_Path.h"
#include "run/Runtime.h"

namespace px {
namespace {

using Args = const FunctionArgs&;

// Keeps only the low 24 bits of the integer argument, so 0x10000FF becomes 0xFF; the light
// functions take their colours through it.
std::uint32_t Colour(const RValue& v) {
  return static_cast<std::uint32_t>(IntArg(v)) & 0xFFFFFF;
}
// Three consecutive reals from args[at] as floats, so D3dSetProjection reads its vectors from
// arguments 0-2, 3-5 and 6-8.
D3DXVECTOR3 Vec(Args args, int at) {
  return {static_cast<float>(args[at].real), static_cast<float>(args[at + 1].real),
          static_cast<float>(args[at + 2].real)};
}
// Every shape function takes its box from arguments 0-5, in argument order, and its remaining
// values from argument 6 on.
Builder3D::Box BoxAt(Args args, int at) {
  return {args[at].real,     args[at + 1].real, args[at + 2].real,
          args[at + 3].real, args[at + 4].real, args[at + 5].real};
}
// The reals of arguments from..from+count-1.
std::array<double, 10> Reals(Args args, int from, int count) {
  // Slots past count stay zero, and at most 10 values are read, which is the largest count any
  // vertex or model command uses.
  std::array<double, 10> p{};
  for (int i = 0; i < count && i < 10; ++i) p[i] = args[from + i].real;
  return p;
}

// Gives each handler the signature FunctionDef expects; the two instance pointers and the integer
// are unnamed, so no handler here reads them.
#define PX_3D_FN(name)                                                 \
  void name(Runtime& rt, CInstanceBase*, CInstanceBase*, std::int32_t, \
            [[maybe_unused]] RValue& result, [[maybe_unused]] Args args)

// 3D mode.

PX_3D_FN(D3dStart) {
  Set3DMode(rt.display, rt.platform, true, rt.applicationTitle);
}
PX_3D_FN(D3dEnd) {
  Set3DMode(rt.display, rt.platform, false, rt.applicationTitle);
}

// Primitives and shapes, drawn at once.

struct Immediate {
  // Declared before builder so it is constructed first: builder's initializer takes sink, and
  // members are built in declaration order, not initializer order.
  DeviceSink sink;
  Builder3D builder;
  // Made per call and dropped when the statement ends; the builder works on the shared primitive
  // and starts from the current drawing colour.
  explicit Immediate(Runtime& rt)
      : sink(rt.display), builder(Get3D(rt.display).primitive, sink, rt.display.draw.color()) {}
};

PX_3D_FN(D3dPrimitiveBegin) {
  // -1 fills the texture argument that d3d_primitive_begin_texture takes from args[1]; both read
  // the kind from args[0].
  Get3D(rt.display).primitive.Begin(IntArg(args[0]), -1);
}
PX_3D_FN(D3dPrimitiveBeginTexture) {
  Get3D(rt.display).primitive.Begin(IntArg(args[0]), IntArg(args[1]));
}
PX_3D_FN(D3dPrimitiveEnd) {
  // Draws the primitive that the begin and vertex calls filled, through a Builder3D made just for
  // this call.
  Immediate(rt).builder.End();
}

// The number of values of each vertex command.
constexpr int VertexArgs(ModelKind kind) {
  // Indexed by the kind's distance from ModelKind::Vertex, so the eight vertex kinds must follow
  // Vertex consecutively in this order; e.g. VertexNormalColor, the sixth, reads 8 values, the
  // same count ModelRecord is given below.
  constexpr int counts[] = {3, 5, 5, 7, 6, 8, 8, 10};
  return counts[static_cast<int>(kind) - static_cast<int>(ModelKind::Vertex)];
}

template <ModelKind K>
PX_3D_FN(D3dVertex) {
  // Appends one vertex built from the first VertexArgs(K) arguments and the current colour;
  // nothing is drawn until d3d_primitive_end.
  Get3D(rt.display)
      .primitive.Add(ModelVertex(K, Reals(args, 0, VertexArgs(K)), rt.display.draw.color()));
}

PX_3D_FN(D3dDrawBlock) {
  // Box from 0-5, an integer at 6 and reals at 7-8; cylinder and cone add a flag at 9 and an
  // integer at 10, ellipsoid an integer at 9.
  Immediate(rt).builder.Block(BoxAt(args, 0), IntArg(args[6]), args[7].real, args[8].real);
}
PX_3D_FN(D3dDrawCylinder) {
  Immediate(rt).builder.Cylinder(BoxAt(args, 0), IntArg(args[6]), args[7].real, args[8].real,
                                 FlagArg(args[9]), IntArg(args[10]));
}
PX_3D_FN(D3dDrawCone) {
  Immediate(rt).builder.Cone(BoxAt(args, 0), IntArg(args[6]), args[7].real, args[8].real,
                             FlagArg(args[9]), IntArg(args[10]));
}
PX_3D_FN(D3dDrawEllipsoid) {
  Immediate(rt).builder.Ellipsoid(BoxAt(args, 0), IntArg(args[6]), args[7].real, args[8].real,
                                  IntArg(args[9]));
}
PX_3D_FN(D3dDrawWall) {
  Immediate(rt).builder.Wall(BoxAt(args, 0), IntArg(args[6]), args[7].real, args[8].real);
}
PX_3D_FN(D3dDrawFloor) {
  Immediate(rt).builder.Floor(BoxAt(args, 0), IntArg(args[6]), args[7].real, args[8].real);
}

// Projections.

PX_3D_FN(D3dSetProjection) {
  // The _ext form below adds four reals from arguments 9-12 to the same three vectors.
  SetProjection(rt.display, Vec(args, 0), Vec(args, 3), Vec(args, 6));
}
PX_3D_FN(D3dSetProjectionExt) {
  SetProjectionExt(rt.display, Vec(args, 0), Vec(args, 3), Vec(args, 6), args[9].real,
                   args[10].real, args[11].real, args[12].real);
}
PX_3D_FN(D3dSetProjectionOrtho) {
  // Ortho and perspective share SetProjectionRegion over arguments 0-4 and differ only in its last
  // flag.
  SetProjectionRegion(rt.display, args[0].real, args[1].real, args[2].real, args[3].real,
                      args[4].real, false);
}
PX_3D_FN(D3dSetProjectionPerspective) {
  SetProjectionRegion(rt.display, args[0].real, args[1].real, args[2].real, args[3].real,
                      args[4].real, true);
}

// The world transform: each matrix made from the arguments, then set or
// added.

D3DXMATRIX Identity(Args) {
  // Reads no arguments; there is only a set form of it, no add form.
  return D3DXMatrixIdentity();
}
D3DXMATRIX Translation(Args a) {
  return D3DXMatrixTranslation(static_cast<float>(a[0].real), static_cast<float>(a[1].real),
                               static_cast<float>(a[2].real));
}
D3DXMATRIX Scaling(Args a) {
  return D3DXMatrixScaling(static_cast<float>(a[0].real), static_cast<float>(a[1].real),
                           static_cast<float>(a[2].real));
}
D3DXMATRIX TurnX(Args a) {
  return RotationX(a[0].real);
}
D3DXMATRIX TurnY(Args a) {
  return RotationY(a[0].real);
}
D3DXMATRIX TurnZ(Args a) {
  return RotationZ(a[0].real);
}
D3DXMATRIX TurnAxis(Args a) {
  return RotationAxis(a[0].real, a[1].real, a[2].real, a[3].real);
}

// The matrix maker is a template argument, so each registered name is its own instantiation; e.g.
// TransformSet<TurnX> hands RotationX(args[0]) to SetWorld.
template <D3DXMATRIX (*Make)(Args)>
PX_3D_FN(TransformSet) {
  SetWorld(rt.display, Make(args));
}
template <D3DXMATRIX (*Make)(Args)>
PX_3D_FN(TransformAdd) {
  // The same matrices as TransformSet, given to AddWorld instead.
  AddWorld(rt.display, Make(args));
}

PX_3D_FN(StackClear) {
  // top -1 marks the stack empty, the state StackEmpty tests with top < 0; only the index is
  // reset.
  Get3D(rt.display).top = -1;
}
PX_3D_FN(StackEmpty) {
  result.setReal(Get3D(rt.display).top < 0 ? 1 : 0);
}
PX_3D_FN(D3dStackPush) {
  // Each stack handler returns, as a real, whatever the display's stack call gives back.
  result.setReal(StackPush(rt.display));
}
PX_3D_FN(D3dStackPop) {
  result.setReal(StackPop(rt.display));
}
PX_3D_FN(D3dStackTop) {
  result.setReal(StackTop(rt.display));
}
PX_3D_FN(D3dStackDiscard) {
  result.setReal(StackDiscard(rt.display));
}

// Lights.

PX_3D_FN(LightDefineDirection) {
  // Light index from args[0], three reals from 1-3 and the colour from args[4]; the point form has
  // a fourth real and takes its colour from args[5].
  DefineDirectionalLight(rt.display, IntArg(args[0]), args[1].real, args[2].real, args[3].real,
                         Colour(args[4]));
}
PX_3D_FN(LightDefinePoint) {
  DefinePointLight(rt.display, IntArg(args[0]), args[1].real, args[2].real, args[3].real,
                   args[4].real, Colour(args[5]));
}
PX_3D_FN(LightEnable) {
  EnableLight(rt.display, IntArg(args[0]), FlagArg(args[1]));
}

// Models.

C3D_Model* Model(Runtime& rt, Args args) {
  // Null when args[0] names no model; every model handler but create and destroy then does
  // nothing.
  return FindModel(Get3D(rt.display), IntArg(args[0]));
}

PX_3D_FN(ModelCreate) {
  // The new model's id, returned as a real, is what later model calls pass as their first
  // argument.
  result.setReal(CreateModel(Get3D(rt.display)));
}
PX_3D_FN(ModelDestroy) {
  DestroyModel(rt.display, IntArg(args[0]));
}
PX_3D_FN(ModelClear) {
  if (C3D_Model* m = Model(rt, args)) m->Clear();
}
PX_3D_FN(ModelLoad) {
  C3D_Model* m = Model(rt, args);
  if (!m) return;
  // The whole file is read in binary, so line ends reach Load unchanged.
  std::ifstream in(HostPath(args[1].str()), std::ios::binary);
  // A file that cannot be opened empties the model instead of keeping its old contents.
  if (!in) {
    m->Clear();
    return;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  m->Load(text);
}
PX_3D_FN(ModelSave) {
  C3D_Model* m = Model(rt, args);
  if (!m) return;
  // Truncates any existing file; if opening fails the stream is in a failed state, so the write
  // does nothing and no error is raised.
  std::ofstream out(HostPath(args[1].str()), std::ios::binary | std::ios::trunc);
  out << m->Save();
}
PX_3D_FN(ModelDraw) {
  if (C3D_Model* m = Model(rt, args))
    DrawModel(rt.display, *m, args[1].real, args[2].real, args[3].real, IntArg(args[4]));
}

// Records kind K with the `Count` arguments after the model id.
template <ModelKind K, int Count>
PX_3D_FN(ModelRecord) {
  // E.g. d3d_model_block records ModelKind::Block with args[1..8], and primitive_end, with Count
  // 0, records all zeros.
  if (C3D_Model* m = Model(rt, args)) m->Record(K, Reals(args, 1, Count));
}

#undef PX_3D_FN

using K = ModelKind;

// One template adapter serves several names, such as the eight vertex kinds, each in both the
// immediate and the model forms.
constexpr FunctionDef kD3DFunctions[] = {
    {"d3d_start", D3dStart},
    {"d3d_end", D3dEnd},
    {"d3d_primitive_begin", D3dPrimitiveBegin},
    {"d3d_primitive_begin_texture", D3dPrimitiveBeginTexture},
    {"d3d_primitive_end", D3dPrimitiveEnd},
    {"d3d_vertex", D3dVertex<K::Vertex>},
    {"d3d_vertex_color", D3dVertex<K::VertexColor>},
    {"d3d_vertex_texture", D3dVertex<K::VertexTexture>},
    {"d3d_vertex_texture_color", D3dVertex<K::VertexTextureColor>},
    {"d3d_vertex_normal", D3dVertex<K::VertexNormal>},
    {"d3d_vertex_normal_color", D3dVertex<K::VertexNormalColor>},
    {"d3d_vertex_normal_texture", D3dVertex<K::VertexNormalTexture>},
    {"d3d_vertex_normal_texture_color", D3dVertex<K::VertexNormalTextureColor>},
    {"d3d_draw_block", D3dDrawBlock},
    {"d3d_draw_cylinder", D3dDrawCylinder},
    {"d3d_draw_cone", D3dDrawCone},
    {"d3d_draw_ellipsoid", D3dDrawEllipsoid},
    {"d3d_draw_wall", D3dDrawWall},
    {"d3d_draw_floor", D3dDrawFloor},
    {"d3d_set_projection", D3dSetProjection},
    {"d3d_set_projection_ext", D3dSetProjectionExt},
    {"d3d_set_projection_ortho", D3dSetProjectionOrtho},
    {"d3d_set_projection_perspective", D3dSetProjectionPerspective},
    {"d3d_transform_set_identity", TransformSet<Identity>},
    {"d3d_transform_set_translation", TransformSet<Translation>},
    {"d3d_transform_set_scaling", TransformSet<Scaling>},
    {"d3d_transform_set_rotation_x", TransformSet<TurnX>},
    {"d3d_transform_set_rotation_y", TransformSet<TurnY>},
    {"d3d_transform_set_rotation_z", TransformSet<TurnZ>},
    {"d3d_transform_set_rotation_axis", TransformSet<TurnAxis>},
    {"d3d_transform_add_translation", TransformAdd<Translation>},
    {"d3d_transform_add_scaling", TransformAdd<Scaling>},
    {"d3d_transform_add_rotation_x", TransformAdd<TurnX>},
    {"d3d_transform_add_rotation_y", TransformAdd<TurnY>},
    {"d3d_transform_add_rotation_z", TransformAdd<TurnZ>},
    {"d3d_transform_add_rotation_axis", TransformAdd<TurnAxis>},
    {"d3d_transform_stack_clear", StackClear},
    {"d3d_transform_stack_empty", StackEmpty},
    {"d3d_transform_stack_push", D3dStackPush},
    {"d3d_transform_stack_pop", D3dStackPop},
    {"d3d_transform_stack_top", D3dStackTop},
    {"d3d_transform_stack_discard", D3dStackDiscard},
    {"d3d_light_define_direction", LightDefineDirection},
    {"d3d_light_define_point", LightDefinePoint},
    {"d3d_light_enable", LightEnable},
    {"d3d_model_create", ModelCreate},
    {"d3d_model_destroy", ModelDestroy},
    {"d3d_model_clear", ModelClear},
    {"d3d_model_load", ModelLoad},
    {"d3d_model_save", ModelSave},
    {"d3d_model_draw", ModelDraw},
    {"d3d_model_primitive_begin", ModelRecord<K::PrimitiveBegin, 1>},
    {"d3d_model_primitive_end", ModelRecord<K::PrimitiveEnd, 0>},
    {"d3d_model_vertex", ModelRecord<K::Vertex, 3>},
    {"d3d_model_vertex_color", ModelRecord<K::VertexColor, 5>},
    {"d3d_model_vertex_texture", ModelRecord<K::VertexTexture, 5>},
    {"d3d_model_vertex_texture_color", ModelRecord<K::VertexTextureColor, 7>},
    {"d3d_model_vertex_normal", ModelRecord<K::VertexNormal, 6>},
    {"d3d_model_vertex_normal_color", ModelRecord<K::VertexNormalColor, 8>},
    {"d3d_model_vertex_normal_texture", ModelRecord<K::VertexNormalTexture, 8>},
    {"d3d_model_vertex_normal_texture_color", ModelRecord<K::VertexNormalTextureColor, 10>},
    {"d3d_model_block", ModelRecord<K::Block, 8>},
    {"d3d_model_cylinder", ModelRecord<K::Cylinder, 10>},
    {"d3d_model_cone", ModelRecord<K::Cone, 10>},
    {"d3d_model_ellipsoid", ModelRecord<K::Ellipsoid, 9>},
    {"d3d_model_wall", ModelRecord<K::Wall, 8>},
    {"d3d_model_floor", ModelRecord<K::Floor, 8>},
};

}  // namespace

std::span<const FunctionDef> D3DFunctions() {
  // The table is a static constant, so the span stays valid for the program's lifetime.
  return kD3DFunctions;
}

}  // namespace px
