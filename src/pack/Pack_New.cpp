// The starter project of "pxpack new": a room, a sprite and an object that
// the arrow keys move, each file a small example of its kind.
#include <fstream>

#include "pack/Pack_Project.h"
#include "pack/Pack_V2.h"

namespace px {

namespace fs = std::filesystem;

namespace {

// The sprite, object and room are declared in that order. With no room_order line, the reader's
// room order is every declared room in number order, so rm_start is first.
constexpr const char* kStarterManifest =
    "# The project's manifest: settings, then every resource in number order.\n"
    "# Sprites live in sprites/NAME/, objects in objects/NAME/, rooms in rooms/NAME/.\n"
    "format 2\n"
    "game_id 1\n"
    "\n"
    "sprite spr_player\n"
    "object obj_player\n"
    "room rm_start\n";

// The origin 16 16 is the centre of the 32 x 32 picture that StarterPicture draws, and 0.png is
// the file WriteStarterProject writes beside this one.
constexpr const char* kStarterSprite =
    "# The frames, left to right; the origin is the point placed at (x, y).\n"
    "origin 16 16\n"
    "frames 0.png\n";

constexpr const char* kStarterObject = "sprite spr_player\n";

constexpr const char* kStarterRoom =
    "caption \"Move with the arrow keys\"\n"
    "size 640 480\n"
    "color 0x402010\n"
    "# instance OBJECT X Y, one per line\n"
    "instance obj_player 320 240\n";

struct StarterCode {
  const char* file;
  const char* code;
};
// The file names spell event names with '-' for ':', so keyboard-left.pxc holds keyboard:left. The
// clamps at 16 keep the 32-pixel sprite, whose origin is its centre, inside the room.
constexpr StarterCode kStarterCode[] = {
    {"objects/obj_player/create.pxc", "// Runs once when the player is made.\nspeed_px = 4;\n"},
    {"objects/obj_player/keyboard-left.pxc", "x = max(16, x - speed_px);\n"},
    {"objects/obj_player/keyboard-right.pxc", "x = min(room_width - 16, x + speed_px);\n"},
    {"objects/obj_player/keyboard-up.pxc", "y = max(16, y - speed_px);\n"},
    {"objects/obj_player/keyboard-down.pxc", "y = min(room_height - 16, y + speed_px);\n"},
};

void Write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // An ofstream that failed to open is already in a failed state, so this one check also covers a
  // file that could not be created.
  if (!out.flush()) throw ProjectError("cannot write " + path.string());
}

// A 32 x 32 disc with a darker rim.
TBitmap32 StarterPicture() {
  TBitmap32 image(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Doubling keeps the centre, 15.5, an integer: pixel 0 gives -31 and pixel 31 gives 31. A
      // corner's d2 of 1922 is beyond 31 * 31 = 961, so corners stay unset.
      const int dx = 2 * x - 31, dy = 2 * y - 31;
      const int d2 = dx * dx + dy * dy;
      if (d2 <= 31 * 31) image.SetPixel(x, y, d2 > 26 * 26 ? 0xFF1060C0u : 0xFF40A0FFu);
    }
  }
  return image;
}

}  // namespace

void WriteStarterProject(const fs::path& dir) {
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_empty(dir, ec))
    throw ProjectError(dir.string() + " already exists and is not empty");
  Write(dir / kManifestV2, kStarterManifest);
  Write(dir / "sprites/spr_player/sprite.pxp", kStarterSprite);
  const auto png = StarterPicture().EncodePNG();
  Write(dir / "sprites/spr_player/0.png",
        std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  Write(dir / "objects/obj_player/object.pxp", kStarterObject);
  for (const auto& [file, code] : kStarterCode) Write(dir / file, code);
  Write(dir / "rooms/rm_start/room.pxp", kStarterRoom);
}

}  // namespace px
