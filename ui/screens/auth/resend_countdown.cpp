#include "ui/screens/auth/resend_countdown.h"

#include "ui/runtime/invalidate.h"
#include "ui/runtime/loop.h"

namespace vx::screens::auth {

void ResendCountdown::start(ui::Scope& scope, int seconds) {
  ui::Loop& loop = scope.loop();
  until_ = seconds > 0 ? loop.now() + seconds * 1000LL : 0;
  if (until_ > 0) scope.spawn(tick(loop, until_));
}

int ResendCountdown::secondsLeft() const {
  auto* loop = ui::Loop::current();
  if (!loop || until_ == 0) return 0;
  ui::Millis left = until_ - loop->now();
  return left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
}

ui::Task<void> ResendCountdown::tick(ui::Loop& loop, ui::Millis until) {
  // Wakes on each whole second left, so the label changes exactly when the number does. A later
  // start() replaces `until_`; this task then leaves the counting to the new one.
  while (until_ == until && loop.now() < until) {
    ui::Millis left = until - loop.now();
    ui::Millis step = left % 1000 == 0 ? 1000 : left % 1000;
    co_await ui::Delay(loop, step);
  }
  ui::notifyStateChanged();
}

} // namespace vx::screens::auth
