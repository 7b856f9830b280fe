/*
 * Turns the interface loop's wall clock into the fixed-width UTC text used for `updated_at`, and
 * reads such text back through the money module's parser.
 */
#include "ui/core/sync/sync_time.h"

#include "ui/core/money/intl.h"
#include "ui/runtime/loop.h"

#include <fmt/format.h>
#include <stdexcept>

namespace vx::sync {
namespace {

// Days from 1970-01-01 to the civil date (Howard Hinnant's algorithm), and back.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  // Shifts the origin to 1 March of year 0, so a leap day ends its year. Day 0 gives era 4, yoe
  // 369, doy 306 and mp 10, hence 1 January, and the last step lifts 1969 to 1970.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

} // namespace

std::int64_t wallNowMs() {
  ui::Loop* loop = ui::Loop::current();
  if (!loop) throw std::logic_error("the sync engine reads time from the interface loop");
  return loop->clock().wallNow();
}

std::string isoFromMillis(std::int64_t ms) {
  // Rounds down for times before 1970 so that `rest` is never negative: -1 ms gives day -1 and
  // rest 86399999, which is 23:59:59.999.
  std::int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  std::int64_t rest = ms - days * 86400000;
  std::int64_t y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", y, m, d, rest / 3600000,
                     rest / 60000 % 60, rest / 1000 % 60, rest % 1000);
}

std::string nowIso() {
  return isoFromMillis(wallNowMs());
}

std::optional<std::int64_t> millisFromIso(std::string_view text) {
  return money::parseIsoTimestamp(text);
}

} // namespace vx::sync
