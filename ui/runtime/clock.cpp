/*
 * Reads steady_clock for intervals and system_clock for timestamps, both cut to whole
 * milliseconds, and shares one instance built on first use.
 */
#include "ui/runtime/clock.h"

namespace vx::ui {

Millis SystemClock::now() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Millis SystemClock::wallNow() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

SystemClock& systemClock() {
  static SystemClock clock;
  return clock;
}

} // namespace vx::ui
