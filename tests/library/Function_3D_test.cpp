#include "library/Function_3D.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_3D_Model.h"
#include "graphics/Graphics_TestSupport.h"
#include "support/TestSupport.h"

using namespace px;
using pxtest::Call;
using pxtest::CallReal;
using pxtest::CallReals;
using pxtest::DeviceRun;
using pxtest::Near;

namespace {

constexpr double kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// 3D mode on a cleared 64 x 48 back buffer, looking along +z from
// (0, 0, -100) with y up on the screen, 90 degrees high: a point (X, Y, Z)
// shows at (32 + 24 X / (Z + 100), 24 - 24 Y / (Z + 100)).
struct Scene : DeviceRun {
  Scene() {
    CallReal(*this, "d3d_start", {});
    Clear();
    CallReals(*this, "d3d_set_projection_ext",
              {0, 0, -100, 0, 0, 0, 0, 1, 0, 90, 64.0 / 48.0, 1, 1000});
  }
  void Clear() {
    device().ClearTarget(0, 1);
    device().ClearDepth();
  }
};

TEST(D3DPixels, LitBlockWithAndWithoutTheDepthTest) {
  Scene s;
  CallReal(s, "draw_set_color", {kWhite});
  CallReal(s, "d3d_set_lighting", {1});
  // Shining into the screen: the front face (normal -z) is lit, the back
  // face (normal +z) is dark.
  CallReal(s, "d3d_light_define_direction", {0, 0, 0, 1, 0x808080});
  CallReal(s, "d3d_light_enable", {0, 1});
  CallReals(s, "d3d_draw_block", {-20, -20, -20, 20, 20, 20, -1, 1, 1});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFF808080, 2));
  EXPECT_TRUE(Near(s.Pixel(32, 40), 0xFF000000, 0));  // outside the block

  // Without hidden-surface removal the back face, drawn second, covers it.
  s.Clear();
  CallReal(s, "d3d_set_hidden", {0});
  CallReals(s, "d3d_draw_block", {-20, -20, -20, 20, 20, 20, -1, 1, 1});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFF000000, 0));

  // A point light 40 before the face, range 100: each corner is 49 away,
  // so lit by 1 / (1 + 4 / 100 × 49) × cos = 0.338 × 0.816 of white.
  s.Clear();
  CallReal(s, "d3d_set_hidden", {1});
  CallReal(s, "d3d_light_enable", {0, 0});
  CallReal(s, "d3d_light_define_point", {1, 0, 0, -60, 100, kWhite});
  CallReal(s, "d3d_light_enable", {1, 1});
  CallReals(s, "d3d_draw_block", {-20, -20, -20, 20, 20, 20, -1, 1, 1});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFF464646, 3));

  // No light on: black.
  s.Clear();
  CallReal(s, "d3d_light_enable", {1, 0});
  CallReals(s, "d3d_draw_block", {-20, -20, -20, 20, 20, 20, -1, 1, 1});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFF000000, 0));
}

TEST(D3DPixels, OpenCylinderInPerspectiveWithAndWithoutTheDepthTest) {
  Scene s;
  auto draw = [&] {
    s.Clear();
    // Radius 40 from z 0 to 100: the near rim 9.6 pixels from the centre,
    // the far rim 4.8; the inside shows between them.
    CallReal(s, "draw_set_color", {kRed});
    CallReals(s, "d3d_draw_cylinder", {-40, -40, 0, 40, 40, 100, -1, 1, 1, 0, 48});
    // A green floor behind it.
    CallReal(s, "draw_set_color", {kGreen});
    CallReals(s, "d3d_draw_floor", {-400, -400, 150, 400, 400, 150, -1, 1, 1});
  };
  draw();
  EXPECT_TRUE(Near(s.Pixel(39, 24), 0xFFFF0000, 0));
  EXPECT_TRUE(Near(s.Pixel(32, 31), 0xFFFF0000, 0));
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFF00FF00, 0));  // through the tube
  EXPECT_TRUE(Near(s.Pixel(45, 24), 0xFF00FF00, 0));  // beside it
  CallReal(s, "d3d_set_hidden", {0});
  draw();
  EXPECT_TRUE(Near(s.Pixel(39, 24), 0xFF00FF00, 0));
}

