// The version 2 project reader: the manifest game.pxp declares every
// resource by name, in number order; each resource's files sit in its
// kind's folder. Faults are collected with their file and line and
// reported together at the end.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "pack/Pack_Compile.h"
#include "pack/Pack_Events.h"
#include "pack/Pack_Text.h"
#include "pack/Pack_V2.h"
#include "platform/Platform_Picture.h"

namespace px {

namespace fs = std::filesystem;

namespace {

// One resource declaration from the manifest. Its index in its kind's slot list is the resource's
// number, and line is where faults about the resource are reported.
struct Slot {
  std::string token;  // the resource's name in the project
  std::string name;   // its name in the game (the token unless name= says otherwise)
  int line = 0;
  // Set for the token "-", which takes up a number but adds an empty entry.
  bool empty = false;
  std::string image;  // a background's picture when image= names one
  // Tells image= with an empty value, meaning no picture, apart from having no image= at all.
  bool hasImage = false;
};

// Reads one project per object. Read runs the manifest, the resources, the rooms and then the
// compiler, and each step notes its faults in diag_ rather than stopping at the first one.
class V2Reader {
 public:
  explicit V2Reader(const fs::path& root) : root_(root), diag_(root) {
    std::error_code ec;
    // The canonical root is what CheckContained compares resolved paths against; when it cannot be
    // made, the root as given is used instead.
    canonicalRoot_ = fs::weakly_canonical(root, ec);
    if (ec) canonicalRoot_ = root;
  }

  GameFile Read() {
    ReadManifest();
    // Resources are read only from a manifest without faults, because every reference by name goes
    // through the numbers the declarations set up.
    if (!diag_.empty()) diag_.raise();
    ReadResources();
    FinishRooms();
    // Code is compiled once every name is known.
    if (diag_.empty()) CompileProjectCode(game_, sources_, diag_);
    diag_.raise();
    game_.scramble.table = MakePermutationTable(static_cast<std::uint32_t>(game_.gameId));
    return std::move(game_);
  }

 private:
  fs::path root_, canonicalRoot_;
  ProjectDiagnostics diag_;
  GameFile game_;
  // slots_ and numbers_ are indexed by ResKind. numbers_ maps each declared token to its slot
  // index; "-" slots are not in it.
  std::array<std::vector<Slot>, kResKinds> slots_;
  std::array<std::map<std::string, int, std::less<>>, kResKinds> numbers_;
  // Room order tokens are kept with their manifest line and resolved in FinishRooms, after every
  // room has been read.
  std::vector<std::pair<std::string, int>> roomOrder_;
  // Holds every piece of code read, with its file and line (0 for a whole file), for
  // CompileProjectCode.
  std::vector<CodeSource> sources_;
  int roomOrderLine_ = 0;
  // Set only by the manifest's last_instance_id and last_tile_id lines.
  std::optional<std::int32_t> lastInstanceId_, lastTileId_;

  // ---- files ----

  // A file named inside the project: relative, no "..", and inside the
  // project folder once links are followed.
  fs::path Inside(const fs::path& base, const std::string& name, int line) const {
    const fs::path rel(name);
    // Empty names, absolute paths and backslashes are refused before the path is joined, then any
    // ".." part; CheckContained then catches a link that leads out.
    if (name.empty() || rel.is_absolute() || name.find('\\') != std::string::npos)
      throw LineError(line, "'" + name + "' is not a file name inside the project");
    for (const auto& part : rel)
      if (part == "..") throw LineError(line, "'" + name + "' leads outside the project folder");
    const fs::path path = base / rel;
    CheckContained(path, line);
    return path;
  }

  void CheckContained(const fs::path& path, int line) const {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(path, ec);
    if (ec) return;
    // weakly_canonical follows links in the part of the path that exists, and the resolved path
    // must begin with every part of the canonical root. Example: with root /p, the path
    // /p/sprites/a passes, while /q/a mismatches at the first part. A path that cannot be resolved
    // is not checked.
    const auto [end, _] =
        std::mismatch(canonicalRoot_.begin(), canonicalRoot_.end(), real.begin(), real.end());
    if (end != canonicalRoot_.end())
      throw LineError(line, diag_.shown(path) + " leads outside the project folder");
  }

  std::vector<std::uint8_t> Bytes(const fs::path& path, int line) const {
    // Containment is checked again here because folder entries from Entries reach Bytes without
    // going through Inside.
    CheckContained(path, line);
    std::error_code ec;
    const bool regular = fs::is_regular_file(path, ec);
    const std::uintmax_t size = regular ? fs::file_size(path, ec) : 0;
    if (!regular || ec) {
      // The reason is the error code's message when there is one; "not a file" when something
      // exists but is not a regular file; and the no-such-file text otherwise.
      const std::string reason = ec                 ? ec.message()
                                 : fs::exists(path) ? "not a file"
                                                    : std::strerror(ENOENT);
      throw LineError(line, "cannot read " + diag_.shown(path) + ": " + reason);
    }
    // The size is capped before the buffer for the whole file is allocated.
    if (size > kMaxProjectFileBytes)
      throw LineError(line, diag_.shown(path) + " is larger than 256 MiB");
    std::ifstream in(path, std::ios::binary);
    // The buffer is sized from file_size and filled in one read, so a file that shrinks in the
    // meantime fails the read.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
      throw LineError(line, "cannot read " + diag_.shown(path) + ": " + std::strerror(errno));
    return bytes;
  }

  std::string Text(const fs::path& path, int line) const {
    const auto bytes = Bytes(path, line);
    return std::string(bytes.begin(), bytes.end());
  }

  // A code file's code, kept with its place for compiling.
  std::string Code(const fs::path& path, int line, bool expression = false) {
    // CodeFromFile sets the line ends that the error reporter counts by; the converted text is
    // both compiled and stored.
    std::string code = CodeFromFile(Text(path, line));
    sources_.push_back({path, 0, code, expression});
    return code;
  }

  TBitmap32 Picture(const fs::path& path, int line) const {
    auto image = DecodePicture(Bytes(path, line));
    if (!image)
      throw LineError(line, diag_.shown(path) + " is not a picture (PNG, BMP, JPEG or GIF)");
    return *image;
  }

