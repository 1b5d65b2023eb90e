// How start-up failures reach a player who may have no terminal: on a
// desktop the runner's own window shows the message, drawn by the runner
// like its other dialogs; headless (or when no window can be made) the
// platform's message box prints or shows it.
#pragma once

#include <string>

namespace px {

struct Runtime;

// A game window with a drawing device for the runner's own windows while
// the game has none yet (the game's display set-up has not run or failed).
// Made only on a desktop; hidden and released again on leaving when it was
// made here.
class FailureWindow {
 public:
  explicit FailureWindow(Runtime& rt);
  ~FailureWindow();
  FailureWindow(const FailureWindow&) = delete;
  FailureWindow& operator=(const FailureWindow&) = delete;

  // Whether the runner can draw its own windows now.
  bool drawn() const { return drawn_; }

 private:
  Runtime& rt_;
  bool drawn_ = false;
  bool made_ = false;
};

// Shows a message that ends the start-up, captioned with the application's
// title, with an OK button.
void ShowStartupError(Runtime& rt, const std::string& text);

}  // namespace px