TEST(D3DPixels, FogBlendsByDistance) {
  Scene s;
  CallReal(s, "draw_set_color", {kRed});
  // The front face is 80 from the eye: half way from 0 to 160.
  CallReal(s, "d3d_set_fog", {1, kBlue, 0, 160});
  CallReals(s, "d3d_draw_block", {-20, -20, -20, 20, 20, 20, -1, 1, 1});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFF800080, 3));
  s.Clear();
  CallReal(s, "d3d_set_fog", {1, kBlue, 0, 80});
  CallReals(s, "d3d_draw_block", {-20, -20, -20, 20, 20, 20, -1, 1, 1});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFF0000FF, 3));
  s.Clear();
  CallReal(s, "d3d_set_fog", {0, kBlue, 0, 80});
  CallReals(s, "d3d_draw_block", {-20, -20, -20, 20, 20, 20, -1, 1, 1});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFFFF0000, 0));
}

TEST(D3DPixels, TwoDimensionalDrawingAtTheDepthSet) {
  Scene s;
  CallReal(s, "draw_set_color", {kRed});
  CallReals(s, "d3d_draw_block", {-20, -20, -20, 20, 20, 20, -1, 1, 1});
  // A 2D rectangle behind the block's front face: hidden by it.
  CallReal(s, "draw_set_color", {kGreen});
  CallReal(s, "d3d_set_depth", {100});
  CallReal(s, "draw_rectangle", {-200, -200, 200, 200, 0});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFFFF0000, 0));
  EXPECT_TRUE(Near(s.Pixel(32, 40), 0xFF00FF00, 0));
  // Before it: drawn over it.
  CallReal(s, "d3d_set_depth", {-50});
  CallReal(s, "draw_set_color", {kBlue});
  CallReal(s, "draw_rectangle", {-20, -20, 20, 20, 0});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFF0000FF, 0));
}

// A 2 x 2 texture: red, green / blue, white.
int Checker(Scene& s) {
  const std::uint32_t texels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  return s.rt.display.textures.TextureFromImage(
      pxtest::MakeImage(2, 2, [&](int x, int y) { return texels[y * 2 + x]; }));
}

TEST(D3DPixels, TexturedFloorRepeatsItsTexture) {
  Scene s;
  const int texture = Checker(s);
  ASSERT_GE(texture, 0);
  CallReal(s, "draw_set_color", {kWhite});
  // From -40 to 40 in x and y at z 0, the texture twice each way: one
  // texel per 20 units, 4.8 pixels.
  CallReals(s, "d3d_draw_floor", {-40, -40, 0, 40, 40, 0, static_cast<double>(texture), 2, 2});
  EXPECT_TRUE(Near(s.Pixel(25, 31), 0xFFFF0000, 0));  // u 0.27, v 0.27
  EXPECT_TRUE(Near(s.Pixel(30, 31), 0xFF00FF00, 0));  // u 0.79
  EXPECT_TRUE(Near(s.Pixel(25, 26), 0xFF0000FF, 0));  // v 0.79
  EXPECT_TRUE(Near(s.Pixel(35, 31), 0xFFFF0000, 0));  // u 1.31: repeated
  EXPECT_FALSE(s.device().states().textureRepeat);    // restored

  // A wall across y = 0 seen from (0, -100, 0), z downwards on the
  // screen: u runs with x, v with z.
  s.Clear();
  CallReals(s, "d3d_set_projection_ext", {0, -100, 0, 0, 0, 0, 0, 0, -1, 90, 64.0 / 48.0, 1, 1000});
  CallReals(s, "d3d_draw_wall", {-40, 0, -40, 40, 0, 40, static_cast<double>(texture), 2, 2});
  EXPECT_TRUE(Near(s.Pixel(25, 17), 0xFFFF0000, 0));
  EXPECT_TRUE(Near(s.Pixel(30, 17), 0xFF00FF00, 0));
  EXPECT_TRUE(Near(s.Pixel(25, 22), 0xFF0000FF, 0));
  EXPECT_TRUE(Near(s.Pixel(35, 17), 0xFFFF0000, 0));
}

TEST(D3DPixels, FreePrimitiveWithVertexColours) {
  Scene s;
  CallReal(s, "d3d_primitive_begin", {4});
  CallReal(s, "d3d_vertex_color", {-40, -40, 0, kBlue, 1});
  CallReal(s, "d3d_vertex_color", {40, -40, 0, kBlue, 1});
  CallReal(s, "d3d_vertex_color", {0, 40, 0, kBlue, 1});
  CallReal(s, "d3d_vertex_color", {0, 0, 0, kBlue, 1});  // an incomplete triangle
  CallReal(s, "d3d_primitive_end", {});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFF0000FF, 0));
  EXPECT_TRUE(Near(s.Pixel(32, 36), 0xFF000000, 0));
}

