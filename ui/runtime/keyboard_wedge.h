#pragma once

#include "ui/runtime/html.h"

#include <functional>
#include <string>

namespace vx::ui {

// Thresholds of the page's one burst detector, declared by the render (docs/view-protocol.md).
// A hardware scanner types a code far faster than a person and ends it with Enter or Tab; the
// page swallows that closing key and reports the burst as one scan event.
struct WedgeConfig {
  int maxAvgMs = 55;
  int maxGapMs = 200;
  int minLength = 3;
  std::string endKeys = "Enter Tab";
};

// Put both on the element that listens for scans (the last such element on screen wins).
html::Attr wedgeConfig(const WedgeConfig& config = WedgeConfig());
html::Handler onScan(std::function<void(const std::string& code)> fn);

} // namespace vx::ui
