#pragma once

#include "ui/runtime/clock.h"
#include "ui/runtime/scope.h"

namespace vx::screens::auth {

// "Resend code in 42s": how long a resend stays disabled, counted down once a second on the
// loop's clock. The ticking task belongs to the scope given to start(), so it ends with it.
class ResendCountdown {
public:
  void start(ui::Scope& scope, int seconds);
  void reset() { until_ = 0; }
  // Whole seconds left, rounded up; 0 when a resend is allowed.
  int secondsLeft() const;
  bool running() const { return secondsLeft() > 0; }

private:
  ui::Task<void> tick(ui::Loop& loop, ui::Millis until);
  ui::Millis until_ = 0;
};

} // namespace vx::screens::auth