  // The records of a line file; nullopt (with the fault noted) when it
  // cannot be read or parsed. A file that cannot be read is reported at
  // the manifest line that declared it.
  std::optional<std::vector<TextLine>> Lines(const fs::path& path, int declaredAt) {
    std::string text;
    try {
      // A file that cannot be read is noted at the manifest line declaredAt, since the file itself
      // may not exist. A parse fault is noted at its own line in the file.
      text = Text(path, declaredAt);
    } catch (const LineError& e) {
      diag_.add(root_ / kManifestV2, e.line(), e.what());
      return std::nullopt;
    }
    try {
      return ParseTextLines(text);
    } catch (const LineError& e) {
      diag_.add(path, e.line(), e.what());
    }
    return std::nullopt;
  }

  // Reads every record, noting the fault of each bad one and going on.
  template <class Fn>
  void EachLine(const fs::path& file, const std::vector<TextLine>& lines, Fn fn) {
    for (const TextLine& line : lines) {
      // Each record gets its own LineFields. A LineError from the callback or from finish is noted
      // against file and the loop moves on, so one bad record hides none of the others. Changes
      // the callback made before throwing are kept.
      try {
        LineFields f(line);
        fn(line.key(), f);
        f.finish();
      } catch (const LineError& e) {
        diag_.add(file, e.line(), e.what());
      }
    }
  }

  // The sorted entries of a folder with the given extension.
  std::vector<fs::path> Entries(const fs::path& dir, const std::string& ext) {
    std::vector<fs::path> out;
    std::error_code ec;
    std::size_t seen = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      // Every entry counts toward kMaxFolderEntries, not only those with the wanted extension.
      if (++seen > kMaxFolderEntries) {
        diag_.add(dir, 0, "holds too many files");
        break;
      }
      if (it->path().extension() == ext && it->is_regular_file(ec)) out.push_back(it->path());
    }
    // Paths sort as text, so 0.png, 1.png, 10.png and 2.png come in that order; frame order and
    // event order follow it.
    std::sort(out.begin(), out.end());
    return out;
  }

  // ---- names ----

  int Reference(ResKind kind, const std::string& token, int line) const {
    // "#N" is a raw number, checked only to fit in 32 bits, so "#3" gives 3 whether or not
    // resource 3 was declared.
    if (token.starts_with("#")) {
      const auto n = ParseInteger(std::string_view(token).substr(1));
      if (!n || *n < INT32_MIN || *n > INT32_MAX) throw LineError(line, "bad number " + token);
      return static_cast<int>(*n);
    }
    const auto& numbers = numbers_[static_cast<std::size_t>(kind)];
    // A name is looked up by its declared token, not by a name= override.
    const auto it = numbers.find(token);
    if (it == numbers.end())
      throw LineError(line, std::string("unknown ") + Info(kind).key + " '" + token + "'");
    return it->second;
  }

  std::optional<std::int32_t> Lookup(ResKind kind, std::string_view token) const {
    try {
      return Reference(kind, std::string(token), 0);
    } catch (const LineError&) {
      return std::nullopt;
    }
  }

  void Ref(LineFields& f, const char* key, ResKind kind, int& out) {
    if (const TextToken* t = f.option(key)) out = Reference(kind, t->value, f.line());
  }

  // ---- the manifest ----

  void ReadManifest() {
    const fs::path path = root_ / kManifestV2;
    // A manifest that cannot be read or parsed leaves only that fault.
    const auto lines = Lines(path, 0);
    if (!lines) return;
    bool format = false;
    // format may appear on any line; its absence is noted once all lines are read.
    EachLine(path, *lines, [&](const std::string& key, LineFields& f) {
      if (key == "format") {
        f.expect(1, 1);
        if (f.integer(0, 0, INT32_MAX) != 2) f.fail("this pxpack reads format 2");
        format = true;
      } else {
        ManifestLine(key, f);
      }
    });
    if (!format && lines) diag_.add(path, 0, "the manifest must say 'format 2'");
  }

  void ManifestLine(const std::string& key, LineFields& f) {
    GameResources& r = game_.resources;
    // Resource kind keys are tried first, then the fixed keys, then keys starting with info_;
    // anything else is taken as a setting name.
    for (std::size_t k = 0; k < kResKinds; ++k)
      if (key == kResKindInfo[k].key) return Declare(static_cast<ResKind>(k), f);
    if (key == "game_id") {
      f.expect(1, 1);
      game_.gameId = static_cast<std::int32_t>(f.integer(0, INT32_MIN, INT32_MAX));
    } else if (key == "guid") {
      f.expect(1, 1);
      Guid(f.positional(0).value, f);
    } else if (key == "debug") {
      f.expect(1, 1);
      game_.debug = ToBool(f.positional(0), f.line());
    } else if (key == "last_instance_id" || key == "last_tile_id") {
      f.expect(1, 1);
      (key == "last_instance_id" ? lastInstanceId_ : lastTileId_) =
          static_cast<std::int32_t>(f.integer(0, INT32_MIN, INT32_MAX));
    } else if (key == "constant") {
      f.expect(2, 2);
      r.constants.emplace_back(f.positional(0).value, f.positional(1).value);
    } else if (key == "init_code") {
      f.expect(1, 1);
      // init_code files are relative to the project root and are compiled like all other code.
      r.libraryInitCode.push_back(Code(Inside(root_, f.positional(0).value, f.line()), f.line()));
    } else if (key == "room_order") {
      f.expect(1, SIZE_MAX);
      // Several room_order lines add up. A fault about an empty order is reported at the last of
      // them.
      roomOrderLine_ = f.line();
      for (std::size_t i = 0; i < f.positionalCount(); ++i)
        roomOrder_.emplace_back(f.positional(i).value, f.line());
    } else if (key == "extension") {
      f.expect(1, 1);
      ReadExtension(f.positional(0).value, f.line());
    } else if (key == "include") {
      f.expect(1, 1);
      IncludedFile(f);
    } else if (key.starts_with("info_")) {
      InfoLine(key.substr(5), f);
    } else {
      SettingLine(key, f);
    }
  }

  void Guid(const std::string& text, LineFields& f) {
    CStream bytes;
    try {
      HexToStream(bytes, text);
    } catch (const ConversionError&) {
      f.fail("guid must be 32 hexadecimal digits");
    }
    // The length is checked after the conversion, so both kinds of bad text give one message
    // before the bytes are copied into the guid.
    if (text.size() != 32) f.fail("guid must be 32 hexadecimal digits");
    std::copy(bytes.bytes().begin(), bytes.bytes().end(), game_.gameGuid.begin());
  }

