#pragma once

#include <chrono>
#include <cstdint>

namespace vx::ui {

// Milliseconds on the loop's clock. Interface code reads time only through a Clock so that tests
// can replace it with a virtual one and run minutes of timers in microseconds.
using Millis = std::int64_t;

class Clock {
public:
  virtual ~Clock() = default;
  // Monotonic milliseconds; only differences are meaningful.
  virtual Millis now() const = 0;
  // Wall-clock milliseconds since the Unix epoch (for timestamps shown or stored).
  virtual Millis wallNow() const = 0;
  virtual bool isVirtual() const { return false; }
};

class SystemClock final : public Clock {
public:
  Millis now() const override;
  Millis wallNow() const override;
};

// Time moves only when a test advances it (through Loop::advance).
class VirtualClock final : public Clock {
public:
  explicit VirtualClock(Millis wallStart = 1765796589000 /* 2025-12-15T11:03:09Z */)
      : wallStart_(wallStart) {}
  Millis now() const override { return now_; }
  Millis wallNow() const override { return wallStart_ + now_; }
  bool isVirtual() const override { return true; }
  void set(Millis t) { now_ = t; }
  void setWall(Millis wall) { wallStart_ = wall - now_; }

private:
  Millis now_ = 0;
  Millis wallStart_;
};

SystemClock& systemClock();

} // namespace vx::ui
