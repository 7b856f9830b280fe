/*
 * Packs scan thresholds into a JSON attribute for the page and adapts a callback to the "scan"
 * event, passing on the event's value.
 */
#include "ui/runtime/keyboard_wedge.h"

#include <nlohmann/json.hpp>
#include <sstream>

namespace vx::ui {

html::Attr wedgeConfig(const WedgeConfig& c) {
  nlohmann::json keys = nlohmann::json::array();
  std::istringstream in(c.endKeys);
  // Splits on whitespace: "Enter Tab" becomes ["Enter","Tab"], and an empty string gives an empty
  // array.
  for (std::string k; in >> k;)
    keys.push_back(k);
  nlohmann::json config = {{"maxAvgMs", c.maxAvgMs},
                           {"maxGapMs", c.maxGapMs},
                           {"minLength", c.minLength},
                           {"endKeys", keys}};
  return html::attr("data-scan-config", config.dump());
}

html::Handler onScan(std::function<void(const std::string&)> fn) {
  return html::Handler("scan", [fn = std::move(fn)](const Event& e) { fn(e.value); });
}

} // namespace vx::ui