  void Declare(ResKind kind, LineFields& f) {
    f.expect(1, 1);
    // Example: "sprite a", "sprite -", "sprite b" give a the number 0 and b the number 2, with
    // slot 1 left empty.
    Slot slot;
    slot.token = f.positional(0).value;
    slot.line = f.line();
    slot.empty = slot.token == "-";
    if (!slot.empty && !IsProjectName(slot.token))
      f.fail("'" + slot.token +
             "' is not a usable name (letters, digits, '_', '.', '-'; at most 128)");
    slot.name = slot.token;
    // name= changes only the name in the game; references inside the project still use the token.
    f.get("name", slot.name);
    if (kind == ResKind::Background && f.option("image")) {
      slot.hasImage = true;
      f.get("image", slot.image);
    }
    auto& slots = slots_[static_cast<std::size_t>(kind)];
    // slots.size() before the push is this slot's number, so the token is registered with the
    // index the slot is about to take.
    if (!slot.empty && !numbers_[static_cast<std::size_t>(kind)]
                            .emplace(slot.token, static_cast<int>(slots.size()))
                            .second)
      f.fail(std::string(Info(kind).key) + " '" + slot.token + "' is declared twice");
    slots.push_back(std::move(slot));
  }

  void SettingLine(const std::string& key, LineFields& f) {
    GameSettings& s = game_.settings;
    for (const SettingsField& field : kSettingsFields) {
      // A setting's key is the snake-case form of the field's name, and the first field that
      // matches takes the record.
      if (SnakeCase(field.name) != key) continue;
      f.expect(1, 1);
      const TextToken& v = f.positional(0);
      if (field.flag) s.*field.flag = ToBool(v, f.line());
      if (field.number) s.*field.number = ToInt32(v, f.line());
      // An image setting names a picture file inside the project.
      if (field.image) s.*field.image = Picture(Inside(root_, v.value, f.line()), f.line());
      return;
    }
    f.fail("unknown key '" + key + "'");
  }

  void InfoLine(const std::string& key, LineFields& f) {
    GameInformation& info = game_.resources.gameInformation;
    f.expect(1, 1);
    const TextToken& v = f.positional(0);
    const int line = f.line();
    // The key arrives with "info_" removed, so info_left reaches this code as "left".
    const std::pair<const char*, std::int32_t*> numbers[] = {
        {"background_color", &info.backgroundColor},
        {"left", &info.left},
        {"top", &info.top},
        {"width", &info.width},
        {"height", &info.height}};
    const std::pair<const char*, bool*> flags[] = {{"show_in_game_window", &info.showInGameWindow},
                                                   {"show_border", &info.showBorder},
                                                   {"sizeable", &info.sizeable},
                                                   {"stay_on_top", &info.stayOnTop},
                                                   {"pause_game", &info.pauseGame}};
    for (const auto& [name, field] : numbers)
      if (key == name) return void(*field = ToInt32(v, line));
    for (const auto& [name, field] : flags)
      if (key == name) return void(*field = ToBool(v, line));
    if (key == "caption") return void(info.caption = v.value);
    // info_text names a file whose text is stored exactly as read.
    if (key == "text") return void(info.text = Text(Inside(root_, v.value, line), line));
    f.fail("unknown key 'info_" + key + "'");
  }

  void IncludedFile(LineFields& f) {
    CDataFile d;
    const std::string file = f.positional(0).value;
    // "-" declares a file with no stored data. Otherwise the bytes come from included/FILE, and
    // name, source and size start out from that file.
    if (file != "-") {
      d.data = Bytes(Inside(root_ / "included", file, f.line()), f.line());
      d.stored = true;
      d.fileName = fs::path(file).filename().string();
      d.sourcePath = file;
      d.size = static_cast<int>(d.data->size());
    }
    // These options override what the file gave; for example, size= can set a size other than the
    // stored byte count.
    f.get("name", d.fileName);
    f.get("source", d.sourcePath);
    f.get("size", d.size);
    f.get("stored", d.stored);
    std::string mode;
    f.get("export", mode);
    const char* modes[] = {"none", "temp", "working", "folder"};
    if (!mode.empty()) {
      const auto it = std::find(std::begin(modes), std::end(modes), mode);
      if (it == std::end(modes)) f.fail("export is none, temp, working or folder");
      // The export mode is the index of its name: none 0, temp 1, working 2, folder 3.
      d.exportMode = static_cast<ExportMode>(it - std::begin(modes));
    }
    f.get("folder", d.exportFolder);
    f.get("overwrite", d.overwrite);
    f.get("free_after_export", d.freeAfterExport);
    f.get("remove_at_end", d.removeAtEnd);
    game_.resources.dataFiles.push_back(std::move(d));
  }

  void ReadExtension(const std::string& folderName, int manifestLine) {
    // The folder name is checked before it becomes part of a path.
    if (!IsProjectName(folderName)) throw LineError(manifestLine, "bad extension folder name");
    const fs::path dir = root_ / "extensions" / folderName;
    const fs::path path = dir / "extension.pxp";
    CExtensionPackage p;
    // name and folder default to the folder name until the file's own lines say otherwise.
    p.name = folderName;
    p.folder = folderName;
    const auto lines = Lines(path, manifestLine);
    if (!lines) return;
    EachLine(path, *lines, [&](const std::string& key, LineFields& f) {
      if (key == "name" || key == "folder") {
        f.expect(1, 1);
        (key == "name" ? p.name : p.folder) = f.positional(0).value;
      } else if (key == "seed") {
        f.expect(1, 1);
        p.seed = static_cast<std::int32_t>(f.integer(0, INT32_MIN, INT32_MAX));
      } else if (key == "file") {
        f.expect(1, 1);
        p.files.push_back(ExtensionFile(dir, f));
      } else if (key == "function" || key == "constant") {
        // function and constant lines attach to the most recent file line above them.
        if (p.files.empty()) f.fail("'" + key + "' belongs to a 'file' line above it");
        ExtensionMember(p.files.back(), key, f);
      } else {
        f.fail("unknown key '" + key + "'");
      }
    });
    for (CExtensionFile& file : p.files) file.AttachScriptCode();
    game_.resources.extensions.push_back(std::move(p));
  }