// Records a block, a closed cylinder and a coloured triangle in model m.
void RecordScene(Scene& s, double m) {
  CallReals(s, "d3d_model_block", {m, -20, -20, -20, 0, 0, 0, 1, 1});
  CallReals(s, "d3d_model_cylinder", {m, 0, 0, 0, 20, 20, 20, 2, 1, 1, 16});
  CallReals(s, "d3d_model_primitive_begin", {m, 4});
  CallReals(s, "d3d_model_vertex_color", {m, -30, 10, -30, kBlue, 1});
  CallReals(s, "d3d_model_vertex", {m, -10, 30, -30});
  CallReals(s, "d3d_model_vertex_texture_color", {m, -30, 30, -30, 0.5, 0.5, kGreen, 1});
  CallReals(s, "d3d_model_primitive_end", {m});
}

// The same drawn directly, moved by (dx, dy, dz).
void DrawScene(Scene& s, double dx, double dy, double dz, int texture) {
  const double t = texture;
  CallReals(s, "d3d_draw_block", {-20 + dx, -20 + dy, -20 + dz, dx, dy, dz, t, 1, 1});
  CallReals(s, "d3d_draw_cylinder", {dx, dy, dz, 20 + dx, 20 + dy, 20 + dz, t, 2, 1, 1, 16});
  CallReal(s, "d3d_primitive_begin_texture", {4, t});
  CallReal(s, "d3d_vertex_color", {-30 + dx, 10 + dy, -30 + dz, kBlue, 1});
  CallReal(s, "d3d_vertex", {-10 + dx, 30 + dy, -30 + dz});
  CallReal(s, "d3d_vertex_texture_color", {-30 + dx, 30 + dy, -30 + dz, 0.5, 0.5, kGreen, 1});
  CallReal(s, "d3d_primitive_end", {});
}

int Differing(const TBitmap32& a, const TBitmap32& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!Near(a.GetPixel(x, y), b.GetPixel(x, y), 2)) ++count;
  return count;
}

TEST(D3DModels, SavedLoadedAndDrawnAsTheCommandsDrawDirectly) {
  Scene s;
  pxtest::ScratchDir dir;
  const int texture = Checker(s);
  CallReal(s, "draw_set_color", {kRed});
  CallReal(s, "d3d_set_lighting", {1});
  CallReal(s, "d3d_light_define_direction", {0, 1, 1, 1, kWhite});
  CallReal(s, "d3d_light_enable", {0, 1});
  CallReal(s, "d3d_set_lighting", {0});
  CallReal(s, "d3d_transform_set_rotation_y", {20});

  const double recorded = CallReal(s, "d3d_model_create", {});
  RecordScene(s, recorded);
  const std::string file = (dir / "scene.pxm").string();
  Call(s, "d3d_model_save", {pxtest::Real(recorded), pxtest::Str(file.c_str())});
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().substr(0, 8), "100\r\n7\r\n");
  EXPECT_NE(text.str().find("\r\n10 -20.0000 -20.0000 -20.0000 0.0000 0.0000 0.0000 1.0000 "
                            "1.0000 0.0000 0.0000\r\n"),
            std::string::npos);

  const double loaded = CallReal(s, "d3d_model_create", {});
  EXPECT_EQ(loaded, recorded + 1);
  Call(s, "d3d_model_load", {pxtest::Real(loaded), pxtest::Str(file.c_str())});

  for (const bool lit : {false, true}) {
    CallReal(s, "d3d_set_lighting", {lit ? 1.0 : 0.0});
    s.Clear();
    DrawScene(s, 6, -4, 10, texture);
    const TBitmap32 direct = s.Frame();
    s.Clear();
    CallReal(s, "d3d_model_draw", {loaded, 6, -4, 10, static_cast<double>(texture)});
    const TBitmap32 model = s.Frame();
    EXPECT_LE(Differing(direct, model), 6) << (lit ? "lit" : "unlit");
    EXPECT_GT(Differing(model, pxtest::MakeImage(64, 48, [](int, int) { return 0xFF000000u; })),
              25);
    // Drawn again from its buffer with another drawing colour.
    CallReal(s, "draw_set_color", {kGreen});
    s.Clear();
    DrawScene(s, 6, -4, 10, texture);
    const TBitmap32 greenDirect = s.Frame();
    s.Clear();
    CallReal(s, "d3d_model_draw", {loaded, 6, -4, 10, static_cast<double>(texture)});
    EXPECT_LE(Differing(greenDirect, s.Frame()), 6) << (lit ? "lit" : "unlit");
    EXPECT_GT(Differing(direct, greenDirect), 25);
    CallReal(s, "draw_set_color", {kRed});
  }
  EXPECT_FALSE(s.device().states().textureRepeat);
}

