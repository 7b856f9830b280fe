/*
 * Reads a record's number field as a 64-bit whole number, exactly for stored integers and by
 * rounding for the rest.
 */
#include "ui/core/records/record_counts.h"

#include "ui/runtime/record_text.h"

#include <cmath>

namespace vx::records {

std::int64_t wholeOf(const nlohmann::json& record, std::string_view key) {
  const nlohmann::json& v = fieldOf(record, key);
  // Integers skip the double below, which cannot hold every whole number above 2^53.
  if (v.is_number_integer()) return v.get<std::int64_t>();
  auto d = numberOf(record, key);
  // Casting a double beyond the 64-bit range is undefined, so such a value gives 0; under default
  // rounding 2.5 becomes 2 and 3.5 becomes 4.
  if (!d || std::fabs(*d) > 9.2e18) return 0;
  return static_cast<std::int64_t>(std::nearbyint(*d));
}

} // namespace vx::records
