/*
 * Converts event ids to readable names and back, for naming a packed project's events and the
 * files that hold them. A kind is named through kKindNames. Its number is then written in one of
 * three forms: as a bare name (create, step_end, alarm[2]), as kind:name using the key, mouse and
 * other tables or the object and trigger callbacks, or as kind:#N when no name fits.
 * ParseEventName reads these forms back into ids. It returns an error message instead when the
 * text does not parse. EventFileStem and EventNameOfStem swap the colon after the kind for a dash
 * and back.
 */
#include "pack/Pack_Events.h"

#include <array>
#include <charconv>
#include <utility>

#include "resources/Event_Kind.h"

namespace px {

namespace {

// The largest event number a project may give as #NUMBER.
constexpr std::int32_t kMaxEventNumber = 1'000'000;

// Indexed by kind number, so the order must follow EventKind's numbering; EventName and the
// parser's kind loop both rely on it.
constexpr std::array<const char*, kEventKindCount> kKindNames = {
    "create", "destroy", "alarm", "step",      "collision",   "keyboard",
    "mouse",  "other",   "draw",  "key_press", "key_release", "trigger"};

constexpr std::pair<std::int32_t, const char*> kNamedKeys[] = {
    {0, "none"},    {1, "any"},        {8, "backspace"},  {9, "tab"},        {13, "enter"},
    {16, "shift"},  {17, "control"},   {18, "alt"},       {19, "pause"},     {27, "escape"},
    {32, "space"},  {33, "page_up"},   {34, "page_down"}, {35, "end"},       {36, "home"},
    {37, "left"},   {38, "up"},        {39, "right"},     {40, "down"},      {45, "insert"},
    {46, "delete"}, {106, "multiply"}, {107, "add"},      {109, "subtract"}, {110, "decimal"},
    {111, "divide"}};

// Numbers absent here, such as 14, 20 or 35, print as mouse:#N; joystick buttons 21-28 and 36-43
// are computed in EventName and MouseNumber instead.
constexpr std::pair<std::int32_t, const char*> kMouseNames[] = {{0, "left_button"},
                                                                {1, "right_button"},
                                                                {2, "middle_button"},
                                                                {3, "no_button"},
                                                                {4, "left_press"},
                                                                {5, "right_press"},
                                                                {6, "middle_press"},
                                                                {7, "left_release"},
                                                                {8, "right_release"},
                                                                {9, "middle_release"},
                                                                {10, "mouse_enter"},
                                                                {11, "mouse_leave"},
                                                                {12, "global_press"},
                                                                {13, "global_release"},
                                                                {16, "joystick1_left"},
                                                                {17, "joystick1_right"},
                                                                {18, "joystick1_up"},
                                                                {19, "joystick1_down"},
                                                                {31, "joystick2_left"},
                                                                {32, "joystick2_right"},
                                                                {33, "joystick2_up"},
                                                                {34, "joystick2_down"},
                                                                {50, "global_left_button"},
                                                                {51, "global_right_button"},
                                                                {52, "global_middle_button"},
                                                                {53, "global_left_press"},
                                                                {54, "global_right_press"},
                                                                {55, "global_middle_press"},
                                                                {56, "global_left_release"},
                                                                {57, "global_right_release"},
                                                                {58, "global_middle_release"},
                                                                {60, "wheel_up"},
                                                                {61, "wheel_down"}};

// User events and the view events are ranges handled in EventName and OtherNumber, not entries
// here.
constexpr std::pair<std::int32_t, const char*> kOtherNames[] = {
    {0, "outside_room"}, {1, "intersect_boundary"}, {2, "game_start"},    {3, "game_end"},
    {4, "room_start"},   {5, "room_end"},           {6, "no_more_lives"}, {7, "animation_end"},
    {8, "end_of_path"},  {9, "no_more_health"},     {30, "close_button"}};

template <std::size_t N>
const char* Find(const std::pair<std::int32_t, const char*> (&table)[N], std::int32_t number) {
  // Linear search: the first entry with the number wins, and nullptr means none.
  for (const auto& [n, name] : table)
    if (n == number) return name;
  return nullptr;
}

template <std::size_t N>
std::optional<std::int32_t> Find(const std::pair<std::int32_t, const char*> (&table)[N],
                                 std::string_view name) {
  // The name-to-number counterpart, an exact case-sensitive match.
  for (const auto& [n, text] : table)
    if (name == text) return n;
  return std::nullopt;
}

std::optional<std::int32_t> ParseNumber(std::string_view text, std::int32_t max) {
  std::int32_t value = 0;
  // Only plain decimal digits filling the whole text, with a value in 0..max, pass; "07" gives 7,
  // while "", "-1", "3a" and, with max 9, "12" fail.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > max)
    return std::nullopt;
  return value;
}

// "name[N]" gives N when the name matches and N is 0..max.
std::optional<std::int32_t> Indexed(std::string_view text, std::string_view name,
                                    std::int32_t max) {
  // The minimum size guarantees at least one character between the brackets; "alarm[3]" reads "3",
  // while "alarm[]" and "alarmx3]" fail.
  if (text.size() < name.size() + 3 || text.substr(0, name.size()) != name ||
      text[name.size()] != '[' || text.back() != ']')
    return std::nullopt;
  return ParseNumber(text.substr(name.size() + 1, text.size() - name.size() - 2), max);
}

std::string Numbered(std::int32_t kind, std::int32_t number) {
  // The fallback form: step with number 7 gives "step:#7", which ParseEventName reads back through
  // its # branch.
  return std::string(kKindNames[kind]) + ":#" + std::to_string(number);
}

}  // namespace

std::string EventKeyName(std::int32_t code) {
  // Named keys are checked first, then digits as themselves, letters in lower case, 96-105 as
  // numpad0-9 and 112-123 as f1-f12, else #code; e.g. 65 gives "a", 100 "numpad4", 113 "f2".
  if (const char* name = Find(kNamedKeys, code)) return name;
  if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
  if (code >= 'A' && code <= 'Z') return std::string(1, static_cast<char>(code - 'A' + 'a'));
  if (code >= 96 && code <= 105) return "numpad" + std::to_string(code - 96);
  if (code >= 112 && code <= 123) return "f" + std::to_string(code - 111);
  return "#" + std::to_string(code);
}

std::optional<std::int32_t> EventKeyCode(std::string_view name) {
  if (const auto code = Find(kNamedKeys, name)) return code;
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return name[0];
  // Only lower-case letters match, so "a" gives 65 but "A" fails.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return name[0] - 'a' + 'A';
  if (name.starts_with("numpad")) {
    const auto digit = ParseNumber(name.substr(6), 9);
    // Exactly one digit must follow numpad, so "numpad10" fails.
    if (digit && name.size() == 7) return 96 + *digit;
  }
  // A second character of '0' rejects "f0" and "f01"; f1..f12 give 112..123.
  if (name.starts_with("f") && name.size() > 1 && name[1] != '0') {
    const auto n = ParseNumber(name.substr(1), 12);
    if (n && *n >= 1) return 111 + *n;
  }
  // #N passes any code up to kMaxEventNumber, named or not.
  if (name.starts_with("#")) return ParseNumber(name.substr(1), kMaxEventNumber);
  return std::nullopt;
}

std::string EventName(EventId e, const NameOf& objectName, const NameOf& triggerName) {
  const std::int32_t n = e.number;
  switch (static_cast<EventKind>(e.kind)) {
    case EventKind::Create:
    case EventKind::Destroy:
    case EventKind::Draw:
      // Number 0 prints the bare kind name; any other, e.g. draw 64, prints "draw:#64".
      return n == 0 ? kKindNames[e.kind] : Numbered(e.kind, n);
    case EventKind::Alarm:
      return "alarm[" + std::to_string(n) + "]";
    case EventKind::Step:
      if (n == kEvStepNormal) return "step";
      if (n == kEvStepBegin) return "step_begin";
      if (n == kEvStepEnd) return "step_end";
      return Numbered(e.kind, n);
    case EventKind::Collision:
      return "collision:" + objectName(n);
    case EventKind::Keyboard:
    case EventKind::KeyPress:
    case EventKind::KeyRelease:
      return std::string(kKindNames[e.kind]) + ":" + EventKeyName(n);
    case EventKind::Mouse:
      if (const char* name = Find(kMouseNames, n)) return std::string("mouse:") + name;
      // Joystick buttons 1-8 sit at 21-28 for the first stick and 36-43 for the second, so 23
      // prints "mouse:joystick1_button3".
      if (n >= 21 && n <= 28) return "mouse:joystick1_button" + std::to_string(n - 20);
      if (n >= 36 && n <= 43) return "mouse:joystick2_button" + std::to_string(n - 35);
      return Numbered(e.kind, n);
    case EventKind::Other:
      if (const char* name = Find(kOtherNames, n)) return std::string("other:") + name;
      // User events print as "user[N]" without the other: prefix, the bare form ParseEventName
      // checks before splitting on the colon.
      if (n >= kEvUser0 && n < kEvUser0 + 16) return "user[" + std::to_string(n - kEvUser0) + "]";
      if (n >= kEvOutsideView0 && n < kEvOutsideView0 + 8)
        return "other:outside_view[" + std::to_string(n - kEvOutsideView0) + "]";
      if (n >= kEvBoundaryView0 && n < kEvBoundaryView0 + 8)
        return "other:boundary_view[" + std::to_string(n - kEvBoundaryView0) + "]";
      return Numbered(e.kind, n);
    case EventKind::Trigger:
      return "trigger:" + triggerName(n);
  }
  // Reached only for a kind value that none of the cases name.
  return Numbered(e.kind, n);
}

namespace {

std::optional<std::int32_t> MouseNumber(std::string_view name) {
  if (const auto n = Find(kMouseNames, name)) return n;
  for (int stick = 1; stick <= 2; ++stick) {
    const std::string prefix = "joystick" + std::to_string(stick) + "_button";
    if (name.starts_with(prefix)) {
      // Buttons 1-8 map back to 21-28 or 36-43; button0 and button9 fail.
      const auto b = ParseNumber(name.substr(prefix.size()), 8);
      if (b && *b >= 1) return (stick == 1 ? 20 : 35) + *b;
    }
  }
  return std::nullopt;
}

std::optional<std::int32_t> OtherNumber(std::string_view name) {
  if (const auto n = Find(kOtherNames, name)) return n;
  // Views take indices 0-7 and user events 0-15, each added to its base number.
  if (const auto v = Indexed(name, "outside_view", 7)) return kEvOutsideView0 + *v;
  if (const auto v = Indexed(name, "boundary_view", 7)) return kEvBoundaryView0 + *v;
  if (const auto u = Indexed(name, "user", 15)) return kEvUser0 + *u;
  return std::nullopt;
}

}  // namespace

ParsedEvent ParseEventName(std::string_view name, const NumberOf& objectNumber,
                           const NumberOf& triggerNumber) {
  auto make = [](EventKind kind, std::int32_t number) {
    return ParsedEvent{EventId{KindNumber(kind), number}, {}};
  };
  // Bare names are tried before any colon split; alarm[N] accepts N up to kMaxEventNumber, user[N]
  // only 0-15.
  if (name == "create") return make(EventKind::Create, 0);
  if (name == "destroy") return make(EventKind::Destroy, 0);
  if (name == "draw") return make(EventKind::Draw, 0);
  if (name == "step") return make(EventKind::Step, kEvStepNormal);
  if (name == "step_begin") return make(EventKind::Step, kEvStepBegin);
  if (name == "step_end") return make(EventKind::Step, kEvStepEnd);
  if (const auto n = Indexed(name, "alarm", kMaxEventNumber)) return make(EventKind::Alarm, *n);
  if (const auto n = Indexed(name, "user", 15)) return make(EventKind::Other, kEvUser0 + *n);

  const std::size_t colon = name.find(':');
  // On failure the id is default and the second member holds the message; on success that member
  // is empty.
  if (colon == std::string_view::npos) return {{}, "unknown event '" + std::string(name) + "'"};
  const std::string_view kindName = name.substr(0, colon);
  const std::string_view rest = name.substr(colon + 1);
  std::int32_t kind = -1;
  for (std::int32_t k = 0; k < kEventKindCount; ++k)
    if (kindName == kKindNames[k]) kind = k;
  if (kind < 0) return {{}, "unknown event kind '" + std::string(kindName) + "'"};
  // kind:#N gives the raw number for any kind but collision and trigger, whose text goes to the
  // callbacks even when it starts with '#'; e.g. "draw:#64" gives Draw 64.
  if (rest.starts_with("#") && kind != KindNumber(EventKind::Collision) &&
      kind != KindNumber(EventKind::Trigger)) {
    if (const auto n = ParseNumber(rest.substr(1), kMaxEventNumber)) return {EventId{kind, *n}, {}};
    return {{}, "bad event number in '" + std::string(name) + "'"};
  }
  std::optional<std::int32_t> number;
  std::string what = "event";
  switch (static_cast<EventKind>(kind)) {
    case EventKind::Collision:
      number = objectNumber(rest);
      what = "object";
      break;
    case EventKind::Trigger:
      number = triggerNumber(rest);
      what = "trigger";
      break;
    case EventKind::Keyboard:
    case EventKind::KeyPress:
    case EventKind::KeyRelease:
      number = EventKeyCode(rest);
      what = "key";
      break;
    case EventKind::Mouse:
      number = MouseNumber(rest);
      break;
    case EventKind::Other:
      number = OtherNumber(rest);
      break;
    // Create, destroy, draw, step and alarm have no named sub-events, so e.g. "step:begin" leaves
    // number empty and fails below.
    default:
      break;
  }
  // what names the lookup that failed, e.g. "unknown key 'F1' in event 'keyboard:F1'"; mouse and
  // other keep "event".
  if (!number)
    return {
        {},
        "unknown " + what + " '" + std::string(rest) + "' in event '" + std::string(name) + "'"};
  return {EventId{kind, *number}, {}};
}

std::string EventFileStem(const std::string& eventName) {
  std::string stem = eventName;
  // Every colon becomes a dash, e.g. "collision:obj" gives "collision-obj".
  for (char& c : stem)
    if (c == ':') c = '-';
  return stem;
}

std::string EventNameOfStem(std::string_view stem) {
  std::string name(stem);
  // Only the separator after the kind is written '-': names after it keep theirs.
  for (const char* kind : kKindNames) {
    const std::string prefix = std::string(kind) + "-";
    if (name.starts_with(prefix)) {
      // Only the dash right after a kind name turns back, e.g. "key_press-a" gives "key_press:a";
      // bare stems such as "step_begin" or "user[3]" match no prefix and stay unchanged.
      name[prefix.size() - 1] = ':';
      break;
    }
  }
  return name;
}

}  // namespace px