  CExtensionFile ExtensionFile(const fs::path& dir, LineFields& f) {
    CExtensionFile file;
    const std::string name = f.positional(0).value;
    // "-" means no contents and kind 3; a named file gives kind 4 and its file name. kind= and
    // name= override both.
    std::int32_t kind = 3;
    if (name != "-") {
      file.contents = Bytes(Inside(dir, name, f.line()), f.line());
      file.fileName = fs::path(name).filename().string();
      kind = 4;
    }
    f.get("name", file.fileName);
    f.get("kind", kind);
    file.kind = static_cast<ExtensionFileKind>(kind);
    f.get("init", file.initFunction);
    f.get("final", file.finalFunction);
    return file;
  }

  void ExtensionMember(CExtensionFile& file, const std::string& key, LineFields& f) {
    if (key == "constant") {
      f.expect(2, 2);
      file.constants.push_back({f.positional(0).value, f.positional(1).value});
      return;
    }
    f.expect(1, 1);
    CExtensionFunction fn;
    // The external name defaults to the function's own name.
    fn.name = fn.externalName = f.positional(0).value;
    f.get("external", fn.externalName);
    f.get("convention", fn.convention);
    f.get("id", fn.id);
    f.get("args", fn.argCount);
    f.get("result", fn.resultKind);
    if (const TextToken* kinds = f.option("kinds")) {
      const auto list = IntList(kinds->value, f.line());
      // argKinds has a fixed size, so a longer list is refused before the copy.
      if (list.size() > fn.argKinds.size()) f.fail("at most 17 argument kinds");
      std::copy(list.begin(), list.end(), fn.argKinds.begin());
    }
    file.functions.push_back(std::move(fn));
  }

  static std::vector<std::int32_t> IntList(const std::string& text, int line) {
    std::vector<std::int32_t> out;
    std::size_t start = 0;
    // Splits on commas: "1,2,3" gives {1, 2, 3}, and a trailing comma adds nothing ("1," gives
    // {1}). An empty piece between two commas goes to ToInt32 as empty text.
    while (start < text.size()) {
      std::size_t end = text.find(',', start);
      if (end == std::string::npos) end = text.size();
      out.push_back(ToInt32(TextToken{{}, text.substr(start, end - start), false}, line));
      start = end + 1;
    }
    return out;
  }

  // ---- resources ----

  template <class T, class Read>
  void ReadKind(ResKind kind, ResourceList<T>& list, Read read) {
    // Every slot adds exactly one entry, empty or filled, so list numbers match declaration order.
    for (const Slot& slot : slots_[static_cast<std::size_t>(kind)]) {
      if (slot.empty) {
        list.addEmpty();
        continue;
      }
      T item{};
      try {
        item = read(slot);
      } catch (const LineError& e) {
        diag_.add(root_ / kManifestV2, e.line() ? e.line() : slot.line, e.what());
      }
      list.add(slot.name, std::move(item));
    }
  }

  // The folder of a resource kept in one; a missing one is a fault at the
  // manifest line declaring the resource.
  fs::path Folder(ResKind kind, const Slot& slot) const {
    // Sprites, time lines, objects and rooms each keep a folder named after the token.
    const fs::path dir = root_ / Info(kind).folder / slot.token;
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
      throw LineError(slot.line, std::string("no folder ") + Info(kind).folder + "/" + slot.token +
                                     " for " + Info(kind).key + " '" + slot.token + "'");
    return dir;
  }

  fs::path FileOf(ResKind kind, const Slot& slot, const char* ext) const {
    // Other kinds keep files named after the token directly in the kind's folder, for example a
    // script's TOKEN plus kCodeExt.
    return root_ / Info(kind).folder / (slot.token + ext);
  }

  // The record file of a resource, when it exists.
  std::optional<std::vector<TextLine>> Descriptor(const fs::path& path, int declaredAt) {
    std::error_code ec;
    // A missing record file gives no records, so the resource keeps its defaults; a missing file
    // read through Lines is a fault instead.
    if (!fs::exists(path, ec)) return std::vector<TextLine>{};
    return Lines(path, declaredAt);
  }

  void ReadResources() {
    GameResources& r = game_.resources;
    ReadKind(ResKind::Trigger, r.triggers, [&](const Slot& s) { return ReadTrigger(s); });
    // Triggers take the name they got in the list, which is the name= value or else the token.
    for (int i = 0; i < r.triggers.count(); ++i)
      if (CTrigger* t = r.triggers.get(i)) t->name = r.triggers.name(i);
    ReadKind(ResKind::Sound, r.sounds, [&](const Slot& s) { return ReadSound(s); });
    ReadKind(ResKind::Sprite, r.sprites, [&](const Slot& s) { return ReadSprite(s); });
    ReadKind(ResKind::Background, r.backgrounds, [&](const Slot& s) { return ReadBackground(s); });
    ReadKind(ResKind::Path, r.paths, [&](const Slot& s) { return ReadPath(s); });
    ReadKind(ResKind::Script, r.scripts, [&](const Slot& s) {
      return CScript{Code(FileOf(ResKind::Script, s, kCodeExt), s.line)};
    });
    ReadKind(ResKind::Font, r.fonts, [&](const Slot& s) { return ReadFont(s); });
    ReadKind(ResKind::TimeLine, r.timeLines, [&](const Slot& s) { return ReadTimeLine(s); });
    ReadKind(ResKind::Object, r.objects, [&](const Slot& s) { return ReadObject(s); });
    ReadKind(ResKind::Room, r.rooms, [&](const Slot& s) { return ReadRoom(s); });
    // Stretching needs the backgrounds, and these are read before the rooms.
    for (int i = 0; i < r.rooms.count(); ++i)
      if (CRoom* room = r.rooms.get(i)) room->ApplyStretch(r.backgrounds);
  }

