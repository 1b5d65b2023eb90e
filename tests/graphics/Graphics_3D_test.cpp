/*
 * Checks the 3D graphics code at two levels. Game functions, called by name on a DeviceRun, are
 * checked against hand-worked world, view and projection matrices, the transform stack's limits
 * and the switch into 3D mode. Builder3D is driven straight into a RecordingSink, so each shape's
 * primitive types, vertex counts and vertex fields can be compared exactly. The fixed-size
 * primitive buffer is tested the same way. C3D_Model is checked for how it replays with an offset,
 * its saved text and how it loads good and bad files.
 */
#include "graphics/Graphics_3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/Graphics_3D_Model.h"
#include "graphics/Graphics_TestSupport.h"

using namespace px;
using pxtest::CallReal;
using pxtest::CallReals;
using pxtest::DeviceRun;

namespace {

using Rows = std::array<std::array<float, 4>, 4>;

::testing::AssertionResult SameMatrix(const D3DXMATRIX& got, const Rows& want) {
  // Elements may differ by up to 1e-5. The first one outside that ends the check, and the whole
  // matrix is printed row by row.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(got.m[r][c] - want[r][c]) > 1e-5f) {
        auto failure = ::testing::AssertionFailure();
        failure << "row " << r << " column " << c << ": " << got.m[r][c] << " instead of "
                << want[r][c] << "\n";
        for (const auto& row : got.m)
          failure << row[0] << " " << row[1] << " " << row[2] << " " << row[3] << "\n";
        return failure;
      }
  return ::testing::AssertionSuccess();
}

// Reads the world matrix that the transform functions left in the device's renderer.
D3DXMATRIX WorldOf(DeviceRun& run) {
  return run.device().renderer()->transform(TransformKind::World);
}

struct Call {
  const char* name;
  std::vector<double> args;
};

// Game code's transform calls, applied in order, and the world transform
// they leave, worked out by hand. A point is a row vector multiplied from
// the left; the rotations turn counter-clockwise on the screen (y down),
// so x goes to -y under a z rotation of 90 degrees.
struct TransformCase {
  const char* what;
  std::vector<Call> calls;
  Rows world;
};

