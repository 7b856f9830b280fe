#pragma once

#include "ui/runtime/loop.h"
#include "ui/runtime/scope.h"
#include "ui/runtime/store.h"

#include <memory>

namespace vx::notifications {

inline constexpr ui::Millis kUnreadPollMs = 30000;

// `useNotificationsPoller`, installed by the shell for the whole signed-in area. While signed
// in it refreshes the inbox's unread count at once (and tries the push registration), every 30
// seconds while the window is in front, and again whenever the window comes to the front; at
// sign-out it resets the inbox. Time is the loop's clock.
class NotificationsPoller {
public:
  NotificationsPoller();
  ~NotificationsPoller();
  NotificationsPoller(const NotificationsPoller&) = delete;
  NotificationsPoller& operator=(const NotificationsPoller&) = delete;

private:
  void signedIn();
  void signedOut();
  void startTimer();
  void stopTimer();
  void refreshCount();

  ui::Loop& loop_;
  ui::Scope scope_;
  ui::Subscription auth_;
  ui::Subscription page_;
  ui::TimerId timer_ = 0;
  bool signedIn_ = false;
};

} // namespace vx::notifications
