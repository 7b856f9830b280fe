/*
 * Tells a filled record from null, non-objects and an empty object.
 */
#include "ui/printing/documents/record_fields.h"

namespace vx::documents {

bool hasFields(const nlohmann::json& record) {
  return record.is_object() && !record.empty();
}

} // namespace vx::documents
