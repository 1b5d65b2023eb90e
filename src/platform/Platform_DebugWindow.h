// The debug window beside the game window: it shows what the runner hands
// it (status panels, watch rows, information texts, which commands are
// enabled) and gives back what the user asked for. Only the platform knows
// how it is drawn; the null window shows nothing and asks nothing.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace px {

struct DebugWindowView {
  // Frames per second, instance count, mouse id.
  std::array<std::string, 3> status;
  // Expression and value of each watch row.
  std::vector<std::pair<std::string, std::string>> watches;
  struct Info {
    std::string caption;
    std::string text;
  };
  // The information windows that are shown.
  std::vector<Info> infos;
  bool canRun = false;
  bool canPause = false;
  bool canStop = false;
  std::string lastCode;
  // The current room's speed, offered by Set Speed.
  int roomSpeed = 0;
};

enum class DebugRequestKind {
  Run,
  Pause,
  Step,
  Restart,
  Stop,
  AddWatch,
  ChangeWatch,
  DeleteWatch,
  ClearWatches,
  LoadWatches,
  SaveWatches,
  Execute,
  SetSpeed,
  ShowGlobals,
  ShowInstances,
  ShowLocals,
  ShowMessages,
  HideInfo,
  SaveInfo,
};

// One thing the user asked for: `row` names a watch row or an information
// window (in the order of the view), `text` an expression, code, speed,
// instance or file name (SaveInfo: the window `row`'s text to file `text`).
struct DebugRequest {
  DebugRequestKind kind = DebugRequestKind::Run;
  std::size_t row = 0;
  std::string text;
};

class DebugWindow {
 public:
  virtual ~DebugWindow() = default;
  // Draws the window anew from the view and handles its events.
  virtual void update(const DebugWindowView& view) = 0;
  // What the user asked for since the last call, in order.
  virtual std::vector<DebugRequest> takeRequests() = 0;
  // Whether the window is there to take commands: false once the user
  // closed it, and always for the null window.
  virtual bool open() const = 0;
};

// A window that is never drawn and never asks for anything.
std::unique_ptr<DebugWindow> MakeNullDebugWindow();
// The desktop's debug window beside the game window (drawn with its own
// OpenGL context); the null window when headless or when it cannot be made.
std::unique_ptr<DebugWindow> CreateDebugWindow(bool headless);

}  // namespace px
