/*
 * Lists time zones to choose from and finds the device's own, both through ICU, with fixed answers
 * when ICU yields nothing usable.
 */
#include "ui/core/notifications/time_zones.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace vx::notifications {

namespace {

const std::vector<std::string>& fallbackZones() {
  static const std::vector<std::string> zones = {
      "UTC",        "Africa/Nairobi", "Africa/Cairo", "Europe/London",    "Europe/Paris",
      "Asia/Dubai", "Asia/Riyadh",    "Asia/Kolkata", "America/New_York", "America/Los_Angeles"};
  return zones;
}

bool isKnownZone(const std::string& id) {
  // For an id it does not recognise, ICU returns its unknown zone and not null, so the comparison
  // is what rejects a misspelt name.
  std::unique_ptr<icu::TimeZone> zone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
  return zone && *zone != icu::TimeZone::getUnknown();
}

} // namespace

std::vector<std::string> availableTimeZones() {
  UErrorCode status = U_ZERO_ERROR;
  // The two null arguments mean no filter by region or by offset.
  std::unique_ptr<icu::StringEnumeration> ids(icu::TimeZone::createTimeZoneIDEnumeration(
      UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
  std::vector<std::string> out;
  if (U_SUCCESS(status) && ids) {
    while (const char* id = ids->next(nullptr, status)) {
      if (U_FAILURE(status)) break;
      // Copies the text, because the enumeration owns the pointer and may reuse it on the next
      // call.
      out.emplace_back(id);
    }
  }
  if (out.empty()) return fallbackZones();
  // Canonical location zones leave out those not tied to a place, so UTC is put in front when
  // missing.
  if (std::find(out.begin(), out.end(), "UTC") == out.end()) out.insert(out.begin(), "UTC");
  return out;
}

std::string deviceTimeZone() {
  if (const char* tz = std::getenv("TZ"); tz && *tz) {
    // POSIX allows a leading colon in TZ, so ":Europe/London" is looked up as "Europe/London". A
    // value ICU does not know, such as a file path, falls through to host detection.
    std::string id = *tz == ':' ? tz + 1 : tz;
    if (isKnownZone(id)) return id;
  }
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  if (host && *host != icu::TimeZone::getUnknown()) {
    icu::UnicodeString id;
    host->getID(id);
    std::string text;
    id.toUTF8String(text);
    if (!text.empty() && text != "Etc/Unknown") return text;
  }
  return "UTC";
}

} // namespace vx::notifications
