/*
 * Turns a customer's JSON into typed fields and picks the name to show for them.
 */
#include "ui/core/records/customer_record.h"

#include "ui/runtime/record_text.h"

namespace vx::records {

Customer Customer::decode(const nlohmann::json& record) {
  Customer c;
  c.id = displayTextOf(record, "_id");
  c.firstName = displayTextOf(record, "first_name");
  c.lastName = displayTextOf(record, "last_name");
  c.name = displayTextOf(record, "name");
  c.email = displayTextOf(record, "email");
  c.phone = displayTextOf(record, "phone");
  c.kraPin = displayTextOf(record, "kra_pin");
  c.createdAt = textOf(record, "created_at");
  c.raw = record;
  return c;
}

std::string Customer::displayName() const {
  // Trimming comes before joining, so a blank last name leaves no trailing space: " Ann " and " "
  // give "Ann".
  std::string joined = joinNonEmpty({trimmed(firstName), trimmed(lastName)}, " ");
  if (!joined.empty()) return joined;
  // The order is the preference; a field holding only spaces is passed over like an empty one.
  for (const std::string* field : {&name, &email, &phone}) {
    std::string v = trimmed(*field);
    if (!v.empty()) return v;
  }
  return "Unnamed";
}

} // namespace vx::records
