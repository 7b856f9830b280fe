#include "ui/core/notifications/notification_time.h"

#include "ui/core/money/intl.h"

#include <ctime>

namespace vx::notifications {

std::string ageText(std::int64_t createdMs, std::int64_t nowMs) {
  const std::int64_t seconds = (nowMs - createdMs) / 1000;
  if (seconds < 45) return "just now";
  if (seconds < 3600) return std::to_string(seconds / 60) + "m ago";
  if (seconds < 86400) return std::to_string(seconds / 3600) + "h ago";
  if (seconds < 7 * 86400) return std::to_string(seconds / 86400) + "d ago";
  return money::formatDayMonth(createdMs);
}

std::string ageText(std::string_view createdAt, std::int64_t nowMs) {
  auto created = money::parseIsoTimestamp(createdAt);
  return created ? ageText(*created, nowMs) : std::string();
}

std::int64_t startOfLocalDay(std::int64_t epochMs) {
  std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

DayGroup dayGroupOf(std::int64_t createdMs, std::int64_t nowMs) {
  const std::int64_t today = startOfLocalDay(nowMs);
  if (createdMs >= today) return DayGroup::Today;
  // The midnight before: an hour before today's midnight lies in yesterday, whatever the
  // length of that day.
  const std::int64_t yesterday = startOfLocalDay(today - 3600 * 1000);
  if (createdMs >= yesterday) return DayGroup::Yesterday;
  return DayGroup::Earlier;
}

const char* dayGroupLabel(DayGroup group) {
  switch (group) {
  case DayGroup::Today:
    return "Today";
  case DayGroup::Yesterday:
    return "Yesterday";
  case DayGroup::Earlier:
    return "Earlier";
  }
  return "Earlier";
}

} // namespace vx::notifications
