// What the reader and the writer of version 2 projects share: the resource
// kinds with their manifest keys and folders, the file names, and the
// actions of an ".actions" file with their defaults.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/Object_Class.h"
#include "resources/Room_Class.h"
#include "resources/Sprite_Class.h"

namespace px {

inline constexpr const char* kManifestV2 = "game.pxp";
inline constexpr const char* kCodeExt = ".pxc";
inline constexpr const char* kActionsExt = ".actions";
inline constexpr const char* kDescriptorExt = ".pxp";
// The largest file a project may hold (pictures, sounds, included files).
inline constexpr std::uintmax_t kMaxProjectFileBytes = std::uintmax_t{256} << 20;
// The most entries read from one folder of a project.
inline constexpr std::size_t kMaxFolderEntries = 100'000;

enum class ResKind {
  Sound,
  Sprite,
  Background,
  Path,
  Script,
  Font,
  TimeLine,
  Object,
  Room,
  Trigger
};
inline constexpr std::size_t kResKinds = 10;

struct ResKindInfo {
  const char* key;     // the manifest key declaring one
  const char* folder;  // where its files are
};
inline constexpr std::array<ResKindInfo, kResKinds> kResKindInfo = {{{"sound", "sounds"},
                                                                     {"sprite", "sprites"},
                                                                     {"background", "backgrounds"},
                                                                     {"path", "paths"},
                                                                     {"script", "scripts"},
                                                                     {"font", "fonts"},
                                                                     {"timeline", "timelines"},
                                                                     {"object", "objects"},
                                                                     {"room", "rooms"},
                                                                     {"trigger", "triggers"}}};
inline const ResKindInfo& Info(ResKind k) {
  return kResKindInfo[static_cast<std::size_t>(k)];
}

// "showProgressBar" -> "show_progress_bar", "keyF5F6" -> "key_f5_f6".
std::string SnakeCase(std::string_view camel);

// The heads of action lines that are not function names, by action kind.
inline constexpr std::array<const char*, 8> kActionHeads = {"nothing", "begin",  "end", "else",
                                                            "exit",    "repeat", "var", "code"};
// A trigger's moment: the step event it is checked with.
inline constexpr std::array<const char*, 3> kTriggerMoments = {"step", "step_begin", "step_end"};
inline constexpr std::array<const char*, 3> kExecNames = {"none", "function", "code"};

// The action a line's head and arguments stand for before its options.
CAction DefaultAction(std::string_view head, const std::vector<std::string>& args);
// True for a head naming a function (not one of kActionHeads).
bool IsFunctionHead(std::string_view head);
// The action a code event's .pxc file stands for.
CAction CodeFileAction(const std::string& code);

// Code as stored (CR LF line ends) from a code file (LF or CR LF), and back.
std::string CodeFromFile(std::string_view text);
std::string CodeToFile(std::string_view code);
// True when CodeFromFile(CodeToFile(code)) == code.
bool CodeSurvivesFile(std::string_view code);

// A collision mask solid where the picture's alpha exceeds the threshold.
TMask MaskFromAlpha(const TBitmap32& image, int threshold);

// The stored fields of a room's layer and view other than the references,
// by key, for the readers of both project formats.
template <class Fields>
void GetLayerFields(Fields& f, CBack& b) {
  f.get("visible", b.visible);
  f.get("foreground", b.foreground);
  f.get("x", b.x);
  f.get("y", b.y);
  f.get("htiled", b.htiled);
  f.get("vtiled", b.vtiled);
  f.get("hspeed", b.hspeed);
  f.get("vspeed", b.vspeed);
  f.get("stretch", b.stretch);
}

template <class Fields>
void GetViewFields(Fields& f, CView& v) {
  f.get("visible", v.visible);
  const std::pair<const char*, int*> fields[] = {
      {"xview", &v.xview},     {"yview", &v.yview},   {"wview", &v.wview},
      {"hview", &v.hview},     {"xport", &v.xport},   {"yport", &v.yport},
      {"wport", &v.wport},     {"hport", &v.hport},   {"hborder", &v.hborder},
      {"vborder", &v.vborder}, {"hspeed", &v.hspeed}, {"vspeed", &v.vspeed}};
  for (const auto& [key, field] : fields) f.get(key, *field);
}

}  // namespace px
