#pragma once

#include "ui/runtime/route_table.h"
#include "ui/runtime/screen.h"
#include "ui/screens/shell/shell_frame.h"

#include <memory>
#include <optional>
#include <string>

namespace vx::notifications {
class NotificationsPoller;
}

namespace vx::shell {

// The guards of `(app)/_layout`, in order: signed out goes to "/(auth)/login"; kiosk mode
// keeps every route but the point of sale out.
std::optional<std::string> appGuard(const ui::RouteMatch& route);

// `(app)/_layout`, the application shell: every signed-in screen inside the frame — wide (top
// bar, sidebar, content) from 1024 points, narrow (top bar with drawer, content, tab bar)
// below; full-screen screens (the theme customiser) get no bars. On mount it loads the kiosk
// state and the pinned tools and starts the inbox's unread-count poller.
class AppLayout final : public ui::Layout {
public:
  AppLayout();
  ~AppLayout() override;

  void onMount() override;
  html::Node wrap(html::Node content, const ui::RouteMatch& route) override;

  ShellFrame& frame() { return frame_; }

private:
  html::Node wide(html::Node content, const ui::RouteMatch& route);
  html::Node narrow(html::Node content, const ui::RouteMatch& route);
  void decorate(html::Node& root);

  ShellFrame frame_;
  std::unique_ptr<notifications::NotificationsPoller> poller_;
};

} // namespace vx::shell