  CTrigger ReadTrigger(const Slot& slot) {
    CTrigger t;
    const fs::path code = FileOf(ResKind::Trigger, slot, kCodeExt);
    std::error_code ec;
    // A TOKEN code file is optional and is read as an expression. A condition record also sets the
    // condition and is registered with its own line.
    if (fs::exists(code, ec)) t.condition = Code(code, slot.line, true);
    const fs::path path = FileOf(ResKind::Trigger, slot, kDescriptorExt);
    const auto lines = Descriptor(path, slot.line);
    if (!lines) return t;
    EachLine(path, *lines, [&](const std::string& key, LineFields& f) {
      f.expect(1, 1);
      if (key == "moment")
        t.moment = Moment(f.positional(0), f.line());
      else if (key == "constant")
        t.constantName = f.positional(0).value;
      else if (key == "condition")
        sources_.push_back({path, f.line(), t.condition = f.positional(0).value, true});
      else
        f.fail("unknown key '" + key + "'");
    });
    return t;
  }

  // A trigger's moment by the name of the step event it runs with.
  static int Moment(const TextToken& v, int line) {
    // A name found in kTriggerMoments gives its index; any other value must be a number.
    const auto it = std::find(kTriggerMoments.begin(), kTriggerMoments.end(), v.value);
    return it != kTriggerMoments.end() ? static_cast<int>(it - kTriggerMoments.begin())
                                       : ToInt32(v, line);
  }

  CSound ReadSound(const Slot& slot) {
    CSound s;
    s.kind = 0;
    const fs::path dir = root_ / Info(ResKind::Sound).folder;
    const fs::path path = FileOf(ResKind::Sound, slot, kDescriptorExt);
    std::error_code ec;
    // Without a record file, the sound is the first file in sounds/ whose stem is the token and
    // whose extension is not the record's. If there is none, that is a fault at the declaring
    // line.
    if (!fs::exists(path, ec)) {
      // No record: the one audio file named after the sound.
      for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().stem() == slot.token && it->path().extension() != kDescriptorExt)
          return SoundFile(s, it->path().filename().string(), dir, slot.line);
      throw LineError(slot.line,
                      "no audio file sounds/" + slot.token + ".* for sound '" + slot.token + "'");
    }
    const auto lines = Lines(path, slot.line);
    if (!lines) return s;
    const char* kinds[] = {"normal", "music", "3d", "multimedia"};
    EachLine(path, *lines, [&](const std::string& key, LineFields& f) {
      f.expect(1, 1);
      const TextToken& v = f.positional(0);
      if (key == "file") {
        SoundFile(s, v.value, dir, f.line());
      } else if (key == "kind") {
        const auto it = std::find(std::begin(kinds), std::end(kinds), v.value);
        // Named kinds map to their index, so "music" gives 1; anything else must be a number.
        s.kind =
            it != std::end(kinds) ? static_cast<int>(it - std::begin(kinds)) : ToInt32(v, f.line());
      } else if (key == "file_name") {
        s.file_name = v.value;
      } else if (key == "file_type") {
        s.file_type = v.value;
      } else if (key == "effects") {
        s.effects = ToInt32(v, f.line());
      } else if (key == "volume" || key == "pan") {
        (key == "volume" ? s.volume : s.pan) = ToReal(v, f.line());
      } else if (key == "preload") {
        s.preload = ToBool(v, f.line());
      } else {
        f.fail("unknown key '" + key + "'");
      }
    });
    return s;
  }

  // file_name and file_type come from the path: "a/b.wav" gives "b.wav" and ".wav". Records after
  // a file line can override both.
  CSound& SoundFile(CSound& s, const std::string& file, const fs::path& dir, int line) {
    s.data = Bytes(Inside(dir, file, line), line);
    s.file_name = fs::path(file).filename().string();
    s.file_type = fs::path(file).extension().string();
    return s;
  }

