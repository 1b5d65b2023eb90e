// Readable event names for project files: `create`, `step_begin`,
// `alarm[3]`, `keyboard:left`, `collision:obj_wall`, `other:room_start`,
// `user[2]`, ... both ways. Numbers without a name of their own are written
// KIND:NUMBER (`mouse:14`). In file names ':' is written '-'.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace px {

struct EventId {
  std::int32_t kind = 0;
  std::int32_t number = 0;
  bool operator==(const EventId&) const = default;
};

// The name of a key code in keyboard events (`left`, `a`, `f1`, `7`), or its
// number as text.
std::string EventKeyName(std::int32_t code);
std::optional<std::int32_t> EventKeyCode(std::string_view name);

// objectName names the object of a collision event, triggerName the trigger
// of a trigger event (both given the resource number).
using NameOf = std::function<std::string(std::int32_t)>;
std::string EventName(EventId event, const NameOf& objectName, const NameOf& triggerName);

// The event a name stands for; numberOf resolves an object name (collision)
// or trigger name (trigger) to its number. Gives an error text on failure.
using NumberOf = std::function<std::optional<std::int32_t>(std::string_view)>;
struct ParsedEvent {
  std::optional<EventId> event;
  std::string error;
};
ParsedEvent ParseEventName(std::string_view name, const NumberOf& objectNumber,
                           const NumberOf& triggerNumber);

// The file name of an event's code or actions, without the extension, and
// the event name a file's stem stands for.
std::string EventFileStem(const std::string& eventName);
std::string EventNameOfStem(std::string_view stem);

}  // namespace px