TEST(D3DModels, TableAndMissingModels) {
  Scene s;
  EXPECT_EQ(CallReal(s, "d3d_model_create", {}), 0);
  EXPECT_EQ(CallReal(s, "d3d_model_create", {}), 1);
  EXPECT_EQ(CallReal(s, "d3d_model_create", {}), 2);
  CallReal(s, "d3d_model_destroy", {1});
  EXPECT_EQ(CallReal(s, "d3d_model_create", {}), 1);  // the lowest free slot
  CallReal(s, "d3d_model_destroy", {2});
  // Every model function ignores a destroyed or unknown id.
  CallReal(s, "draw_set_color", {kWhite});
  for (const double id : {2.0, -1.0, 99.0}) {
    CallReals(s, "d3d_model_block", {id, -20, -20, -20, 20, 20, 20, 1, 1});
    CallReal(s, "d3d_model_draw", {id, 0, 0, 0, -1});
    CallReal(s, "d3d_model_clear", {id});
    Call(s, "d3d_model_save", {pxtest::Real(id), pxtest::Str("")});
  }
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFF000000, 0));
  // A model that draws from the primitive buffer before beginning one
  // replays its commands: the end draws what the buffer holds.
  CallReal(s, "d3d_primitive_begin", {4});
  CallReal(s, "d3d_vertex", {-40, -40, 0});
  CallReal(s, "d3d_vertex", {40, -40, 0});
  CallReal(s, "d3d_vertex", {0, 40, 0});
  CallReals(s, "d3d_model_primitive_end", {0});
  CallReal(s, "d3d_model_draw", {0, 0, 0, 0, -1});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFFFFFFFF, 0));
  // After a model drawn from its buffer the primitive buffer holds the
  // model's last primitive: an end draws it again.
  s.Clear();
  CallReals(s, "d3d_model_clear", {1});
  CallReals(s, "d3d_model_primitive_begin", {1, 4});
  CallReals(s, "d3d_model_vertex", {1, -40, -40, 0});
  CallReals(s, "d3d_model_vertex", {1, 40, -40, 0});
  CallReals(s, "d3d_model_vertex", {1, 0, 40, 0});
  CallReal(s, "d3d_model_draw", {1, 0, 0, 0, -1});  // nothing: no end recorded
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFF000000, 0));
  CallReal(s, "d3d_primitive_end", {});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFFFFFFFF, 0));
  // A vertex added then copies the shared vertices first.
  s.Clear();
  CallReal(s, "d3d_vertex", {0, 0, 0});
  EXPECT_EQ(Get3D(s.rt.display).primitive.vertices().size(), 4u);
  CallReal(s, "d3d_primitive_end", {});
  EXPECT_TRUE(Near(s.Pixel(32, 24), 0xFFFFFFFF, 0));
}

TEST(D3DModels, LoadFailuresLeaveTheModelAsTheFileLeftIt) {
  Scene s;
  pxtest::ScratchDir dir;
  const double m = CallReal(s, "d3d_model_create", {});
  CallReals(s, "d3d_model_vertex", {m, 1, 2, 3});
  const std::string missing = (dir / "missing.pxm").string();
  Call(s, "d3d_model_load", {pxtest::Real(m), pxtest::Str(missing.c_str())});
  EXPECT_EQ(Get3D(s.rt.display).models[0]->commands().size(), 0u);
  const std::string wrong = (dir / "wrong.pxm").string();
  pxtest::WriteText(wrong, "101\r\n1\r\n2 1 2 3 0 0 0 0 0 0 0\r\n");
  CallReals(s, "d3d_model_vertex", {m, 1, 2, 3});
  Call(s, "d3d_model_load", {pxtest::Real(m), pxtest::Str(wrong.c_str())});
  EXPECT_EQ(Get3D(s.rt.display).models[0]->commands().size(), 0u);
}

}  // namespace
