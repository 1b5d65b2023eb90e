/*
 * Supplies the do-nothing debug window: it ignores every view, returns no requests and always
 * reports itself closed.
 */
#include "platform/Platform_DebugWindow.h"

namespace px {

namespace {

class NullDebugWindow final : public DebugWindow {
 public:
  void update(const DebugWindowView&) override {}
  std::vector<DebugRequest> takeRequests() override { return {}; }
  bool open() const override { return false; }
};

}  // namespace

std::unique_ptr<DebugWindow> MakeNullDebugWindow() {
  return std::make_unique<NullDebugWindow>();
}

}  // namespace px
