// Packing one game from its project in both project formats, and unpacking
// it: 1,000 sprite frames (200 sprites of 5), 200 objects with 250 lines of
// code each (50,000 lines), one room with an instance of each object. The
// first format carries the code inline in its JSON manifest, the second in
// one .pxc file per event. Packing is reading the project and writing the
// game file; the v2 / v1 ratio is printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

#include "bench_ratio.h"
#include "pack/Pack_Project.h"
#include "pack/Pack_V2.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// 200 sprites of 5 frames give the 1,000 frames, and 200 objects of 250 lines give the 50,000
// lines of code.
constexpr int kSprites = 200;
constexpr int kFrames = 5;
constexpr int kObjects = 200;
constexpr int kLinesPerObject = 250;

// Draws a disc about the centre whose squared radius is under 100 in frame 0 and grows by 20 per
// frame, up to under 180 in frame 4; the largest colour, 199 * 977 + 31 * 31 + 31 = 195,415, stays
// below the alpha byte, so every drawn pixel is opaque.
px::TBitmap32 Frame(int sprite, int frame) {
  px::TBitmap32 image(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if ((x - 16) * (x - 16) + (y - 16) * (y - 16) < 100 + frame * 20)
        image.SetPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(sprite * 977 + x * 31 + y));
  return image;
}

std::string ObjectCode(int object) {
  std::string code;
  for (int line = 0; line < kLinesPerObject; ++line)
    code += "if (x > " + std::to_string(line) + ") { y += " + std::to_string(object) + "; }\r\n";
  return code;
}

px::GameFile BenchGame() {
  px::GameFile game;
  px::GameResources& r = game.resources;
  for (int s = 0; s < kSprites; ++s) {
    px::CSprite sprite;
    for (int f = 0; f < kFrames; ++f) sprite.images.push_back(Frame(s, f));
    sprite.masks.push_back(px::MaskFromAlpha(sprite.images[0], 0));
    sprite.ComputeBoundingBox();
    r.sprites.add("spr_" + std::to_string(s), std::move(sprite));
  }
  px::CRoom room;
  for (int o = 0; o < kObjects; ++o) {
    px::CObject object;
    // With as many sprites as objects, object o uses sprite o.
    object.sprite_index = o % kSprites;
    object.eventSlot(3, 0) = px::CEvent{{px::CodeFileAction(ObjectCode(o))}};
    r.objects.add("obj_" + std::to_string(o), std::move(object));
    // Instance ids run from 100001 to 100200, so lastInstanceId below equals the highest id used.
    room.instances.push_back({.x = o, .y = o, .object = o, .id = 100001 + o, .creation_code = ""});
  }
  r.rooms.add("rm", std::move(room));
  r.roomOrder = {0};
  r.lastInstanceId = 100000 + kObjects;
  return game;
}

// The same game as a version 1 project: frames as PNG files, code inline.
void WriteV1Project(const px::GameFile& game, const fs::path& dir) {
  fs::create_directories(dir);
  const px::GameResources& r = game.resources;
  json manifest = {{"roomOrder", {0}}, {"lastInstanceId", r.lastInstanceId}};
  for (int s = 0; s < r.sprites.count(); ++s) {
    json images = json::array();
    for (std::size_t f = 0; f < r.sprites.get(s)->images.size(); ++f) {
      // Frames are saved as s3_4.png for the fifth frame of sprite 3 and listed in order in the
      // manifest.
      const std::string file = "s" + std::to_string(s) + "_" + std::to_string(f) + ".png";
      r.sprites.get(s)->images[f].SavePNG((dir / file).string());
      images.push_back(file);
    }
    manifest["sprites"].push_back({{"name", r.sprites.name(s)}, {"images", images}});
  }
  for (int o = 0; o < r.objects.count(); ++o) {
    const px::CObject& object = *r.objects.get(o);
    // Reads the code back from where BenchGame put it, the first argument text of the only action
    // of this event; this depends on that layout.
    const std::string& code = object.event(3, 0)->actions[0].arg_texts[0];
    json action = {
        {"kind", 7}, {"execType", 2}, {"argCount", 1}, {"argKinds", {1}}, {"args", {code}}};
    manifest["objects"].push_back(
        {{"name", r.objects.name(o)},
         {"sprite", object.sprite_index},
         {"events", {{{"kind", 3}, {"number", 0}, {"actions", {action}}}}}});
  }
  json instances = json::array();
  for (const px::RRoomInstance& i : r.rooms.get(0)->instances)
    instances.push_back({{"x", i.x}, {"y", i.y}, {"object", i.object}, {"id", i.id}});
  manifest["rooms"].push_back({{"name", "rm"}, {"instances", instances}});
  std::ofstream(dir / px::kManifestName) << manifest.dump(1);
}

struct Fixture {
  // Members are set in declaration order, so dir and the game both exist before the constructor
  // writes the version 1 project and, through UnpackGame, the version 2 one.
  fs::path dir = fs::temp_directory_path() / ("pxbench_pack_" + std::to_string(getpid()));
  px::GameFile game = BenchGame();
  Fixture() {
    WriteV1Project(game, dir / "v1");
    px::UnpackGame(game, dir / "v2");
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Fixture& TheFixture() {
  // Built once, by whichever benchmark asks first, and shared by all three; its destructor removes
  // both projects at exit.
  static Fixture fixture;
  return fixture;
}

void Pack(benchmark::State& state, const char* version) {
  const fs::path project = TheFixture().dir / version;
  for (auto _ : state) {
    // Each iteration times both loading the project and writing the game file.
    const std::vector<std::uint8_t> file = px::WriteGameFile(px::LoadProject(project));
    benchmark::DoNotOptimize(file.data());
  }
}

void BM_PackV1(benchmark::State& state) {
  Pack(state, "v1");
}
void BM_PackV2(benchmark::State& state) {
  Pack(state, "v2");
}

void BM_UnpackV2(benchmark::State& state) {
  Fixture& f = TheFixture();
  int round = 0;
  for (auto _ : state) {
    // A new folder each round keeps one round from unpacking over another's output, and its
    // removal is kept out of the timing.
    const fs::path out = f.dir / ("unpacked" + std::to_string(round++));
    px::UnpackGame(f.game, out);
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_PackV1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PackV2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UnpackV2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The keys are the names the library gives benchmarks run with MinTime(2.0); a benchmark that
  // did not run reads as 0 through operator[], and then no ratio is printed.
  const double v1 = reporter.times["BM_PackV1/min_time:2.000"];
  const double v2 = reporter.times["BM_PackV2/min_time:2.000"];
  if (v1 > 0 && v2 > 0) std::cout << "pack v2 / v1 ratio: " << v2 / v1 << '\n';
  benchmark::Shutdown();
  return 0;
}
