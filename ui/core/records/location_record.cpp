/*
 * Turns a location's JSON into typed fields and builds its one-line address.
 */
#include "ui/core/records/location_record.h"

#include "ui/runtime/record_text.h"

namespace vx::records {

Location Location::decode(const nlohmann::json& record) {
  Location l;
  l.id = displayTextOf(record, "_id");
  l.name = displayTextOf(record, "name");
  l.address = displayTextOf(record, "address");
  l.city = displayTextOf(record, "city");
  l.country = displayTextOf(record, "country");
  l.isDefault = boolOf(record, "default", false);
  // A missing coordinate becomes 0, and pinned() reads 0 for both as having no position, so the
  // default must stay 0.
  l.latitude = numberOr(record, "latitude", 0);
  l.longitude = numberOr(record, "longitude", 0);
  l.pickupEnabled = boolOf(record, "pickup_enabled", false);
  l.raw = record;
  return l;
}

std::string Location::addressLine() const {
  return joinNonEmpty({address, city}, ", ");
}

} // namespace vx::records
