#pragma once

// A staff member of the seller (the staff list), decoded once. `raw` keeps the record for the
// fields nobody typed.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vx::records {

struct StaffMember {
  std::string id; // _id
  std::string email;
  std::string firstName;
  std::string lastName;
  std::string role;
  std::vector<std::string> permissions; // the keys that are text, in order
  std::string status;                   // "active"; anything else is suspended
  std::string lastLoginAt;              // last_login_at
  nlohmann::json raw;

  static StaffMember decode(const nlohmann::json& record);

  bool active() const { return status == "active"; }
  // First and last name, else the e-mail.
  std::string displayName() const;
};

} // namespace vx::records
