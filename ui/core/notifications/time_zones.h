#pragma once

#include <string>
#include <vector>

namespace vx::notifications {

// The time zones offered for quiet hours: every zone the platform knows (its canonical IANA
// names), else a short fixed list.
std::vector<std::string> availableTimeZones();
// The device's own zone, else "UTC".
std::string deviceTimeZone();

} // namespace vx::notifications
