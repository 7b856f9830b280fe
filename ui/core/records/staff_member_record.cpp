/*
 * Turns a staff JSON record into typed fields and derives the name to show for the person.
 */
#include "ui/core/records/staff_member_record.h"

#include "ui/runtime/record_text.h"

namespace vx::records {

StaffMember StaffMember::decode(const nlohmann::json& record) {
  StaffMember s;
  s.id = displayTextOf(record, "_id");
  s.email = displayTextOf(record, "email");
  s.firstName = displayTextOf(record, "first_name");
  s.lastName = displayTextOf(record, "last_name");
  s.role = displayTextOf(record, "role");
  // Anything but an array leaves the permissions empty, so a malformed list grants nothing.
  if (const nlohmann::json& keys = fieldOf(record, "permissions"); keys.is_array()) {
    for (const auto& key : keys)
      if (key.is_string()) s.permissions.push_back(key.get<std::string>());
  }
  s.status = displayTextOf(record, "status");
  s.lastLoginAt = textOf(record, "last_login_at");
  s.raw = record;
  return s;
}

std::string StaffMember::displayName() const {
  // Empty parts are left out, so a lone first name gets no trailing space; only when both are
  // empty does the e-mail stand in.
  std::string name = joinNonEmpty({firstName, lastName}, " ");
  return name.empty() ? email : name;
}

} // namespace vx::records
