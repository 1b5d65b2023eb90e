// Turns a game back into a version 2 project: every resource under a name
// usable as a file name (its own when it can be, with name= keeping the
// game's), code in .pxc files, pictures as PNG, everything else in line
// files with the defaults left out. Packing the project gives the same
// records.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "pack/Pack_Events.h"
#include "pack/Pack_Text.h"
#include "pack/Pack_V2.h"

namespace px {

namespace fs = std::filesystem;

namespace {

// Parent folders are made first and trunc replaces an existing file. Failure is checked once, at
// flush, which also catches a failed open or write since both leave the stream failed.
void WriteBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw ProjectError("cannot write " + path.string());
}

void WriteText(const fs::path& path, std::string_view text) {
  WriteBytes(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void WritePicture(const fs::path& path, const TBitmap32& image) {
  WriteBytes(path, image.EncodePNG());
}

std::string Hex(std::int32_t value) {
  std::ostringstream out;
  // The value is printed as unsigned, so -1 gives 0xFFFFFFFF and 255 gives 0xFF.
  out << "0x" << std::hex << std::uppercase << static_cast<std::uint32_t>(value);
  return out.str();
}

const char* Bool(bool b) {
  return b ? "true" : "false";
}

// A bare word usable as an action line's head.
bool IsFunctionWord(std::string_view name) {
  // Identifier characters only, not starting with a digit, and IsFunctionHead must accept it too.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return IsFunctionHead(name);
}

std::string IntList(const std::vector<std::int32_t>& list) {
  std::string out;
  // Values are joined by commas without spaces, e.g. {1,2,3} gives 1,2,3; an empty list becomes a
  // quoted empty text so the option still carries a value.
  for (std::int32_t v : list) out += (out.empty() ? "" : ",") + std::to_string(v);
  return out.empty() ? "\"\"" : out;
}

// Picks names usable as file names: the resource's own when it is one and
// not taken, else PREFIX_NUMBER.
class Tokens {
 public:
  // Example: "my sprite" is not a project name, so with prefix "sprite" and number 3 it becomes
  // "sprite_3"; if that is taken too, underscores are appended until one is free, e.g.
  // "sprite_3_". Every result is reserved, so no later call returns it again.
  std::string Take(const std::string& wanted, const std::string& prefix, int number) {
    std::string token = wanted;
    if (!IsProjectName(token) || taken_.contains(Lower(token)))
      token = prefix + "_" + std::to_string(number);
    while (taken_.contains(Lower(token))) token += "_";
    taken_.insert(Lower(token));
    return token;
  }

 private:
  // Names differing only in case would share a file on some systems.
  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  std::set<std::string> taken_;
};

// Write runs NameAll first because every later writer, through Ref and Each, looks names up in
// tokens_.
class Unpacker {
 public:
  Unpacker(const GameFile& game, const fs::path& dir)
      : game_(game), r_(game.resources), dir_(dir) {}

  void Write() {
    NameAll();
    WriteManifest();
    WriteTriggers();
    WriteSounds();
    WriteSprites();
    WriteBackgrounds();
    WritePaths();
    WriteScripts();
    WriteFonts();
    WriteTimeLines();
    WriteObjects();
    WriteRooms();
  }

 private:
  const GameFile& game_;
  const GameResources& r_;
  fs::path dir_;
  // One vector per resource kind, indexed like that kind's list, holding each resource's file-name
  // token or "-" for a deleted slot.
  std::array<std::vector<std::string>, kResKinds> tokens_;

  template <class T>
  void Name(ResKind kind, const ResourceList<T>& list) {
    // Each kind has its own Tokens, so names need only be distinct within a kind; the fallback
    // name is the kind's key plus the index.
    Tokens taken;
    auto& tokens = tokens_[static_cast<std::size_t>(kind)];
    for (int i = 0; i < list.count(); ++i)
      tokens.push_back(list.exists(i) ? taken.Take(list.name(i), Info(kind).key, i) : "-");
  }

  void NameAll() {
    Name(ResKind::Sound, r_.sounds);
    Name(ResKind::Sprite, r_.sprites);
    Name(ResKind::Background, r_.backgrounds);
    Name(ResKind::Path, r_.paths);
    Name(ResKind::Script, r_.scripts);
    Name(ResKind::Font, r_.fonts);
    Name(ResKind::TimeLine, r_.timeLines);
    Name(ResKind::Object, r_.objects);
    Name(ResKind::Room, r_.rooms);
    Name(ResKind::Trigger, r_.triggers);
  }

  // The name a reference is written with: the resource's project name, or
  // #NUMBER for a number naming no resource.
  std::string Ref(ResKind kind, int index) const {
    const auto& tokens = tokens_[static_cast<std::size_t>(kind)];
    // An index out of range or at a deleted slot is written as #NUMBER, e.g. -1 gives "#-1".
    if (index >= 0 && index < static_cast<int>(tokens.size()) && tokens[index] != "-")
      return tokens[index];
    return "#" + std::to_string(index);
  }

  fs::path KindDir(ResKind kind) const { return dir_ / Info(kind).folder; }

  // ---- manifest ----

  void WriteManifest() {
    std::ostringstream m;
    m << "# A pxpack project. Resources are listed in number order.\nformat 2\n";
    m << "game_id " << game_.gameId << '\n';
    if (game_.gameGuid != std::array<std::uint8_t, 16>{}) {
      CStream guid(std::vector<std::uint8_t>(game_.gameGuid.begin(), game_.gameGuid.end()));
      m << "guid " << StreamToHex(guid) << '\n';
    }
    if (game_.debug) m << "debug true\n";
    WriteSettings(m);
    for (const auto& [name, value] : r_.constants)
      m << "constant " << QuoteText(name) << ' ' << QuoteAlways(value) << '\n';
    WriteInfo(m);
    for (std::size_t i = 0; i < r_.libraryInitCode.size(); ++i) {
      const std::string file = "init/" + std::to_string(i) + kCodeExt;
      WriteText(dir_ / file, CodeToFile(r_.libraryInitCode[i]));
      m << "init_code " << file << '\n';
    }
    std::vector<std::int32_t> defaultOrder;
    for (int n = 0; n < r_.rooms.count(); ++n)
      if (r_.rooms.exists(n)) defaultOrder.push_back(n);
    // room_order is left out when it lists exactly the existing rooms in number order: with rooms
    // 0 and 2 existing, order {0,2} writes nothing and {2,0} writes both names. An empty order is
    // always written.
    if (r_.roomOrder != defaultOrder || r_.roomOrder.empty()) {
      m << "room_order";
      for (std::int32_t room : r_.roomOrder) m << ' ' << Ref(ResKind::Room, room);
      m << '\n';
    }
    m << "last_instance_id " << r_.lastInstanceId << "\nlast_tile_id " << r_.lastTileId << '\n';
    WriteExtensions(m);
    WriteIncludedFiles(m);
    // Every slot of every kind gets a line in number order, deleted ones as "-", so numbering
    // survives; a blank line precedes each non-empty kind, and name= appears only when the token
    // differs from the game's name.
    for (std::size_t k = 0; k < kResKinds; ++k) {
      const auto kind = static_cast<ResKind>(k);
      if (!tokens_[k].empty()) m << '\n';
      for (std::size_t i = 0; i < tokens_[k].size(); ++i) {
        m << Info(kind).key << ' ' << tokens_[k][i];
        if (tokens_[k][i] != "-" && GameName(kind, static_cast<int>(i)) != tokens_[k][i])
          m << " name=" << QuoteText(GameName(kind, static_cast<int>(i)));
        // WriteBackgrounds writes no PNG for a background without a picture, so its line carries
        // image="" instead.
        if (kind == ResKind::Background) {
          const CBackground* b = r_.backgrounds.get(static_cast<int>(i));
          if (b && b->image.empty()) m << " image=\"\"";
        }
        m << '\n';
      }
    }
    WriteText(dir_ / kManifestV2, m.str());
  }

  std::string GameName(ResKind kind, int i) const {
    switch (kind) {
      case ResKind::Sound:
        return r_.sounds.name(i);
      case ResKind::Sprite:
        return r_.sprites.name(i);
      case ResKind::Background:
        return r_.backgrounds.name(i);
      case ResKind::Path:
        return r_.paths.name(i);
      case ResKind::Script:
        return r_.scripts.name(i);
      case ResKind::Font:
        return r_.fonts.name(i);
      case ResKind::TimeLine:
        return r_.timeLines.name(i);
      case ResKind::Object:
        return r_.objects.name(i);
      case ResKind::Room:
        return r_.rooms.name(i);
      case ResKind::Trigger:
        return r_.triggers.name(i);
    }
    // A kind missing from the switch gives an empty name.
    return {};
  }

  void WriteSettings(std::ostream& m) {
    const GameSettings defaults;
    const GameSettings& s = game_.settings;
    // Each field is compared against a default GameSettings and written only when different, under
    // its name in snake case; an image setting is written whenever present, to settings/KEY.png.
    for (const SettingsField& f : kSettingsFields) {
      const std::string key = SnakeCase(f.name);
      if (f.flag && s.*f.flag != defaults.*f.flag) m << key << ' ' << Bool(s.*f.flag) << '\n';
      if (f.number && s.*f.number != defaults.*f.number) m << key << ' ' << s.*f.number << '\n';
      if (f.image && s.*f.image) {
        const std::string file = "settings/" + key + ".png";
        WritePicture(dir_ / file, *(s.*f.image));
        m << key << ' ' << file << '\n';
      }
    }
  }

  void WriteInfo(std::ostream& m) {
    const GameInformation d;
    const GameInformation& i = r_.gameInformation;
    auto number = [&](const char* key, std::int32_t v, std::int32_t def) {
      if (v != def) m << "info_" << key << ' ' << v << '\n';
    };
    auto flag = [&](const char* key, bool v, bool def) {
      if (v != def) m << "info_" << key << ' ' << Bool(v) << '\n';
    };
    if (i.backgroundColor != d.backgroundColor)
      m << "info_background_color " << Hex(i.backgroundColor) << '\n';
    flag("show_in_game_window", i.showInGameWindow, d.showInGameWindow);
    if (i.caption != d.caption) m << "info_caption " << QuoteAlways(i.caption) << '\n';
    number("left", i.left, d.left);
    number("top", i.top, d.top);
    number("width", i.width, d.width);
    number("height", i.height, d.height);
    flag("show_border", i.showBorder, d.showBorder);
    flag("sizeable", i.sizeable, d.sizeable);
    flag("stay_on_top", i.stayOnTop, d.stayOnTop);
    flag("pause_game", i.pauseGame, d.pauseGame);
    // The text goes to info.rtf as it is, and only when non-empty.
    if (!i.text.empty()) {
      WriteText(dir_ / "info.rtf", i.text);
      m << "info_text info.rtf\n";
    }
  }

  void WriteExtensions(std::ostream& m) {
    Tokens folders;
    // Each package gets a folder token and its own extension.pxp; name and folder lines appear
    // only when they differ from that token.
    for (std::size_t n = 0; n < r_.extensions.size(); ++n) {
      const CExtensionPackage& p = r_.extensions[n];
      const std::string token = folders.Take(p.folder, "extension", static_cast<int>(n));
      const fs::path dir = dir_ / "extensions" / token;
      std::ostringstream e;
      if (p.name != token) e << "name " << QuoteAlways(p.name) << '\n';
      if (p.folder != token) e << "folder " << QuoteAlways(p.folder) << '\n';
      if (p.seed != 0) e << "seed " << p.seed << '\n';
      Tokens files;
      // Reserving the descriptor's name first means no contained file can be named extension.pxp
      // and overwrite it.
      files.Take("extension.pxp", "", 0);
      for (std::size_t f = 0; f < p.files.size(); ++f) {
        const CExtensionFile& file = p.files[f];
        e << "\nfile ";
        // A file with contents is copied beside the descriptor under a token, adding name= when
        // that differs from its name; a file without contents is written as - with its name.
        if (file.hasContents()) {
          const std::string name = files.Take(file.fileName, "file", static_cast<int>(f));
          WriteBytes(dir / name, file.contents);
          e << name;
          if (name != file.fileName) e << " name=" << QuoteText(file.fileName);
        } else {
          e << "- name=" << QuoteText(file.fileName);
        }
        e << " kind=" << static_cast<int>(file.kind);
        if (!file.initFunction.empty()) e << " init=" << QuoteText(file.initFunction);
        if (!file.finalFunction.empty()) e << " final=" << QuoteText(file.finalFunction);
        e << '\n';
        for (const CExtensionFunction& fn : file.functions) WriteFunction(e, fn);
        for (const CExtensionConstant& c : file.constants)
          e << "constant " << QuoteText(c.name) << ' ' << QuoteAlways(c.value) << '\n';
      }
      WriteText(dir / "extension.pxp", e.str());
      m << "extension " << token << '\n';
    }
  }

  static void WriteFunction(std::ostream& e, const CExtensionFunction& fn) {
    // Compares with a default-constructed function, so only changed fields appear; external=
    // appears only when it differs from the name.
    const CExtensionFunction d;
    e << "function " << QuoteText(fn.name);
    if (fn.externalName != fn.name) e << " external=" << QuoteText(fn.externalName);
    if (fn.convention != d.convention) e << " convention=" << fn.convention;
    if (fn.id != d.id) e << " id=" << fn.id;
    if (fn.argCount != d.argCount) e << " args=" << fn.argCount;
    if (fn.argKinds != d.argKinds)
      e << " kinds=" << IntList({fn.argKinds.begin(), fn.argKinds.end()});
    if (fn.resultKind != d.resultKind) e << " result=" << fn.resultKind;
    e << '\n';
  }

  void WriteIncludedFiles(std::ostream& m) {
    Tokens names;
    const CDataFile d;
    for (std::size_t n = 0; n < r_.dataFiles.size(); ++n) {
      const CDataFile& f = r_.dataFiles[n];
      std::string token = "-";
      // A file with data is copied to included/TOKEN; one without data gets "-".
      if (f.data) {
        token = names.Take(f.fileName, "file", static_cast<int>(n));
        WriteBytes(dir_ / "included" / token, *f.data);
      }
      m << "include " << token;
      // name, source, size and stored are written only when they differ from what the line already
      // implies: the token as name and source, the byte count as size, and stored matching whether
      // data exists.
      const std::string fileName = f.data ? token : "";
      if (f.fileName != fileName) m << " name=" << QuoteText(f.fileName);
      if (f.sourcePath != fileName) m << " source=" << QuoteText(f.sourcePath);
      const int size = f.data ? static_cast<int>(f.data->size()) : 0;
      if (f.size != size) m << " size=" << f.size;
      if (f.stored != f.data.has_value()) m << " stored=" << Bool(f.stored);
      const char* modes[] = {"none", "temp", "working", "folder"};
      const int mode = static_cast<int>(f.exportMode);
      if (f.exportMode != d.exportMode)
        m << " export=" << (mode >= 0 && mode < 4 ? modes[mode] : "working");
      if (!f.exportFolder.empty()) m << " folder=" << QuoteText(f.exportFolder);
      if (f.overwrite) m << " overwrite=true";
      if (!f.freeAfterExport) m << " free_after_export=false";
      if (!f.removeAtEnd) m << " remove_at_end=false";
      m << '\n';
    }
  }

  // ---- resources ----

  template <class T, class Fn>
  void Each(ResKind kind, const ResourceList<T>& list, Fn fn) {
    // Deleted slots are skipped, and the token passed is the one NameAll chose for that index.
    for (int i = 0; i < list.count(); ++i)
      if (const T* item = list.get(i)) fn(*item, tokens_[static_cast<std::size_t>(kind)][i]);
  }

  void WriteTriggers() {
    Each(ResKind::Trigger, r_.triggers, [&](const CTrigger& t, const std::string& token) {
      std::ostringstream d;
      // Conditions CodeSurvivesFile accepts go to a code file, or to no file when empty; any other
      // is kept inline as a quoted condition line.
      if (CodeSurvivesFile(t.condition)) {
        if (!t.condition.empty())
          WriteText(KindDir(ResKind::Trigger) / (token + kCodeExt), CodeToFile(t.condition));
      } else {
        d << "condition " << QuoteAlways(t.condition) << '\n';
      }
      // Moment 1 is omitted; 0 to 2 are written by name and any other value as a number.
      if (t.moment != 1)
        d << "moment "
          << (t.moment >= 0 && t.moment < 3 ? kTriggerMoments[t.moment] : std::to_string(t.moment))
          << '\n';
      if (!t.constantName.empty()) d << "constant " << QuoteText(t.constantName) << '\n';
      WriteText(KindDir(ResKind::Trigger) / (token + kDescriptorExt), d.str());
    });
  }

  void WriteSounds() {
    Each(ResKind::Sound, r_.sounds, [&](const CSound& s, const std::string& token) {
      std::ostringstream d;
      std::string fileName, fileType;
      // The data file is the token plus a checked extension; file_name and file_type appear only
      // when they differ from what was written, e.g. token "boom" with type ".wav" gives boom.wav
      // and neither line.
      if (s.data) {
        fileType = SafeExtension(s.file_type);
        fileName = token + fileType;
        WriteBytes(KindDir(ResKind::Sound) / fileName, *s.data);
        d << "file " << fileName << '\n';
      }
      if (s.file_name != fileName) d << "file_name " << QuoteAlways(s.file_name) << '\n';
      if (s.file_type != fileType) d << "file_type " << QuoteAlways(s.file_type) << '\n';
      const char* kinds[] = {"normal", "music", "3d", "multimedia"};
      // Kind 0 is omitted; 1 to 3 are written by name and any other value as a number.
      if (s.kind != 0)
        d << "kind " << (s.kind > 0 && s.kind < 4 ? kinds[s.kind] : std::to_string(s.kind)) << '\n';
      if (s.effects != 0) d << "effects " << s.effects << '\n';
      if (s.volume != 1.0) d << "volume " << FormatReal(s.volume) << '\n';
      if (s.pan != 0.0) d << "pan " << FormatReal(s.pan) << '\n';
      if (!s.preload) d << "preload false\n";
      WriteText(KindDir(ResKind::Sound) / (token + kDescriptorExt), d.str());
    });
  }

  static std::string SafeExtension(const std::string& type) {
    // Keeps an extension of 2 to 9 characters, a dot then only letters or digits, and never the
    // descriptor extension, so the data file cannot share a name with its descriptor. Anything
    // else, e.g. "" or ".a b", becomes .bin.
    if (type.size() < 2 || type.size() > 9 || type[0] != '.' || type == kDescriptorExt)
      return ".bin";
    for (std::size_t i = 1; i < type.size(); ++i)
      if (!std::isalnum(static_cast<unsigned char>(type[i]))) return ".bin";
    return type;
  }

  static TBitmap32 MaskPicture(const TMask& mask) {
    TBitmap32 image(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y)
      for (int x = 0; x < mask.width; ++x)
        if (mask.solid(x, y)) image.SetPixel(x, y, 0xFFFFFFFF);
    return image;
  }

  void WriteSprites() {
    Each(ResKind::Sprite, r_.sprites, [&](const CSprite& s, const std::string& token) {
      const fs::path dir = KindDir(ResKind::Sprite) / token;
      fs::create_directories(dir);
      std::ostringstream d;
      if (s.xoffset != 0 || s.yoffset != 0) d << "origin " << s.xoffset << ' ' << s.yoffset << '\n';
      d << "frames";
      for (std::size_t i = 0; i < s.images.size(); ++i) {
        WritePicture(dir / (std::to_string(i) + ".png"), s.images[i]);
        d << ' ' << i << ".png";
      }
      d << '\n';
      if (s.separateMasks) d << "separate_masks true\n";
      std::vector<TMask> derived;
      // Masks are derived the same way as on reading, one per frame or frame 0 only, at threshold
      // 0; only when the stored masks differ are they written out.
      const std::size_t count =
          s.separateMasks ? s.images.size() : std::min<std::size_t>(1, s.images.size());
      for (std::size_t i = 0; i < count; ++i) derived.push_back(MaskFromAlpha(s.images[i], 0));
      if (derived != s.masks) {
        for (std::size_t i = 0; i < s.masks.size(); ++i) {
          const TMask& mask = s.masks[i];
          const std::string file = "mask" + std::to_string(i) + ".png";
          const TBitmap32 picture = MaskPicture(mask);
          WritePicture(dir / file, picture);
          d << "mask " << i << ' ' << file;
          // The mask picture is read back with MaskFromAlpha at threshold 0, and bounds are added
          // only where that result differs from the stored mask.
          const TMask read = MaskFromAlpha(picture, 0);
          if (read.left != mask.left) d << " left=" << mask.left;
          if (read.top != mask.top) d << " top=" << mask.top;
          if (read.right != mask.right) d << " right=" << mask.right;
          if (read.bottom != mask.bottom) d << " bottom=" << mask.bottom;
          d << '\n';
        }
      }
      WriteText(dir / "sprite.pxp", d.str());
    });
  }

  void WriteBackgrounds() {
    Each(ResKind::Background, r_.backgrounds, [&](const CBackground& b, const std::string& token) {
      if (!b.image.empty()) WritePicture(KindDir(ResKind::Background) / (token + ".png"), b.image);
    });
  }

  void WritePaths() {
    Each(ResKind::Path, r_.paths, [&](const CPath& p, const std::string& token) {
      const CPath def;
      std::ostringstream d;
      // Kind 1 is written as smooth true, other non-zero kinds as numbers, and kind 0 not at all.
      if (p.kind == 1)
        d << "smooth true\n";
      else if (p.kind != 0)
        d << "kind " << p.kind << '\n';
      if (p.closed != def.closed) d << "closed " << Bool(p.closed) << '\n';
      if (p.precision != def.precision) d << "precision " << p.precision << '\n';
      for (const auto& pt : p.points)
        d << "point " << FormatReal(pt.x) << ' ' << FormatReal(pt.y) << ' ' << FormatReal(pt.speed)
          << '\n';
      WriteText(KindDir(ResKind::Path) / (token + kDescriptorExt), d.str());
    });
  }

  void WriteScripts() {
    Each(ResKind::Script, r_.scripts, [&](const CScript& s, const std::string& token) {
      WriteText(KindDir(ResKind::Script) / (token + kCodeExt), CodeToFile(s.code));
    });
  }

  void WriteFonts() {
    Each(ResKind::Font, r_.fonts, [&](const CFont& f, const std::string& token) {
      const CFont def;
      std::ostringstream d;
      d << "family " << QuoteAlways(f.name) << '\n';
      if (f.size != def.size) d << "size " << f.size << '\n';
      if (f.bold) d << "bold true\n";
      if (f.italic) d << "italic true\n";
      if (f.first != def.first || f.last != def.last)
        d << "range " << f.first << ' ' << f.last << '\n';
      const std::size_t pixels = static_cast<std::size_t>(f.page_width) * f.page_height;
      // The page is written only when the alpha buffer holds exactly width times height bytes;
      // each byte becomes the alpha of a white pixel, e.g. 0x80 gives 0x80FFFFFF.
      if (pixels > 0 && f.page_alpha.size() == pixels) {
        TBitmap32 page(f.page_width, f.page_height);
        for (int y = 0; y < f.page_height; ++y)
          for (int x = 0; x < f.page_width; ++x)
            page.SetPixel(
                x, y,
                (std::uint32_t{f.page_alpha[static_cast<std::size_t>(y) * f.page_width + x]}
                 << 24) |
                    0xFFFFFF);
        WritePicture(KindDir(ResKind::Font) / (token + ".png"), page);
        d << "page " << token << ".png\n";
      }
      for (std::size_t c = 0; c < f.glyphs.size(); ++c) {
        const RGlyph& g = f.glyphs[c];
        // Glyphs equal to a default RGlyph are skipped; the others are written under their code.
        if (g == RGlyph{}) continue;
        d << "glyph " << c << ' ' << g.x << ' ' << g.y << ' ' << g.w << ' ' << g.h << ' '
          << g.advance << ' ' << g.offset << '\n';
      }
      WriteText(KindDir(ResKind::Font) / (token + kDescriptorExt), d.str());
    });
  }

  // ---- events ----

  void WriteEvent(const fs::path& dir, const std::string& stem, const CEvent& e) {
    // An event that is exactly one code action as CodeFileAction builds it, with code that
    // survives a file, becomes a plain code file; any other event becomes an actions file with one
    // ActionLine per action.
    if (e.actions.size() == 1 && !e.actions[0].arg_texts.empty()) {
      const std::string& code = e.actions[0].arg_texts[0];
      if (e.actions[0] == CodeFileAction(code) && CodeSurvivesFile(code)) {
        WriteText(dir / (stem + kCodeExt), CodeToFile(code));
        return;
      }
    }
    std::ostringstream out;
    for (const CAction& a : e.actions) out << ActionLine(a) << '\n';
    WriteText(dir / (stem + kActionsExt), out.str());
  }

  std::string ActionLine(const CAction& a) const {
    const int kind = static_cast<int>(a.kind);
    const bool knownKind = kind >= 0 && kind < static_cast<int>(kActionHeads.size());
    std::string head = knownKind ? kActionHeads[kind] : "nothing";
    // A normal action that runs a function whose name is a usable head is written under that name
    // instead of its kind's head.
    if (a.kind == ActionKind::Normal && a.exec_type == ExecType::Function &&
        IsFunctionWord(a.function_name))
      head = a.function_name;
    // DefaultAction gives what the head and arguments imply, so only fields that differ from it
    // are written.
    const CAction d = DefaultAction(head, a.arg_texts);
    std::ostringstream line;
    line << head;
    for (const std::string& arg : a.arg_texts) line << ' ' << QuoteAlways(arg);
    if (a.kind != d.kind) line << " kind=" << kind;
    if (a.exec_type != d.exec_type) {
      const int exec = static_cast<int>(a.exec_type);
      line << " exec=" << (exec >= 0 && exec < 3 ? kExecNames[exec] : std::to_string(exec));
    }
    if (a.function_name != d.function_name) line << " function=" << QuoteText(a.function_name);
    if (a.library_id != 0) line << " lib=" << a.library_id;
    if (a.action_id != 0) line << " id=" << a.action_id;
    if (a.may_be_relative) line << " relative_ok=true";
    if (a.is_question) line << " question=true";
    if (a.has_applies_to) line << " has_applies=true";
    if (!a.code.empty()) line << " code=" << QuoteAlways(a.code);
    if (a.arg_count != d.arg_count) line << " argc=" << a.arg_count;
    if (a.arg_kinds != d.arg_kinds) line << " kinds=" << IntList(a.arg_kinds);
    // applies_to -1 is omitted and -2 written as other; any other value names an object, but a
    // token spelled self or other becomes #NUMBER so it is not taken for the keyword.
    if (a.applies_to == -2) {
      line << " applies=other";
    } else if (a.applies_to != -1) {
      std::string ref = Ref(ResKind::Object, a.applies_to);
      if (ref == "self" || ref == "other") ref = "#" + std::to_string(a.applies_to);
      line << " applies=" << ref;
    }
    if (a.relative) line << " relative=true";
    if (a.is_not) line << " not=true";
    return line.str();
  }

  void WriteTimeLines() {
    Each(ResKind::TimeLine, r_.timeLines, [&](const CTimeLine& t, const std::string& token) {
      const fs::path dir = KindDir(ResKind::TimeLine) / token;
      fs::create_directories(dir);
      // Each moment's file is named moment[STEP]; the loop stops at the shorter of steps and
      // events.
      for (std::size_t i = 0; i < t.steps.size() && i < t.events.size(); ++i)
        WriteEvent(dir, "moment[" + std::to_string(t.steps[i]) + "]", t.events[i]);
    });
  }

  void WriteObjects() {
    // These lookups let EventName write object and trigger references into event file names.
    const NameOf objectName = [&](std::int32_t n) { return Ref(ResKind::Object, n); };
    const NameOf triggerName = [&](std::int32_t n) { return Ref(ResKind::Trigger, n); };
    Each(ResKind::Object, r_.objects, [&](const CObject& o, const std::string& token) {
      const fs::path dir = KindDir(ResKind::Object) / token;
      fs::create_directories(dir);
      const CObject def;
      std::ostringstream d;
      if (o.sprite_index != def.sprite_index)
        d << "sprite " << Ref(ResKind::Sprite, o.sprite_index) << '\n';
      if (o.solid) d << "solid true\n";
      if (!o.visible) d << "visible false\n";
      if (o.depth != 0) d << "depth " << o.depth << '\n';
      if (o.persistent) d << "persistent true\n";
      if (o.parent != def.parent) d << "parent " << Ref(ResKind::Object, o.parent) << '\n';
      if (o.mask != def.mask) d << "mask " << Ref(ResKind::Sprite, o.mask) << '\n';
      WriteText(dir / "object.pxp", d.str());
      // Events are written kind by kind in stored order, each to a file whose stem EventFileStem
      // derives from the event's name.
      for (int kind = 0; kind < CObject::kEventKinds; ++kind)
        for (const RNumberedEvent& e : o.events[kind])
          WriteEvent(dir, EventFileStem(EventName({kind, e.number}, objectName, triggerName)),
                     e.event);
    });
  }

  void WriteRooms() {
    Each(ResKind::Room, r_.rooms, [&](const CRoom& r, const std::string& token) {
      const fs::path dir = KindDir(ResKind::Room) / token;
      fs::create_directories(dir);
      const CRoom def;
      std::ostringstream d;
      if (!r.caption.empty()) d << "caption " << QuoteAlways(r.caption) << '\n';
      if (r.width != def.width || r.height != def.height)
        d << "size " << r.width << ' ' << r.height << '\n';
      if (r.speed != def.speed) d << "speed " << r.speed << '\n';
      if (r.persistent) d << "persistent true\n";
      if (r.background_color != def.background_color)
        d << "color " << Hex(r.background_color) << '\n';
      if (!r.show_color) d << "show_color false\n";
      if (r.views_enabled) d << "views_enabled true\n";
      if (!r.creation_code.empty()) WriteText(dir / "create.pxc", CodeToFile(r.creation_code));
      for (std::size_t i = 0; i < r.layers.size(); ++i) WriteLayer(d, i, r.layers[i]);
      for (std::size_t i = 0; i < r.views.size(); ++i) WriteView(d, i, r.views[i]);
      for (std::size_t i = 0; i < r.instances.size(); ++i) {
        const RRoomInstance& inst = r.instances[i];
        d << "instance " << Ref(ResKind::Object, inst.object) << ' ' << inst.x << ' ' << inst.y
          << " id=" << inst.id;
        if (!inst.creation_code.empty()) {
          if (CodeSurvivesFile(inst.creation_code)) {
            const std::string file = "instance_" + std::to_string(i) + kCodeExt;
            WriteText(dir / file, CodeToFile(inst.creation_code));
            d << " code=" << file;
          } else {
            d << " code_text=" << QuoteAlways(inst.creation_code);
          }
        }
        d << '\n';
      }
      for (const RTile& t : r.tiles) {
        d << "tile " << Ref(ResKind::Background, t.background) << ' ' << FormatReal(t.x) << ' '
          << FormatReal(t.y) << ' ' << t.left << ' ' << t.top << ' ' << t.width << ' ' << t.height;
        // Tile position and depth are reals written by FormatReal; depth is omitted when 0 and id
        // is always written.
        if (t.depth != 0) d << " depth=" << FormatReal(t.depth);
        d << " id=" << t.id << '\n';
      }
      WriteText(dir / "room.pxp", d.str());
    });
  }

  void WriteLayer(std::ostream& d, std::size_t i, const CBack& b) const {
    const CBack def;
    std::ostringstream o;
    if (b.visible != def.visible) o << " visible=" << Bool(b.visible);
    if (b.foreground != def.foreground) o << " foreground=" << Bool(b.foreground);
    if (b.background != def.background)
      o << " background=" << Ref(ResKind::Background, b.background);
    if (b.x != def.x) o << " x=" << FormatReal(b.x);
    if (b.y != def.y) o << " y=" << FormatReal(b.y);
    if (b.htiled != def.htiled) o << " htiled=" << Bool(b.htiled);
    if (b.vtiled != def.vtiled) o << " vtiled=" << Bool(b.vtiled);
    if (b.hspeed != def.hspeed) o << " hspeed=" << FormatReal(b.hspeed);
    if (b.vspeed != def.vspeed) o << " vspeed=" << FormatReal(b.vspeed);
    if (b.stretch != def.stretch) o << " stretch=" << Bool(b.stretch);
    // A layer with every field at its default writes no line; the index keeps each written line
    // tied to its slot.
    if (!o.str().empty()) d << "layer " << i << o.str() << '\n';
  }

  void WriteView(std::ostream& d, std::size_t i, const CView& v) const {
    const CView def;
    std::ostringstream o;
    if (v.visible) o << " visible=true";
    const std::tuple<const char*, int, int> fields[] = {
        {"xview", v.xview, def.xview},       {"yview", v.yview, def.yview},
        {"wview", v.wview, def.wview},       {"hview", v.hview, def.hview},
        {"xport", v.xport, def.xport},       {"yport", v.yport, def.yport},
        {"wport", v.wport, def.wport},       {"hport", v.hport, def.hport},
        {"hborder", v.hborder, def.hborder}, {"vborder", v.vborder, def.vborder},
        {"hspeed", v.hspeed, def.hspeed},    {"vspeed", v.vspeed, def.vspeed}};
    for (const auto& [key, value, fallback] : fields)
      if (value != fallback) o << ' ' << key << '=' << value;
    if (v.object != def.object) o << " follow=" << Ref(ResKind::Object, v.object);
    // The same rule holds for views: only non-default fields appear, and a view with none writes
    // no line.
    if (!o.str().empty()) d << "view " << i << o.str() << '\n';
  }
};

}  // namespace

void UnpackGame(const GameFile& game, const fs::path& dir) {
  std::error_code ec;
  // With ec, a failing exists returns false and lets the run go on, while a failing is_empty also
  // returns false and so counts as not empty; folder creation reports its own error with its
  // message.
  if (fs::exists(dir, ec) && !fs::is_empty(dir, ec))
    throw ProjectError(dir.string() + " already exists and is not empty");
  fs::create_directories(dir, ec);
  if (ec) throw ProjectError("cannot make " + dir.string() + ": " + ec.message());
  Unpacker(game, dir).Write();
}

}  // namespace px