// Every case starts with a set_ function, which replaces the world matrix, so one run can go
// through the cases in any order. Example: a translation (100, 0, 0) then an added z rotation of
// 90, which sends x to -y, leaves a bottom row of (0, -100, 0, 1).
const TransformCase kTransforms[] = {
    {"identity",
     {{"d3d_transform_set_translation", {5, 6, 7}}, {"d3d_transform_set_identity", {}}},
     {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
    {"translation",
     {{"d3d_transform_set_translation", {1, 2, 3}}},
     {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}}},
    {"scaling",
     {{"d3d_transform_set_scaling", {2, 3, 4}}},
     {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}}},
    {"rotation x: y to -z",
     {{"d3d_transform_set_rotation_x", {90}}},
     {{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}}},
    {"rotation y: x to z",
     {{"d3d_transform_set_rotation_y", {90}}},
     {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}}}},
    {"rotation z: x to -y",
     {{"d3d_transform_set_rotation_z", {90}}},
     {{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
    {"rotation z by 30",
     {{"d3d_transform_set_rotation_z", {30}}},
     {{{0.8660254f, -0.5f, 0, 0}, {0.5f, 0.8660254f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
    {"axis not normalised, as z",
     {{"d3d_transform_set_rotation_axis", {0, 0, 2, 90}}},
     {{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
    {"axis (1,1,1) by 120 cycles the axes",
     {{"d3d_transform_set_rotation_axis", {1, 1, 1, 120}}},
     {{{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}}},
    {"translate, then rotate the translated result",
     {{"d3d_transform_set_translation", {100, 0, 0}}, {"d3d_transform_add_rotation_z", {90}}},
     {{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, -100, 0, 1}}}},
    {"rotate, then translate",
     {{"d3d_transform_set_rotation_z", {90}}, {"d3d_transform_add_translation", {100, 0, 0}}},
     {{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {100, 0, 0, 1}}}},
    {"translate, then scale",
     {{"d3d_transform_set_translation", {1, 2, 3}}, {"d3d_transform_add_scaling", {2, 2, 2}}},
     {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {2, 4, 6, 1}}}},
    {"added rotations about x and y",
     {{"d3d_transform_set_rotation_x", {90}}, {"d3d_transform_add_rotation_y", {90}}},
     {{{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}}},
    {"added axis rotation",
     {{"d3d_transform_set_translation", {0, 10, 0}},
      {"d3d_transform_add_rotation_axis", {1, 0, 0, 90}}},
     {{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, -10, 1}}}},
};

// A single DeviceRun is shared by all cases, and each case is checked after its last call.
TEST(D3DTransforms, FunctionsBuildTheWorldMatrix) {
  DeviceRun run;
  for (const TransformCase& c : kTransforms) {
    for (const Call& call : c.calls) CallReals(run, call.name, call.args);
    EXPECT_TRUE(SameMatrix(WorldOf(run), c.world)) << c.what;
  }
}

// The stack takes 1001 matrices and refuses the 1002nd. On an empty stack, pop, top and discard
// return 0, and empty returns 1.
TEST(D3DTransforms, StackHoldsAThousandAndOneMatrices) {
  DeviceRun run;
  EXPECT_EQ(CallReal(run, "d3d_transform_stack_empty", {}), 1);
  EXPECT_EQ(CallReal(run, "d3d_transform_stack_pop", {}), 0);
  EXPECT_EQ(CallReal(run, "d3d_transform_stack_top", {}), 0);
  EXPECT_EQ(CallReal(run, "d3d_transform_stack_discard", {}), 0);
  for (int i = 0; i < 1001; ++i) {
    CallReal(run, "d3d_transform_set_translation", {static_cast<double>(i), 0, 0});
    ASSERT_EQ(CallReal(run, "d3d_transform_stack_push", {}), 1) << i;
  }
  CallReal(run, "d3d_transform_set_scaling", {2, 2, 2});
  EXPECT_EQ(CallReal(run, "d3d_transform_stack_push", {}), 0);
  // A refused push leaves the world as it was.
  EXPECT_EQ(WorldOf(run).m[0][0], 2);
  // top sets the world to the newest entry without removing it, so the pops that follow still
  // start at the translation 1000.
  EXPECT_EQ(CallReal(run, "d3d_transform_stack_top", {}), 1);
  EXPECT_EQ(WorldOf(run).m[3][0], 1000);
  for (int i = 1000; i >= 0; --i) {
    ASSERT_EQ(CallReal(run, "d3d_transform_stack_pop", {}), 1) << i;
    ASSERT_EQ(WorldOf(run).m[3][0], static_cast<float>(i));
  }
  CallReal(run, "d3d_transform_set_scaling", {3, 3, 3});
  // A pop on an empty stack fails and keeps the world that was just set, here a scaling of 3.
  EXPECT_EQ(CallReal(run, "d3d_transform_stack_pop", {}), 0);
  EXPECT_EQ(WorldOf(run).m[0][0], 3);
  EXPECT_EQ(CallReal(run, "d3d_transform_stack_empty", {}), 1);
  // Discard drops without setting; clear empties.
  CallReal(run, "d3d_transform_stack_push", {});
  CallReal(run, "d3d_transform_stack_push", {});
  EXPECT_EQ(CallReal(run, "d3d_transform_stack_discard", {}), 1);
  EXPECT_EQ(CallReal(run, "d3d_transform_stack_empty", {}), 0);
  CallReal(run, "d3d_transform_stack_clear", {});
  EXPECT_EQ(CallReal(run, "d3d_transform_stack_empty", {}), 1);
}

TEST(D3DProjections, ViewAndProjectionMatrices) {
  DeviceRun run;
  Renderer& r = *run.device().renderer();
  const D3DXMATRIX before = r.transform(TransformKind::Projection);
  // Looking along +z from (0, 0, -10), y up: the view only moves z.
  CallReals(run, "d3d_set_projection", {0, 0, -10, 0, 0, 0, 0, 1, 0});
  // Setting only the view leaves the projection matrix exactly as it was before.
  EXPECT_TRUE(SameMatrix(r.transform(TransformKind::View),
                         {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 10, 1}}}));
  EXPECT_EQ(r.transform(TransformKind::Projection), before);
  // Looking along +x from the origin with z up.
  CallReals(run, "d3d_set_projection", {0, 0, 0, 1, 0, 0, 0, 0, 1});
  EXPECT_TRUE(SameMatrix(r.transform(TransformKind::View),
                         {{{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}}));
  // 90 degrees, aspect 2, near 1, far 11: y scale 1, x scale 1/2,
  // q = 11 / 10.
  CallReals(run, "d3d_set_projection_ext", {0, 0, -10, 0, 0, 0, 0, 1, 0, 90, 2, 1, 11});
  // With near 1 and far 11, q = far / (far - near) = 1.1. The x scale is the y scale divided by
  // the aspect, 1 / 2, and the bottom row's -q is -q times near.
  EXPECT_TRUE(SameMatrix(r.transform(TransformKind::Projection),
                         {{{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.1f, 1}, {0, 0, -1.1f, 0}}}));
  // The 2D view of a 64 x 48 region, y downwards, depth 1 to 32000.
  CallReals(run, "d3d_set_projection_ortho", {0, 0, 64, 48, 0});
  EXPECT_TRUE(SameMatrix(r.transform(TransformKind::View),
                         {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-32, -24, 16000, 1}}}));
  EXPECT_TRUE(SameMatrix(r.transform(TransformKind::Projection), {{{2 / 64.f, 0, 0, 0},
                                                                   {0, -2 / 48.f, 0, 0},
                                                                   {0, 0, 1 / 31999.f, 0},
                                                                   {0, 0, -1 / 31999.f, 1}}}));
  // In perspective: the eye a width away, a frustum 1 wide at the near
  // plane.
  CallReals(run, "d3d_set_projection_perspective", {0, 0, 64, 48, 0});
  EXPECT_TRUE(SameMatrix(r.transform(TransformKind::View),
                         {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-32, -24, 64, 1}}}));
  // The same formula with near 1 and far 32000 gives q. The y scale 2 / 0.75 is the x scale 2
  // divided by the region's 48 / 64.
  const float q = 32000.f / 31999.f;
  EXPECT_TRUE(SameMatrix(r.transform(TransformKind::Projection),
                         {{{2, 0, 0, 0}, {0, 2 / 0.75f, 0, 0}, {0, 0, q, 1}, {0, 0, -q, 0}}}));
}

// d3d_end in 2D does nothing. The first d3d_start turns on 3D mode, perspective and hidden-surface
// removal and rebuilds the device. Nothing is written to the run's output.
TEST(D3DMode, StartAndEndSwitchOnceAndRebuildTheDevice) {
  DeviceRun run;
  CallReal(run, "d3d_end", {});  // already 2D: nothing
  EXPECT_FALSE(run.device().mode3D());
  CallReal(run, "d3d_transform_set_translation", {1, 2, 3});
  CallReal(run, "d3d_start", {});
  EXPECT_TRUE(run.device().mode3D());
  EXPECT_TRUE(run.device().states().perspective);
  EXPECT_TRUE(run.device().states().hidden);
  // The rebuilt device starts from the identity world transform.
  EXPECT_EQ(WorldOf(run), D3DXMatrixIdentity());
  // A second start does not rebuild it.
  CallReal(run, "d3d_transform_set_translation", {1, 2, 3});
  CallReal(run, "d3d_start", {});
  // The second start keeps the world translation, so its z of 3 is still there.
  EXPECT_EQ(WorldOf(run).m[3][2], 3);
  CallReal(run, "d3d_end", {});
  EXPECT_FALSE(run.device().mode3D());
  EXPECT_FALSE(run.device().states().perspective);
  EXPECT_FALSE(run.device().states().hidden);
  EXPECT_EQ(run.out.str(), "");
}

// What a builder sends: each primitive's type and vertices, and whether it
// came inside a shape.
struct RecordingSink final : PrimitiveSink {
  // One recorded primitive: its type, a copy of its vertices, its texture, and whether it came
  // between ShapeBegin and ShapeEnd.
  struct Primitive {
    PrimitiveType type;
    std::vector<NormalTexturedVertex> vertices;
    int texture;
    bool shape;
  };
  std::vector<Primitive> drawn;
  bool inShape = false;
  int shapes = 0;
  // The span does not own its vertices, so they are copied into the record.
  void Draw(PrimitiveType type, std::span<const NormalTexturedVertex> v, int texture) override {
    drawn.push_back({type, {v.begin(), v.end()}, texture, inShape});
  }
  // Begin and end must alternate without nesting, and each finished shape is counted.
  void ShapeBegin() override {
    EXPECT_FALSE(inShape);
    inShape = true;
  }
  void ShapeEnd() override {
    EXPECT_TRUE(inShape);
    inShape = false;
    ++shapes;
  }
  // The vertex count of each primitive in the order drawn, used to compare shapes in one step.
  std::vector<std::size_t> counts() const {
    std::vector<std::size_t> out;
    for (const auto& p : drawn) out.push_back(p.vertices.size());
    return out;
  }
};

// The colour the builder puts on every vertex it makes.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// buffer and sink are declared before builder, so both exist when builder is constructed with
// references to them.
struct Built {
  PrimitiveBuffer3D buffer;
  RecordingSink sink;
  Builder3D builder{buffer, sink, kWhite};
};

::testing::AssertionResult IsVertex(const NormalTexturedVertex& v, std::array<float, 8> want) {
  // Compares position, normal and texture coordinates, in that order, each within 1e-5.
  const std::array<float, 8> got{v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v};
  for (std::size_t i = 0; i < got.size(); ++i)
    if (std::fabs(got[i] - want[i]) > 1e-5f) {
      auto failure = ::testing::AssertionFailure() << "value " << i << ":";
      for (const float g : got) failure << " " << g;
      return failure;
    }
  return ::testing::AssertionSuccess();
}

TEST(D3DShapes, BlockIsSixFansInOrder) {
  Built b;
  // The arguments are the box corners (1, 2, 3) and (4, 5, 6), texture 7, and repeats 2 and 3. The
  // front face lies at z = 3 with normal -z, and u runs 0 to 2 while v runs 0 to 3.
  b.builder.Block({1, 2, 3, 4, 5, 6}, 7, 2, 3);
  ASSERT_EQ(b.sink.drawn.size(), 6u);
  for (const auto& face : b.sink.drawn) {
    EXPECT_EQ(face.type, PrimitiveType::TriangleFan);
    EXPECT_EQ(face.vertices.size(), 4u);
    EXPECT_EQ(face.texture, 7);
    EXPECT_TRUE(face.shape);
    EXPECT_EQ(face.vertices[0].color, kWhite);
  }
  const auto& front = b.sink.drawn[0].vertices;
  EXPECT_TRUE(IsVertex(front[0], {1, 2, 3, 0, 0, -1, 0, 0}));
  EXPECT_TRUE(IsVertex(front[1], {1, 5, 3, 0, 0, -1, 0, 3}));
  EXPECT_TRUE(IsVertex(front[2], {4, 5, 3, 0, 0, -1, 2, 3}));
  EXPECT_TRUE(IsVertex(front[3], {4, 2, 3, 0, 0, -1, 2, 0}));
  EXPECT_TRUE(IsVertex(b.sink.drawn[1].vertices[1], {4, 2, 6, 0, 0, 1, 2, 0}));
  EXPECT_TRUE(IsVertex(b.sink.drawn[2].vertices[1], {1, 5, 6, 0, 1, 0, 0, 3}));
  EXPECT_TRUE(IsVertex(b.sink.drawn[3].vertices[2], {4, 2, 6, 1, 0, 0, 2, 3}));
  EXPECT_TRUE(IsVertex(b.sink.drawn[4].vertices[0], {4, 2, 3, 0, -1, 0, 0, 0}));
  EXPECT_TRUE(IsVertex(b.sink.drawn[5].vertices[3], {1, 5, 3, -1, 0, 0, 2, 0}));
}

TEST(D3DShapes, RoundShapesClampTheirSteps) {
  struct Case {
    const char* what;
    std::function<void(Builder3D&)> draw;
    std::vector<std::size_t> counts;
  };
  const Builder3D::Box box{0, 0, 0, 10, 10, 10};
  // The expected counts fit 2 × (steps + 1) vertices per strip and steps + 2 per fan. Example: a
  // closed cylinder clamped to 3 steps gives fans of 5 and a strip of 8, and 128 steps give 258.
  const Case cases[] = {
      {"closed cylinder, 2 steps as 3",
       [&](Builder3D& b) { b.Cylinder(box, -1, 1, 1, true, 2); },
       {5, 8, 5}},
      {"open cylinder, 500 steps as 128",
       [&](Builder3D& b) { b.Cylinder(box, -1, 1, 1, false, 500); },
       {258}},
      {"closed cone", [&](Builder3D& b) { b.Cone(box, -1, 1, 1, true, 4); }, {10, 6}},
      {"open cone", [&](Builder3D& b) { b.Cone(box, -1, 1, 1, false, 4); }, {10}},
      {"ellipsoid of 3 steps: 2 rings",
       [&](Builder3D& b) { b.Ellipsoid(box, -1, 1, 1, 3); },
       {8, 8}},
      {"ellipsoid of 4 steps: 2 rings",
       [&](Builder3D& b) { b.Ellipsoid(box, -1, 1, 1, 4); },
       {10, 10}},
      {"ellipsoid of 5 steps: 3 rings",
       [&](Builder3D& b) { b.Ellipsoid(box, -1, 1, 1, 5); },
       {12, 12, 12}},
      {"wall without length",
       [&](Builder3D& b) {
         // Start and end share x and y, so the wall has no length. Nothing is drawn, but the shape
         // is still begun and ended once.
         b.Wall({3, 4, 0, 3, 4, 9}, -1, 1, 1);
       },
       {}},
  };
  for (const Case& c : cases) {
    Built b;
    c.draw(b.builder);
    EXPECT_EQ(b.sink.counts(), c.counts) << c.what;
    EXPECT_EQ(b.sink.shapes, 1) << c.what;  // repeat restored even when nothing is drawn
  }
}

TEST(D3DShapes, CylinderConeEllipsoidWallAndFloorVertices) {
  const Builder3D::Box box{0, 0, 0, 20, 10, 6};  // centre (10, 5), radii 10 and 5
  Built cylinder;
  // The arguments are texture -1, repeats 4 and 2, closed, and 4 steps. The top fan comes first at
  // z = 6, and its rim point for i = 1 is (10 + 10 cos 90, 5 + 5 sin 90) = (10, 10).
  cylinder.builder.Cylinder(box, -1, 4, 2, true, 4);
  const auto& top = cylinder.sink.drawn[0].vertices;
  EXPECT_TRUE(IsVertex(top[0], {10, 5, 6, 0, 0, 1, 0, 2}));
  EXPECT_TRUE(IsVertex(top[2], {10, 10, 6, 0, 0, 1, 0, 2}));  // i = 1: angle 90
  const auto& side = cylinder.sink.drawn[1].vertices;
  EXPECT_EQ(cylinder.sink.drawn[1].type, PrimitiveType::TriangleStrip);
  // On the side, the rim point for i = 1 has u = 1 / 4 × 4 = 1 and the outward normal at 90
  // degrees, (0, 1, 0). v is 2 at the top edge and 0 at the bottom.
  EXPECT_TRUE(IsVertex(side[2], {10, 10, 6, 0, 1, 0, 1, 2}));
  EXPECT_TRUE(IsVertex(side[3], {10, 10, 0, 0, 1, 0, 1, 0}));
  const auto& bottom = cylinder.sink.drawn[2].vertices;
  // The bottom fan walks the angles backwards from i = steps. Angle 360 gives (20, 5) and 270
  // gives (10, 0).
  EXPECT_TRUE(IsVertex(bottom[1], {20, 5, 0, 0, 0, -1, 0, 0}));  // i = steps first
  EXPECT_TRUE(IsVertex(bottom[2], {10, 0, 0, 0, 0, -1, 0, 0}));  // i = 3: angle 270

  Built cone;
  cone.builder.Cone(box, -1, 4, 2, false, 4);
  const auto& strip = cone.sink.drawn[0].vertices;
  // The apex of the cone is the box's top centre, (10, 5, 6).
  EXPECT_TRUE(IsVertex(strip[2], {10, 5, 6, 0, 0, 1, 1, 2}));
  EXPECT_TRUE(IsVertex(strip[3], {10, 10, 0, 0, 1, 0, 1, 0}));

  Built ellipsoid;
  ellipsoid.builder.Ellipsoid(box, -1, 4, 2, 4);
  const auto& ring0 = ellipsoid.sink.drawn[0].vertices;
  EXPECT_TRUE(IsVertex(ring0[0], {10, 5, 6, 0, 0, 1, 0, 0}));  // starts at z2
  // The equator sits at half height, z = 3, with v 1, half of the vertical repeat 2. Its normal
  // points along the radius, (1, 0, 0).
  EXPECT_TRUE(IsVertex(ring0[1], {20, 5, 3, 1, 0, 0, 0, 1}));  // equator
  const auto& ring1 = ellipsoid.sink.drawn[1].vertices;
  EXPECT_TRUE(IsVertex(ring1[3], {10, 5, 0, 0, 0, -1, 1, 2}));

  Built wall;
  wall.builder.Wall({0, 0, 0, 3, 4, 10}, -1, 2, 3);
  const auto& w = wall.sink.drawn[0].vertices;
  // The wall runs (3, 4), which is 5 long, so its normal is (4 / 5, -3 / 5, 0) = (0.8, -0.6, 0),
  // at right angles to the wall.
  EXPECT_TRUE(IsVertex(w[0], {0, 0, 0, 0.8f, -0.6f, 0, 0, 0}));
  EXPECT_TRUE(IsVertex(w[1], {3, 4, 0, 0.8f, -0.6f, 0, 2, 0}));
  EXPECT_TRUE(IsVertex(w[2], {3, 4, 10, 0.8f, -0.6f, 0, 2, 3}));
  EXPECT_TRUE(IsVertex(w[3], {0, 0, 10, 0.8f, -0.6f, 0, 0, 3}));

  Built floor;
  floor.builder.Floor({0, 0, 1, 8, 9, 5}, -1, 2, 3);
  const auto& f = floor.sink.drawn[0].vertices;
  EXPECT_TRUE(IsVertex(f[1], {0, 9, 1, 0, 0, 1, 0, 3}));
  // z goes from 1 at x = 0 to 5 at x = 8 and does not change along y.
  EXPECT_TRUE(IsVertex(f[2], {8, 9, 5, 0, 0, 1, 2, 3}));  // the floor slopes along x
  EXPECT_TRUE(IsVertex(f[3], {8, 0, 5, 0, 0, 1, 2, 0}));
}

TEST(D3DPrimitives, BufferKeepsAtMost32001VerticesAndSurvivesTheEnd) {
  Built b;
  b.builder.Begin(4, 3);
  // 32005 vertices are added, but only the first 32001 are kept and the last four are dropped.
  for (int i = 0; i < 32005; ++i) b.builder.Vertex({static_cast<float>(i)});
  EXPECT_EQ(b.buffer.vertices().size(), 32001u);
  b.builder.End();
  // End does not empty the buffer, so a second end draws the same 32001 vertices again.
  b.builder.End();  // not emptied: drawn again
  ASSERT_EQ(b.sink.drawn.size(), 2u);
  EXPECT_EQ(b.sink.drawn[0].vertices.size(), 32001u);
  EXPECT_EQ(b.sink.drawn[0].texture, 3);
  // Kinds outside 1 to 6 draw nothing, nor do too few vertices.
  for (const int kind : {0, 7, -1}) {
    b.builder.Begin(kind, -1);
    b.builder.Vertex({});
    b.builder.End();
  }
  // A kind 6 primitive with two vertices is too short to draw.
  b.builder.Begin(6, -1);
  b.builder.Vertex({});
  b.builder.Vertex({});
  b.builder.End();
  EXPECT_EQ(b.sink.drawn.size(), 2u);
  // Vertices with no primitive begun go into the buffer left as it was.
  b.builder.Vertex({});
  b.builder.End();
  EXPECT_EQ(b.sink.counts().back(), 3u);
}

TEST(D3DPrimitives, VertexFunctionsFillEveryField) {
  DeviceRun run;
  CallReal(run, "draw_set_color", {0x0000FF});
  CallReal(run, "draw_set_alpha", {0.5});
  CallReal(run, "d3d_primitive_begin", {1});
  CallReal(run, "d3d_vertex", {1, 2, 3});
  CallReal(run, "d3d_vertex_color", {1, 2, 3, 0x00FF00, 1});
  CallReal(run, "d3d_vertex_texture", {1, 2, 3, 0.25, 0.75});
  CallReal(run, "d3d_vertex_texture_color", {1, 2, 3, 0.25, 0.75, 0xFF0000, 0});
  CallReal(run, "d3d_vertex_normal", {1, 2, 3, 4, 5, 6});
  CallReal(run, "d3d_vertex_normal_color", {1, 2, 3, 4, 5, 6, 0x123456, 1});
  CallReal(run, "d3d_vertex_normal_texture", {1, 2, 3, 4, 5, 6, 7, 8});
  CallReal(run, "d3d_vertex_normal_texture_color", {1, 2, 3, 4, 5, 6, 7, 8, 0xFFFFFF, 0.2});
  const auto v = Get3D(run.rt.display).primitive.vertices();
  ASSERT_EQ(v.size(), 8u);
  // Game colours are 0xBBGGRR, and they are stored as 0xAARRGGBB with alpha times 255. Example:
  // 0x123456 at alpha 1 becomes 0xFF563412, and alpha 0.2 gives 0x33. Vertices without a colour
  // take the drawing colour 0x0000FF at alpha 0.5, which is 0x80FF0000.
  const std::uint32_t colors[] = {0x80FF0000, 0xFF00FF00, 0x80FF0000, 0x000000FF,
                                  0x80FF0000, 0xFF563412, 0x80FF0000, 0x33FFFFFF};
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].color, colors[i]) << i;
  EXPECT_TRUE(IsVertex(v[0], {1, 2, 3, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(IsVertex(v[3], {1, 2, 3, 0, 0, 0, 0.25f, 0.75f}));
  EXPECT_TRUE(IsVertex(v[5], {1, 2, 3, 4, 5, 6, 0, 0}));
  EXPECT_TRUE(IsVertex(v[7], {1, 2, 3, 4, 5, 6, 7, 8}));
}

// Models.

TEST(D3DModels, RecordedVertexMovesByTheDrawOffset) {
  C3D_Model model;
  const double begin[] = {1}, vertex[] = {1, 2, 3};
  model.Record(ModelKind::PrimitiveBegin, begin);
  model.Record(ModelKind::Vertex, vertex);
  model.Record(ModelKind::PrimitiveEnd, {});
  const double block[] = {0, 0, 0, 1, 1, 1, 2, 3};
  model.Record(ModelKind::Block, block);
  // An unknown kind is kept in the model but draws nothing on replay, so one primitive plus six
  // block faces make 7.
  model.Record(static_cast<ModelKind>(42), {});  // skipped
  Built b;
  ReplayModel(model, b.builder, 10, 20, 30, 5);
  ASSERT_EQ(b.sink.drawn.size(), 7u);
  EXPECT_TRUE(IsVertex(b.sink.drawn[0].vertices[0], {11, 22, 33, 0, 0, 0, 0, 0}));
  EXPECT_EQ(b.sink.drawn[0].texture, 5);
  // The block (0, 0, 0) to (1, 1, 1) moved by (10, 20, 30) has its front-face vertex 2 at (11, 21,
  // 30), the x2, y2, z1 corner.
  EXPECT_TRUE(IsVertex(b.sink.drawn[1].vertices[2], {11, 21, 30, 0, 0, -1, 2, 3}));
}

TEST(D3DModels, SavedTextAndNumbers) {
  C3D_Model model;
  const double vertex[] = {1, 2, 3};
  model.Record(ModelKind::Vertex, vertex);
  const double cylinder[] = {
      -1.5, 0.00004, -0.00004, 123456789.12345, 12345678901.0, 1e300, 0.12345, 2.5, 1, 24};
  model.Record(ModelKind::Cylinder, cylinder);
  // The file is version 100, then the command count, then each command's kind and ten values, one
  // command per line with CRLF endings. Ordinary values have four decimals, and very large ones
  // take the exponent form.
  EXPECT_EQ(model.Save(),
            "100\r\n2\r\n"
            "2 1.0000 2.0000 3.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "11 -1.5000 0.0000 0.0000 123456789.1000 1.234567890E+0010 1.000000000E+0300 "
            "0.1235 2.5000 1.0000 24.0000\r\n");
  C3D_Model loaded;
  EXPECT_TRUE(loaded.Load(model.Save()));
  ASSERT_EQ(loaded.commands().size(), 2u);
  EXPECT_EQ(loaded.commands()[0], model.commands()[0]);
  EXPECT_EQ(loaded.commands()[1].kind, 11);
  // 12345678901 is saved as 1.234567890E+0010, so it loads back as 12345678900.
  EXPECT_EQ(loaded.commands()[1].p[4], 12345678900.0);
}

TEST(D3DModels, BadFilesFailWithoutHarm) {
  const std::string line = "2 1 2 3 0 0 0 0 0 0 0\r\n";
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    std::size_t commands;
  };
  // A load first empties the model. A failure keeps the commands read before it, as the truncated
  // and non-numeric cases show with 1. A negative count loads nothing and succeeds. Values are
  // read as tokens separated by whitespace, so line breaks may fall anywhere.
  const Case cases[] = {
      {"good, with extra text on a line", "100\r\n2\r\n2 1 2 3 0 0 0 0 0 0 0 more\n" + line, true,
       2},
      {"lines split anywhere", "100\n1\n2 1 2 3\n0 0 0 0 0 0 0\n", true, 1},
      {"wrong version", "101\r\n1\r\n" + line, false, 0},
      {"empty", "", false, 0},
      {"version not a number", "abc\r\n", false, 0},
      {"truncated before the count", "100\r\n", false, 0},
      {"truncated in a command", "100\r\n3\r\n" + line + "2 1 2", false, 1},
      {"a value not a number", "100\r\n2\r\n" + line + "2 1 x 3 0 0 0 0 0 0 0\r\n", false, 1},
      {"a kind that is not an integer", "100\r\n1\r\n2.5 1 2 3 0 0 0 0 0 0 0\r\n", false, 0},
      {"unknown kind is kept", "100\r\n1\r\n77 1 2 3 0 0 0 0 0 0 0\r\n", true, 1},
      {"absurd count", "100\r\n2000000000\r\n" + line, false, 1},
      {"negative count", "100\r\n-5\r\n" + line, true, 0},
      {"count out of range", "100\r\n99999999999\r\n", false, 0},
  };
  for (const Case& c : cases) {
    C3D_Model model;
    const double vertex[] = {9, 9, 9};
    model.Record(ModelKind::Vertex, vertex);  // emptied by every load
    EXPECT_EQ(model.Load(c.text), c.ok) << c.what;
    EXPECT_EQ(model.commands().size(), c.commands) << c.what;
    // The capacity stays small even for a count of 2000000000, so the count is not used to reserve
    // space.
    EXPECT_LE(model.commands().capacity(), 16u) << c.what;
  }
}

}  // namespace
