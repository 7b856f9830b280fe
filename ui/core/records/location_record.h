#pragma once

// A business location (where sales are recorded and stock is kept), decoded once. `raw` keeps
// the record for the fields nobody typed.

#include <nlohmann/json.hpp>
#include <string>

namespace vx::records {

struct Location {
  std::string id; // _id
  std::string name;
  std::string address;
  std::string city; // the second address line
  std::string country;
  bool isDefault = false; // default
  double latitude = 0;
  double longitude = 0;
  bool pickupEnabled = false; // pickup_enabled
  nlohmann::json raw;

  static Location decode(const nlohmann::json& record);

  // Address and city joined by ", ", empty parts left out.
  std::string addressLine() const;
  bool pinned() const { return latitude != 0 || longitude != 0; }
};

} // namespace vx::records
