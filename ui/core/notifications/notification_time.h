#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::notifications {

// How long ago a notification came: "just now" under 45 seconds, then whole minutes ("0m ago"
// at 50 seconds), hours and days ("3d ago") under a week, and then the short day and month
// ("15 Dec"). A time in the future counts as just now.
std::string ageText(std::int64_t createdMs, std::int64_t nowMs);
// The same for the record's `created_at` text ("" when it cannot be read).
std::string ageText(std::string_view createdAt, std::int64_t nowMs);

enum class DayGroup { Today, Yesterday, Earlier };
// "Today" from local midnight on, "Yesterday" from the midnight before, else "Earlier".
DayGroup dayGroupOf(std::int64_t createdMs, std::int64_t nowMs);
const char* dayGroupLabel(DayGroup group);

// Local midnight (in the process time zone) of the day holding the instant.
std::int64_t startOfLocalDay(std::int64_t epochMs);

} // namespace vx::notifications
