#pragma once

// A customer (the synced `customers` table and the backend's customer answers), decoded once.
// Text fields take numbers written out (a phone sent as 254712345678). `raw` keeps the record
// for the fields nobody typed.

#include <nlohmann/json.hpp>
#include <string>

namespace vx::records {

struct Customer {
  std::string id; // _id
  std::string firstName;
  std::string lastName;
  std::string name; // a single name some records carry instead
  std::string email;
  std::string phone;
  std::string kraPin; // kra_pin
  std::string createdAt;
  nlohmann::json raw;

  static Customer decode(const nlohmann::json& record);

  // First and last name (each trimmed) joined, else the name, the e-mail or the phone, else
  // "Unnamed".
  std::string displayName() const;
};

} // namespace vx::records
