#pragma once

#include "host/platform/shell.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/view.h"

#include <memory>

namespace vx::platform {

// The interface's view in the desktop window: page messages come from the web view's message
// handler (only view messages are admitted), renders and effects go out as script calls, and
// the effects a page cannot do well (links outside, notifications, the native save dialog,
// printing, the clipboard) are carried out by the shell. Created and destroyed on the interface
// thread; the shell's thread reaches it only through posts to the interface loop, and nothing
// of it runs once it is destroyed.
class DesktopView final : public ui::View {
public:
  DesktopView(ui::Loop& loop, Shell& shell);
  ~DesktopView() override;
  DesktopView(const DesktopView&) = delete;
  DesktopView& operator=(const DesktopView&) = delete;

  void send(std::string message) override;
  bool handleEffect(const nlohmann::json& effect, Reply reply) override;

private:
  class Link;
  void deliverFromPage(std::string message) { deliver(std::move(message)); }

  Shell& shell_;
  std::shared_ptr<Link> link_;
};

} // namespace vx::platform
