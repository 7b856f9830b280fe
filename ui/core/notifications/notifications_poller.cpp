#include "ui/core/notifications/notifications_poller.h"

#include "ui/core/notifications/notifications_store.h"
#include "ui/core/notifications/push_registration.h"
#include "ui/core/session/auth_store.h"
#include "ui/runtime/app.h"

namespace vx::notifications {

namespace {
ui::Task<void> registerQuietly() {
  (void)co_await registerForPushNotifications();
}

// Sign-out withdraws the push registration, once per session store.
struct PushSignOutStep {
  bool added = false;
};
void addPushSignOutStep(session::AuthStore& auth) {
  auto& step = ui::use<PushSignOutStep>();
  if (step.added) return;
  step.added = true;
  auth.addSignOutStep([] { return unregisterPushNotifications(); });
}
} // namespace

NotificationsPoller::NotificationsPoller() : loop_(*ui::Loop::current()), scope_(loop_) {
  auto& auth = session::useAuthStore();
  addPushSignOutStep(auth);
  auth_ = auth.subscribe([this](const session::AuthState& next, const session::AuthState& prev) {
    if (next.isAuthenticated == prev.isAuthenticated) return;
    if (next.isAuthenticated)
      signedIn();
    else
      signedOut();
  });
  page_ = ui::App::current().page().subscribe(
      [this](const ui::PageState& next, const ui::PageState& prev) {
        if (!signedIn_ || next.front == prev.front) return;
        if (next.front) {
          refreshCount();
          startTimer(); // thirty seconds from now, not from the last tick in the back
        } else {
          stopTimer();
        }
      });
  if (auth.state().isAuthenticated)
    signedIn();
  else
    signedOut();
}

NotificationsPoller::~NotificationsPoller() {
  stopTimer();
}

void NotificationsPoller::signedIn() {
  signedIn_ = true;
  refreshCount();
  scope_.spawn(registerQuietly());
  if (ui::App::current().page().state().front) startTimer();
}

void NotificationsPoller::signedOut() {
  signedIn_ = false;
  stopTimer();
  scope_.cancel();
  useNotificationsStore().reset();
}

void NotificationsPoller::startTimer() {
  stopTimer();
  timer_ = loop_.setInterval(kUnreadPollMs, [this] {
    if (signedIn_ && ui::App::current().page().state().front) refreshCount();
  });
}

void NotificationsPoller::stopTimer() {
  if (timer_) loop_.cancel(timer_);
  timer_ = 0;
}

void NotificationsPoller::refreshCount() {
  scope_.spawn(useNotificationsStore().refreshUnreadCount());
}

} // namespace vx::notifications
