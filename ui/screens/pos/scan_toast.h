#pragma once

#include "ui/runtime/html.h"
#include "ui/runtime/latest_load.h"

#include <optional>
#include <string>

namespace vx::pos {

// The feedback of a scan at the till: a toast, dark with a check for a hit, red with an alert for
// a miss, for 1.8 s (a new scan replaces it and starts the time again), and a short tone, high for
// a hit and low for a miss.
class ScanToast {
public:
  static constexpr ui::Millis kShowMs = 1800;
  static constexpr double kHitToneHz = 880;
  static constexpr double kMissToneHz = 220;
  static constexpr double kToneGain = 0.05;
  static constexpr int kToneMs = 90;

  void show(bool hit, std::string title, std::string detail);
  void hide() { shown_.reset(); }
  bool visible() const { return shown_.has_value(); }
  html::Node render() const;

private:
  struct Shown {
    bool hit;
    std::string title;
    std::string detail;
  };
  ui::Task<void> expire();
  std::optional<Shown> shown_;
  // A new scan cancels the running timer, so only the latest one ever hides the toast.
  ui::LatestLoad timer_;
};

} // namespace vx::pos
