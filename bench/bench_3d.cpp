// Model drawing against the best a program could do on the same context: a
// model of 10,000 lit triangles drawn 100 times per frame, each at its own
// offset, through d3d_model_draw's routine (from the vertex buffer the
// model keeps on the device), beside a raw loop that draws the same buffer
// with one call per copy after loading the matrix itself. Both end every
// frame with a present; 30 frames each.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <sstream>

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_3D_Model.h"
#include "platform/Platform.h"

namespace {

constexpr int kTriangles = 10000;
constexpr int kCopies = 100;
constexpr int kFrames = 30;

struct Headless {
  std::ostringstream out;
  std::unique_ptr<px::Platform> platform = px::CreateHeadlessPlatform(out);
  px::Display display{*platform};
  px::C3D_Model model;

  Headless() {
    display.SetRegionSize(640, 480, true);
    display.device.Create(*display.window(), 640, 480, false, "bench");
    px::Set3DMode(display, *platform, true, "bench");
    display.device.BeginFrame();
    display.device.SetLighting(true);
    px::DefineDirectionalLight(display, 0, 0, 0, 1, 0xFFFFFF);
    px::EnableLight(display, 0, true);
    // Small triangles in a 100 x 100 grid of cells, normals towards the eye.
    const double begin[] = {4};
    model.Record(px::ModelKind::PrimitiveBegin, begin);
    for (int t = 0; t < kTriangles; ++t) {
      const double x = (t % 100) * 3.0, y = (t / 100) * 3.0;
      const double corners[3][2] = {{x, y}, {x + 2, y}, {x, y + 2}};
      for (const auto& c : corners) {
        const double v[] = {c[0], c[1], 0, 0, 0, -1, 0x4080FF, 1};
        model.Record(px::ModelKind::VertexNormalColor, v);
      }
    }
    model.Record(px::ModelKind::PrimitiveEnd, {});
  }
  void EndFrame() {
    display.EndFramePresent();
    display.device.BeginFrame();
    glFinish();
  }
};

double OffsetX(int copy) {
  return (copy % 10) * 30.0;
}
double OffsetY(int copy) {
  return (copy / 10) * 20.0;
}

void DrawModels(Headless& run) {
  run.display.device.ClearTarget(0, 1);
  run.display.device.ClearDepth();
  for (int i = 0; i < kCopies; ++i)
    px::DrawModel(run.display, run.model, OffsetX(i), OffsetY(i), 0, -1);
  run.EndFrame();
}

// The same buffer drawn with the renderer's states, one translated
// modelview and one glDrawArrays per copy.
void RawFrame(Headless& run) {
  run.display.device.ClearTarget(0, 1);
  run.display.device.ClearDepth();
  px::Renderer& r = *run.display.device.renderer();
  const px::ModelBuffer* b = run.model.Buffer(run.display);
  const px::D3DXMATRIX view = r.transform(px::TransformKind::View);
  glBindBuffer(GL_ARRAY_BUFFER, b->buffer);
  constexpr GLsizei stride = sizeof(px::NormalTexturedVertex);
  glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<void*>(0));
  glNormalPointer(GL_FLOAT, stride,
                  reinterpret_cast<void*>(offsetof(px::NormalTexturedVertex, nx)));
  glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride,
                 reinterpret_cast<void*>(offsetof(px::NormalTexturedVertex, color)));
  glEnableClientState(GL_NORMAL_ARRAY);
  glMatrixMode(GL_MODELVIEW);
  for (int i = 0; i < kCopies; ++i) {
    const px::D3DXMATRIX m =
        px::D3DXMatrixMultiply(px::D3DXMatrixTranslation(static_cast<float>(OffsetX(i)),
                                                         static_cast<float>(OffsetY(i)), 0),
                               view);
    glLoadMatrixf(&m.m[0][0]);
    glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  r.setTransform(px::TransformKind::World, r.transform(px::TransformKind::World));
  run.EndFrame();
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Frames of the two loops taken in turn; the ratio is raw time / our time
// (1.0: as fast as the raw loop).
void BM_ModelsBesideRawGL(benchmark::State& state) {
  Headless run;
  DrawModels(run);  // makes the buffer and warms the driver up
  RawFrame(run);
  double ours = 0, theirs = 0;
  int frame = 0;
  for (auto _ : state) {
    const bool oursFirst = frame % 2 == 0;
    for (int k = 0; k < 2; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      if ((k == 0) == oursFirst) {
        DrawModels(run);
        ours += Seconds(std::chrono::steady_clock::now() - t0);
      } else {
        RawFrame(run);
        theirs += Seconds(std::chrono::steady_clock::now() - t0);
      }
    }
    ++frame;
  }
  state.counters["ours_ms"] = ours * 1e3 / frame;
  state.counters["raw_ms"] = theirs * 1e3 / frame;
  state.counters["ratio"] = theirs / ours;
  std::printf("per frame: model routine %.2f ms, raw GL %.2f ms, ratio %.3f\n", ours * 1e3 / frame,
              theirs * 1e3 / frame, theirs / ours);
}
BENCHMARK(BM_ModelsBesideRawGL)->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
