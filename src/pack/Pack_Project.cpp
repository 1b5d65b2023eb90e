/*
 * Turns a version 1 project folder, a JSON manifest with images and texts kept in separate files,
 * into a GameFile, and picks which version's reader a folder needs. The manifest is read through
 * JsonFields, so each object in it rejects keys that no reader asked for. ReadProjectResources
 * fills the resource lists; then CheckReferences checks every numbered reference, and
 * NumberRoomEntries gives ids to instances and tiles that lack one, in that order. DescribeGame
 * writes the readable summary of a loaded game.
 */
#include "pack/Pack_Project.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

#include "pack/Pack_Json.h"
#include "pack/Pack_V2.h"

namespace px {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the whole file as raw bytes with no line-end conversion, so images and text come through
// unchanged.
std::vector<std::uint8_t> ReadProjectFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ProjectError("cannot read " + path.string() + ": " + std::strerror(errno));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadProjectText(const fs::path& path) {
  const auto bytes = ReadProjectFile(path);
  return std::string(bytes.begin(), bytes.end());
}

namespace {

// Images named in a version 1 manifest must be BMP data; FromBMP gives no image for anything else.
TBitmap32 LoadImage(const fs::path& path) {
  auto image = TBitmap32::FromBMP(ReadProjectFile(path));
  if (!image) throw ProjectError(path.string() + " is not a BMP image");
  return *image;
}

void ReadSettings(const json& j, const fs::path& dir, GameSettings& settings) {
  JsonFields f(j, "settings", dir);
  // Each settings field has a flag, number or image member pointer, and its JSON key is the
  // field's name as written. finish then rejects any key that no field claimed.
  for (const SettingsField& field : kSettingsFields) {
    if (field.flag) f.get(field.name, settings.*field.flag);
    if (field.number) f.get(field.name, settings.*field.number);
    if (field.image) {
      std::string file;
      f.get(field.name, file);
      // get leaves file empty when the key is absent, so the has check keeps an absent image from
      // being loaded.
      if (f.has(field.name)) settings.*field.image = LoadImage(dir / file);
    }
  }
  f.finish();
}

void ReadGameInformation(const json& j, const fs::path& dir, GameInformation& info) {
  JsonFields f(j, "gameInformation", dir);
  f.get("backgroundColor", info.backgroundColor);
  f.get("showInGameWindow", info.showInGameWindow);
  f.get("caption", info.caption);
  f.get("left", info.left);
  f.get("top", info.top);
  f.get("width", info.width);
  f.get("height", info.height);
  f.get("showBorder", info.showBorder);
  f.get("sizeable", info.sizeable);
  f.get("stayOnTop", info.stayOnTop);
  f.get("pauseGame", info.pauseGame);
  std::string textFile;
  f.get("textFile", textFile);
  if (f.has("textFile")) info.text = ReadProjectText(dir / textFile);
  f.finish();
}

// Both a failed hex conversion and a wrong length give the same message. Only a 32-digit text
// reaches the copy into the 16-byte array.
std::array<std::uint8_t, 16> ParseGuid(const std::string& text) {
  CStream bytes;
  try {
    HexToStream(bytes, text);
  } catch (const ConversionError&) {
    throw ProjectError("guid must be 32 hexadecimal digits");
  }
  if (text.size() != 32) throw ProjectError("guid must be 32 hexadecimal digits");
  std::array<std::uint8_t, 16> guid{};
  std::copy(bytes.bytes().begin(), bytes.bytes().end(), guid.begin());
  return guid;
}

// References by number that name no resource would leave an instance or a
// sprite silently missing in the game: every one is a fault.
void CheckReferences(const GameResources& r) {
  // Faults are gathered, each prefixed by a newline that substr(1) drops at the end. This way
  // every broken reference is reported at once, one per line, for example "objects[3] parent: no
  // object 7".
  std::string faults;
  auto check = [&](bool ok, const std::string& where, const char* what, int n) {
    if (!ok) faults += "\n" + where + ": no " + what + " " + std::to_string(n);
  };
  // In these three checks -1 stands for none. Collision events, instances and tiles call exists
  // directly, so -1 is a fault there.
  auto sprite = [&](int n) { return n == -1 || r.sprites.exists(n); };
  auto object = [&](int n) { return n == -1 || r.objects.exists(n); };
  auto background = [&](int n) { return n == -1 || r.backgrounds.exists(n); };
  auto actions = [&](const CEvent& e, const std::string& where) {
    // Besides the -1 that object() accepts, applies_to -2 is also allowed; the version 2 reader
    // writes -2 for "other".
    for (const CAction& a : e.actions)
      check(a.applies_to == -2 || object(a.applies_to), where + " action", "object", a.applies_to);
  };
  for (int i = 0; i < r.objects.count(); ++i) {
    const CObject* o = r.objects.get(i);
    if (!o) continue;
    const std::string where = "objects[" + std::to_string(i) + "]";
    check(sprite(o->sprite_index), where, "sprite", o->sprite_index);
    check(sprite(o->mask), where + " mask", "sprite", o->mask);
    check(object(o->parent), where + " parent", "object", o->parent);
    // Each collision event carries the other object's number in e.number, and that object must
    // exist.
    for (const RNumberedEvent& e : o->events[KindNumber(EventKind::Collision)])
      check(r.objects.exists(e.number), where + " collision event", "object", e.number);
    for (const auto& kind : o->events)
      for (const RNumberedEvent& e : kind) actions(e.event, where);
  }
  for (int i = 0; i < r.timeLines.count(); ++i)
    if (const CTimeLine* t = r.timeLines.get(i))
      for (const CEvent& e : t->events) actions(e, "timeLines[" + std::to_string(i) + "]");
  for (int i = 0; i < r.rooms.count(); ++i) {
    const CRoom* room = r.rooms.get(i);
    if (!room) continue;
    const std::string where = "rooms[" + std::to_string(i) + "]";
    for (const RRoomInstance& inst : room->instances)
      check(r.objects.exists(inst.object), where + " instance", "object", inst.object);
    for (const RTile& t : room->tiles)
      check(r.backgrounds.exists(t.background), where + " tile", "background", t.background);
    for (const CBack& b : room->layers)
      check(background(b.background), where + " layer", "background", b.background);
    for (const CView& v : room->views) check(object(v.object), where + " view", "object", v.object);
  }
  for (std::int32_t n : r.roomOrder) check(r.rooms.exists(n), "roomOrder", "room", n);
  if (!faults.empty()) throw ProjectError(faults.substr(1));
}

// Instances and tiles without an id get the ids after the highest one.
void NumberRoomEntries(GameResources& r) {
  // Two passes are needed: the first finds the highest id across all rooms, so ids handed out in
  // the second cannot repeat a given id from a later room. Example: lastInstanceId 100, highest id
  // 105, and two instances with id 0 become 106 and 107; 107 is then stored.
  std::int32_t lastInstance = r.lastInstanceId, lastTile = r.lastTileId;
  for (int i = 0; i < r.rooms.count(); ++i) {
    if (const CRoom* room = r.rooms.get(i)) {
      for (const RRoomInstance& inst : room->instances)
        lastInstance = std::max(lastInstance, inst.id);
      for (const RTile& t : room->tiles) lastTile = std::max(lastTile, t.id);
    }
  }
  for (int i = 0; i < r.rooms.count(); ++i) {
    if (CRoom* room = r.rooms.get(i)) {
      // Here 0 marks an instance or tile without an id.
      for (RRoomInstance& inst : room->instances)
        if (inst.id == 0) inst.id = ++lastInstance;
      for (RTile& t : room->tiles)
        if (t.id == 0) t.id = ++lastTile;
    }
  }
  r.lastInstanceId = lastInstance;
  r.lastTileId = lastTile;
}

}  // namespace

bool IsProjectFolder(const fs::path& dir) {
  std::error_code ec;
  // The error_code overloads make an unreadable or missing folder give false instead of throwing.
  return fs::is_regular_file(dir / kManifestV2, ec) || fs::is_regular_file(dir / kManifestName, ec);
}

GameFile LoadProject(const fs::path& dir) {
  std::error_code ec;
  // When both manifests exist, the version 2 one wins.
  if (fs::exists(dir / kManifestV2, ec)) return LoadProjectV2(dir);
  if (fs::exists(dir / kManifestName, ec)) return LoadProjectV1(dir);
  throw ProjectError("no " + std::string(kManifestV2) + " (or " + kManifestName + ") in " +
                     dir.string());
}

GameFile LoadProjectV1(const fs::path& dir) {
  const fs::path manifestPath = dir / kManifestName;
  json j;
  try {
    j = json::parse(ReadProjectText(manifestPath));
  } catch (const json::parse_error& e) {
    // The parser counts bytes; the line and column are told instead.
    const std::string text = ReadProjectText(manifestPath);
    // The parser stands at the last byte of the word it could not take:
    // the place told is where that word starts.
    std::size_t end = std::min<std::size_t>(e.byte, text.size());
    while (end > 1 && std::isalnum(static_cast<unsigned char>(text[end - 2]))) --end;
    if (end > 0) --end;
    const std::size_t line = 1 + std::count(text.begin(), text.begin() + end, '\n');
    const std::size_t lineStart = text.rfind('\n', end == 0 ? 0 : end - 1);
    // With no newline before it, the column is end + 1. Otherwise it is end - lineStart, because
    // lineStart is the newline's own index; so a line's first character is column 1.
    const std::size_t column = lineStart == std::string::npos ? end + 1 : end - lineStart;
    throw ProjectError(manifestPath.string() + ":" + std::to_string(line) + ":" +
                       std::to_string(column) + ": not valid JSON");
  }
  GameFile game;
  // Every key read through manifest counts as known, including the keys ReadProjectResources
  // reads, so finish must come after that call.
  JsonFields manifest(j, "the manifest", dir);
  manifest.get("gameId", game.gameId);
  std::string guid;
  manifest.get("guid", guid);
  // Without a guid key, gameGuid keeps the GameFile's default.
  if (manifest.has("guid")) game.gameGuid = ParseGuid(guid);
  manifest.get("debug", game.debug);
  if (manifest.has("settings")) ReadSettings(manifest.at("settings"), dir, game.settings);
  if (manifest.has("constants")) {
    for (const auto& c : manifest.at("constants")) {
      // Constants keep their manifest order, and anything other than a pair of strings is refused.
      if (!c.is_array() || c.size() != 2 || !c[0].is_string() || !c[1].is_string())
        throw ProjectError("each constant must be [\"name\", \"value\"]");
      game.resources.constants.emplace_back(c[0].get<std::string>(), c[1].get<std::string>());
    }
  }
  if (manifest.has("gameInformation"))
    ReadGameInformation(manifest.at("gameInformation"), dir, game.resources.gameInformation);
  std::vector<std::string> initFiles;
  // libraryInitCode is a list of file names, each read whole as text, in the listed order.
  manifest.get("libraryInitCode", initFiles);
  for (const auto& file : initFiles)
    game.resources.libraryInitCode.push_back(ReadProjectText(dir / file));
  manifest.get("roomOrder", game.resources.roomOrder);
  // Unlike version 2, a version 1 manifest gets no default room order.
  if (game.resources.roomOrder.empty()) throw ProjectError("roomOrder must name a room");
  ReadProjectResources(manifest, game.resources);
  manifest.finish();
  // References are checked before numbering, so a bad reference stops the load before any id
  // changes.
  CheckReferences(game.resources);
  NumberRoomEntries(game.resources);

  // Each packed game gets its own scrambling table.
  game.scramble.table = MakePermutationTable(static_cast<std::uint32_t>(game.gameId));
  return game;
}

std::string DescribeGame(const GameFile& game, std::size_t dataOffset) {
  std::ostringstream out;
  out << "Game data at offset " << dataOffset << ", version " << game.version << '\n';
  out << "Game id: " << game.gameId << '\n';
  CStream guid(std::vector<std::uint8_t>(game.gameGuid.begin(), game.gameGuid.end()));
  out << "Game GUID: " << StreamToHex(guid) << '\n';
  out << "Debug mode: " << (game.debug ? "yes" : "no") << '\n';
  out << "Settings:\n";
  // Each settings field is printed by whichever member pointer it has: true or false, the number,
  // or the image's size or "none".
  for (const SettingsField& f : kSettingsFields) {
    out << "  " << f.name << ": ";
    if (f.flag) out << (game.settings.*f.flag ? "true" : "false");
    if (f.number) out << game.settings.*f.number;
    if (f.image) {
      const auto& image = game.settings.*f.image;
      if (image)
        out << image->width() << "x" << image->height() << " image";
      else
        out << "none";
    }
    out << '\n';
  }
  out << "Helper library: " << game.d3dxName << " (" << game.d3dxLibrary.size() << " bytes)\n";
  const GameResources& r = game.resources;
  out << "Constants: " << r.constants.size() << '\n';
  for (const auto& [name, value] : r.constants) out << "  " << name << " = " << value << '\n';
  out << "Game information: \"" << r.gameInformation.caption << "\", "
      << r.gameInformation.text.size() << " bytes of text\n";
  out << "Library init code: " << r.libraryInitCode.size() << '\n';
  out << "Room order (the first starts):";
  // Each room order entry is printed as its number followed by the room's name.
  for (std::int32_t room : r.roomOrder) out << ' ' << room << " " << r.rooms.name(room);
  out << '\n';
  out << "Last instance id: " << r.lastInstanceId << ", last tile id: " << r.lastTileId << '\n';
  DescribeResources(out, r);
  return out.str();
}

}  // namespace px
