#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::sync {

// Time for the engine, always from the interface loop's clock (virtual in tests).

// Wall-clock milliseconds since the Unix epoch.
std::int64_t wallNowMs();
// ISO 8601 in UTC with milliseconds, "2025-12-15T11:03:09.000Z": the form the backend writes, so
// that text comparison of `updated_at` orders correctly.
std::string isoFromMillis(std::int64_t ms);
std::string nowIso();
// Reads an ISO 8601 date-time (as the web view's Date.parse would); nullopt when unreadable.
std::optional<std::int64_t> millisFromIso(std::string_view text);

} // namespace vx::sync