  CSprite ReadSprite(const Slot& slot) {
    CSprite s;
    const fs::path dir = Folder(ResKind::Sprite, slot);
    const fs::path path = dir / "sprite.pxp";
    // The sprite folder must exist, but sprite.pxp inside it need not.
    const auto lines = Descriptor(path, slot.line);
    bool framesGiven = false;
    int threshold = 0;
    std::map<int, TMask> masks;
    if (lines) {
      EachLine(path, *lines, [&](const std::string& key, LineFields& f) {
        if (key == "origin") {
          f.expect(2, 2);
          s.xoffset = static_cast<int>(f.integer(0, INT32_MIN, INT32_MAX));
          s.yoffset = static_cast<int>(f.integer(1, INT32_MIN, INT32_MAX));
        } else if (key == "frames") {
          // An empty frames line still counts as given, which leaves the sprite without frames
          // instead of scanning the folder.
          f.expect(0, SIZE_MAX);
          framesGiven = true;
          for (std::size_t i = 0; i < f.positionalCount(); ++i)
            s.images.push_back(Picture(Inside(dir, f.positional(i).value, f.line()), f.line()));
        } else if (key == "strip") {
          f.expect(2, 2);
          framesGiven = true;
          Strip(s, Picture(Inside(dir, f.positional(0).value, f.line()), f.line()),
                static_cast<int>(f.integer(1, 1, 100'000)), f);
        } else if (key == "separate_masks") {
          f.expect(1, 1);
          s.separateMasks = ToBool(f.positional(0), f.line());
        } else if (key == "mask_alpha") {
          f.expect(1, 1);
          threshold = static_cast<int>(f.integer(0, 0, 255));
        } else if (key == "mask") {
          f.expect(2, 2);
          const int index = static_cast<int>(f.integer(0, 0, 100'000));
          // A given mask is made from its picture's alpha with threshold 0; left, top, right and
          // bottom then override its box.
          TMask m =
              MaskFromAlpha(Picture(Inside(dir, f.positional(1).value, f.line()), f.line()), 0);
          f.get("left", m.left);
          f.get("top", m.top);
          f.get("right", m.right);
          f.get("bottom", m.bottom);
          if (!masks.emplace(index, std::move(m)).second)
            f.fail("mask " + std::to_string(index) + " is given twice");
        } else {
          f.fail("unknown key '" + key + "'");
        }
      });
    }
    if (!framesGiven)
      for (const fs::path& frame : Entries(dir, ".png")) s.images.push_back(Picture(frame, 0));
    for (std::size_t i = 1; i < s.images.size(); ++i)
      if (s.images[i].width() != s.images[0].width() ||
          s.images[i].height() != s.images[0].height())
        diag_.add(path, 0, "the frames of sprite '" + slot.token + "' differ in size");
    if (masks.empty()) {
      // With no mask lines, masks come from the frames' alpha at mask_alpha: one per frame with
      // separate_masks, otherwise one from the first frame, and none when there are no frames.
      const std::size_t count =
          s.separateMasks ? s.images.size() : std::min<std::size_t>(1, s.images.size());
      for (std::size_t i = 0; i < count; ++i)
        s.masks.push_back(MaskFromAlpha(s.images[i], threshold));
    } else {
      for (auto& [index, mask] : masks) {
        // The map yields masks in index order, and each index must equal the count so far; indices
        // 0 and 2 report a gap at 2. The mask is added even after the fault is noted.
        if (index != static_cast<int>(s.masks.size()))
          diag_.add(path, 0, "masks are numbered from 0 without gaps");
        s.masks.push_back(std::move(mask));
      }
    }
    // The bounding box is computed once the frames and masks are final.
    s.ComputeBoundingBox();
    return s;
  }

  static void Strip(CSprite& s, const TBitmap32& strip, int count, LineFields& f) {
    if (strip.width() % count != 0)
      f.fail("a strip " + std::to_string(strip.width()) + " wide does not split into " +
             std::to_string(count) + " frames");
    // Example: a strip 96 wide split into 3 frames gives frames 32 wide, with frame i copying
    // columns 32i to 32i + 31.
    const int w = strip.width() / count;
    for (int i = 0; i < count; ++i) {
      TBitmap32 frame(w, strip.height());
      for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < w; ++x) frame.SetPixel(x, y, strip.GetPixel(i * w + x, y));
      s.images.push_back(std::move(frame));
    }
  }

  CBackground ReadBackground(const Slot& slot) {
    CBackground b;
    // image= with no value gives a background without a picture.
    if (slot.hasImage && slot.image.empty()) return b;
    const fs::path dir = root_ / Info(ResKind::Background).folder;
    // image= names a file in the backgrounds folder; without it, the file is TOKEN.png there.
    const std::string file = slot.hasImage ? slot.image : slot.token + ".png";
    b.image = Picture(Inside(dir, file, slot.line), slot.line);
    return b;
  }

  CPath ReadPath(const Slot& slot) {
    CPath p;
    const fs::path path = FileOf(ResKind::Path, slot, kDescriptorExt);
    // Unlike sprites, objects and rooms, a path's record file must exist, because Lines reports a
    // missing one.
    const auto lines = Lines(path, slot.line);
    if (!lines) return p;
    EachLine(path, *lines, [&](const std::string& key, LineFields& f) {
      if (key == "point") {
        f.expect(3, 3);
        // point records are added in file order, each taking three reals.
        p.points.push_back({f.real(0), f.real(1), f.real(2)});
        return;
      }
      f.expect(1, 1);
      if (key == "smooth")
        p.kind = ToBool(f.positional(0), f.line()) ? 1 : 0;
      else if (key == "kind")
        p.kind = static_cast<int>(f.integer(0, INT32_MIN, INT32_MAX));
      else if (key == "closed")
        p.closed = ToBool(f.positional(0), f.line());
      else if (key == "precision")
        p.precision = static_cast<int>(f.integer(0, INT32_MIN, INT32_MAX));
      else
        f.fail("unknown key '" + key + "'");
    });
    // Called once all points and options are set.
    p.GeometryChanged();
    return p;
  }

  CFont ReadFont(const Slot& slot) {
    CFont font;
    const fs::path dir = root_ / Info(ResKind::Font).folder;
    const fs::path path = FileOf(ResKind::Font, slot, kDescriptorExt);
    const auto lines = Lines(path, slot.line);
    if (!lines) return font;
    EachLine(path, *lines, [&](const std::string& key, LineFields& f) {
      if (key == "glyph") {
        f.expect(7, 7);
        // A glyph record is a character code from 0 to 255 followed by six numbers.
        const auto c = static_cast<std::size_t>(f.integer(0, 0, 255));
        auto v = [&](std::size_t i) {
          return static_cast<std::int32_t>(f.integer(i, INT32_MIN, INT32_MAX));
        };
        font.glyphs[c] = {v(1), v(2), v(3), v(4), v(5), v(6)};
        return;
      }
      if (key == "range") {
        f.expect(2, 2);
        font.first = static_cast<int>(f.integer(0, INT32_MIN, INT32_MAX));
        font.last = static_cast<int>(f.integer(1, INT32_MIN, INT32_MAX));
        return;
      }
      f.expect(1, 1);
      const TextToken& v = f.positional(0);
      if (key == "family") {
        font.name = v.value;
      } else if (key == "size") {
        font.size = ToInt32(v, f.line());
      } else if (key == "bold" || key == "italic") {
        (key == "bold" ? font.bold : font.italic) = ToBool(v, f.line());
      } else if (key == "page") {
        // The glyph page is the picture's alpha channel.
        const TBitmap32 image = Picture(Inside(dir, v.value, f.line()), f.line());
        font.page_width = image.width();
        font.page_height = image.height();
        // The page holds one byte per pixel, row by row, taken from the top byte of each 32-bit
        // pixel; a 64 x 32 page gives 2048 bytes. A later page line replaces an earlier one.
        font.page_alpha.clear();
        for (int y = 0; y < image.height(); ++y)
          for (int x = 0; x < image.width(); ++x)
            font.page_alpha.push_back(static_cast<std::uint8_t>(image.GetPixel(x, y) >> 24));
      } else {
        f.fail("unknown key '" + key + "'");
      }
    });
    return font;
  }

  // ---- actions and events ----

  CEvent ReadEventFile(const fs::path& file) {
    CEvent e;
    // A code file becomes one code action built from the whole file.
    if (file.extension() == kCodeExt) {
      e.actions.push_back(CodeFileAction(Code(file, 0)));
      return e;
    }
    const auto lines = Lines(file, 0);
    if (!lines) return e;
    EachLine(file, *lines, [&](const std::string& head, LineFields& f) {
      e.actions.push_back(ReadAction(head, f));
      // Each code action registers its first argument, with its record's line, for compiling.
      const CAction& a = e.actions.back();
      if (a.kind == ActionKind::Code && !a.arg_texts.empty())
        sources_.push_back({file, f.line(), a.arg_texts[0], false});
    });
    return e;
  }

  CAction ReadAction(const std::string& head, LineFields& f) {
    std::vector<std::string> args;
    // The positional values are the action's arguments. DefaultAction builds the action from the
    // head and these, and the options below override its fields.
    for (std::size_t i = 0; i < f.positionalCount(); ++i) args.push_back(f.positional(i).value);
    if (args.size() > CAction::kMaxArgs) f.fail("an action takes at most 8 arguments");
    CAction a = DefaultAction(head, args);
    if (const TextToken* kind = f.option("kind"))
      a.kind = static_cast<ActionKind>(ToInt32(*kind, f.line()));
    if (const TextToken* exec = f.option("exec")) {
      const auto it = std::find(kExecNames.begin(), kExecNames.end(), exec->value);
      // exec is a name from kExecNames, taken by its index, or else a number.
      a.exec_type = static_cast<ExecType>(it != kExecNames.end() ? it - kExecNames.begin()
                                                                 : ToInt32(*exec, f.line()));
    }
    f.get("function", a.function_name);
    f.get("lib", a.library_id);
    f.get("id", a.action_id);
    f.get("relative_ok", a.may_be_relative);
    f.get("question", a.is_question);
    f.get("has_applies", a.has_applies_to);
    f.get("code", a.code);
    f.get("argc", a.arg_count);
    // kinds= with no value clears the argument kinds.
    if (const TextToken* kinds = f.option("kinds"))
      a.arg_kinds =
          kinds->value.empty() ? std::vector<std::int32_t>{} : IntList(kinds->value, f.line());
    if (a.arg_kinds.size() > CAction::kMaxArgs || a.arg_count > CAction::kMaxArgs)
      f.fail("an action takes at most 8 arguments");
    if (const TextToken* applies = f.option("applies")) {
      // applies= is -1 for self and -2 for other; otherwise it is an object reference by name or
      // #N.
      if (applies->value == "self")
        a.applies_to = -1;
      else if (applies->value == "other")
        a.applies_to = -2;
      else
        a.applies_to = Reference(ResKind::Object, applies->value, f.line());
    }
    f.get("relative", a.relative);
    f.get("not", a.is_not);
    return a;
  }

  // The event files of a folder (code or actions), by stem.
  std::vector<std::pair<std::string, fs::path>> EventFiles(const fs::path& dir) {
    std::vector<std::pair<std::string, fs::path>> files;
    // Both code files and action files count, and sorting by stem puts two files for the same
    // event next to each other.
    for (const char* ext : {kCodeExt, kActionsExt})
      for (const fs::path& file : Entries(dir, ext)) files.emplace_back(file.stem().string(), file);
    std::sort(files.begin(), files.end());
    // Both files stay in the list, so the caller reads both and the later one replaces the first.
    for (std::size_t i = 1; i < files.size(); ++i)
      if (files[i].first == files[i - 1].first)
        diag_.add(files[i].second, 0,
                  "the same event is also given by " + files[i - 1].second.filename().string());
    return files;
  }

  CTimeLine ReadTimeLine(const Slot& slot) {
    CTimeLine t;
    const fs::path dir = Folder(ResKind::TimeLine, slot);
    std::map<std::int32_t, CEvent> moments;
    for (const auto& [stem, file] : EventFiles(dir)) {
      std::optional<std::int64_t> step;
      // substr(7, size - 8) drops "moment[" and "]", so "moment[30]" gives "30".
      if (stem.starts_with("moment[") && stem.ends_with("]"))
        step = ParseInteger(std::string_view(stem).substr(7, stem.size() - 8));
      if (!step || *step < 0 || *step > INT32_MAX) {
        diag_.add(file, 0, "a moment's file is named moment[STEP] with STEP 0 or more");
        continue;
      }
      // The map orders moments by step whatever the file order, so moment[100] comes after
      // moment[20].
      moments[static_cast<std::int32_t>(*step)] = ReadEventFile(file);
    }
    for (auto& [step, event] : moments) {
      t.steps.push_back(step);
      t.events.push_back(std::move(event));
    }
    return t;
  }

  CObject ReadObject(const Slot& slot) {
    CObject o;
    const fs::path dir = Folder(ResKind::Object, slot);
    const fs::path path = dir / "object.pxp";
    if (const auto lines = Descriptor(path, slot.line)) {
      EachLine(path, *lines, [&](const std::string& key, LineFields& f) {
        f.expect(1, 1);
        const TextToken& v = f.positional(0);
        const int line = f.line();
        // sprite and mask both take sprite references; parent takes an object reference.
        if (key == "sprite" || key == "mask")
          (key == "sprite" ? o.sprite_index : o.mask) = Reference(ResKind::Sprite, v.value, line);
        else if (key == "parent")
          o.parent = Reference(ResKind::Object, v.value, line);
        else if (key == "solid" || key == "visible" || key == "persistent")
          (key == "solid"     ? o.solid
           : key == "visible" ? o.visible
                              : o.persistent) = ToBool(v, line);
        else if (key == "depth")
          o.depth = ToInt32(v, line);
        else
          f.fail("unknown key '" + key + "'");
      });
    }
    const auto objectNumber = [&](std::string_view n) { return Lookup(ResKind::Object, n); };
    const auto triggerNumber = [&](std::string_view n) { return Lookup(ResKind::Trigger, n); };
    for (const auto& [stem, file] : EventFiles(dir)) {
      // A stem spells an event with '-' for ':', so keyboard-left becomes keyboard:left. Object
      // and trigger names in it resolve through the declared tokens or #N.
      const ParsedEvent parsed = ParseEventName(EventNameOfStem(stem), objectNumber, triggerNumber);
      if (!parsed.event) {
        diag_.add(file, 0, parsed.error);
        continue;
      }
      // eventSlot gives the place for the event's kind and number, which is filled with the file's
      // actions.
      o.eventSlot(parsed.event->kind, parsed.event->number) = ReadEventFile(file);
    }
    return o;
  }

  // ---- rooms ----

  CRoom ReadRoom(const Slot& slot) {
    CRoom r;
    const fs::path dir = Folder(ResKind::Room, slot);
    const fs::path path = dir / "room.pxp";
    const fs::path create = dir / "create.pxc";
    std::error_code ec;
    // create.pxc, when it exists, is the room's creation code.
    if (fs::exists(create, ec)) r.creation_code = Code(create, 0);
    const auto lines = Descriptor(path, slot.line);
    if (!lines) return r;
    EachLine(path, *lines,
             [&](const std::string& key, LineFields& f) { RoomLine(r, dir, key, f); });
    return r;
  }

  void RoomLine(CRoom& r, const fs::path& dir, const std::string& key, LineFields& f) {
    const int line = f.line();
    if (key == "instance") return Instance(r, dir, f);
    if (key == "tile") return Tile(r, f);
    if (key == "layer" || key == "view") {
      f.expect(1, 1);
      // Layers and views are numbered from 0 to 7.
      const auto i = static_cast<std::size_t>(f.integer(0, 0, 7));
      return key == "layer" ? Layer(r.layers[i], f) : View(r.views[i], f);
    }
    if (key == "size") {
      f.expect(2, 2);
      r.width = static_cast<int>(f.integer(0, 0, INT32_MAX));
      r.height = static_cast<int>(f.integer(1, 0, INT32_MAX));
      return;
    }
    f.expect(1, 1);
    const TextToken& v = f.positional(0);
    if (key == "caption")
      r.caption = v.value;
    else if (key == "speed")
      r.speed = ToInt32(v, line);
    else if (key == "color")
      r.background_color = ToInt32(v, line);
    else if (key == "persistent" || key == "show_color" || key == "views_enabled")
      (key == "persistent"   ? r.persistent
       : key == "show_color" ? r.show_color
                             : r.views_enabled) = ToBool(v, line);
    else
      f.fail("unknown key '" + key + "'");
  }

  void Instance(CRoom& r, const fs::path& dir, LineFields& f) {
    f.expect(3, 3);
    RRoomInstance& i = r.instances.emplace_back();
    i.object = Reference(ResKind::Object, f.positional(0).value, f.line());
    i.x = static_cast<int>(f.integer(1, INT32_MIN, INT32_MAX));
    i.y = static_cast<int>(f.integer(2, INT32_MIN, INT32_MAX));
    // kUnnumbered marks an id to be handed out in FinishRooms; id= keeps a given one.
    i.id = kUnnumbered;
    f.get("id", i.id);
    // code= names a file in the room's folder. code_text= gives the code inline, registered at
    // this line of room.pxp, and replaces code= when both appear.
    if (const TextToken* code = f.option("code"))
      i.creation_code = Code(Inside(dir, code->value, f.line()), f.line());
    if (const TextToken* text = f.option("code_text"))
      sources_.push_back({dir / "room.pxp", f.line(), i.creation_code = text->value, false});
  }

  void Tile(CRoom& r, LineFields& f) {
    f.expect(7, 7);
    RTile& t = r.tiles.emplace_back();
    // The seven positional values are background, then x and y as reals, then left, top, width and
    // height.
    t.background = Reference(ResKind::Background, f.positional(0).value, f.line());
    t.x = f.real(1);
    t.y = f.real(2);
    auto v = [&](std::size_t i) { return static_cast<int>(f.integer(i, INT32_MIN, INT32_MAX)); };
    t.left = v(3), t.top = v(4), t.width = v(5), t.height = v(6);
    f.get("depth", t.depth);
    t.id = kUnnumbered;
    f.get("id", t.id);
  }

  void Layer(CBack& b, LineFields& f) {
    if (const TextToken* bg = f.option("background"))
      b.background = Reference(ResKind::Background, bg->value, f.line());
    GetLayerFields(f, b);
  }

  void View(CView& v, LineFields& f) {
    GetViewFields(f, v);
    if (const TextToken* follow = f.option("follow"))
      v.object = Reference(ResKind::Object, follow->value, f.line());
  }

  // Instances and tiles without an id are numbered after the highest id.
  static constexpr int kUnnumbered = INT32_MIN;

  void FinishRooms() {
    GameResources& r = game_.resources;
    // Numbering starts after the manifest's last id when one is given. Because INT32_MIN marks an
    // unnumbered entry, given ids of 0 or below are kept. Example: with no last_instance_id and
    // 100005 the highest given id, two unnumbered instances become 100006 and 100007.
    std::int32_t lastInstance = lastInstanceId_.value_or(r.lastInstanceId);
    std::int32_t lastTile = lastTileId_.value_or(r.lastTileId);
    // The first pass finds the highest given id across all rooms, so ids handed out in the second
    // pass all lie above every given id.
    for (int n = 0; n < r.rooms.count(); ++n) {
      if (CRoom* room = r.rooms.get(n)) {
        for (const RRoomInstance& i : room->instances)
          if (i.id != kUnnumbered) lastInstance = std::max(lastInstance, i.id);
        for (const RTile& t : room->tiles)
          if (t.id != kUnnumbered) lastTile = std::max(lastTile, t.id);
      }
    }
    for (int n = 0; n < r.rooms.count(); ++n) {
      if (CRoom* room = r.rooms.get(n)) {
        for (RRoomInstance& i : room->instances)
          if (i.id == kUnnumbered) i.id = ++lastInstance;
        for (RTile& t : room->tiles)
          if (t.id == kUnnumbered) t.id = ++lastTile;
      }
    }
    // A last id from the manifest is stored as given, even when numbering went past it; otherwise
    // the last id handed out is stored.
    r.lastInstanceId = lastInstanceId_.value_or(lastInstance);
    r.lastTileId = lastTileId_.value_or(lastTile);

    r.roomOrder.clear();
    const fs::path manifest = root_ / kManifestV2;
    for (const auto& [token, line] : roomOrder_) {
      try {
        // Each room order token is resolved now, by name or #N, and a bad one is noted at its
        // manifest line.
        r.roomOrder.push_back(Reference(ResKind::Room, token, line));
      } catch (const LineError& e) {
        diag_.add(manifest, e.line(), e.what());
      }
    }
    // Without room_order lines, the order is every filled room slot in number order.
    if (roomOrder_.empty())
      for (int n = 0; n < r.rooms.count(); ++n)
        if (r.rooms.exists(n)) r.roomOrder.push_back(n);
    if (r.roomOrder.empty() && diag_.empty())
      diag_.add(manifest, roomOrderLine_, "the game needs a room");
  }
};

}  // namespace

GameFile LoadProjectV2(const fs::path& dir) {
  // A fresh reader is made for each project, so no state carries over from one load to the next.
  return V2Reader(dir).Read();
}

}  // namespace px
