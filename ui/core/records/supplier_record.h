#pragma once

// A supplier of the seller, decoded once. Its money is integer cents. `raw` keeps the record for
// the fields nobody typed.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::records {

struct Supplier {
  std::string id; // _id
  std::string name;
  std::string email;
  std::string phone;
  std::string whatsapp; // digits only
  std::string currency;
  std::string vendrixAccountId;     // vendrix_account_id: the supplier sells on the network too
  std::int64_t activePoCount = 0;   // active_po_count
  std::int64_t totalSpentCents = 0; // total_spent
  nlohmann::json raw;

  static Supplier decode(const nlohmann::json& record);

  bool onNetwork() const { return !vendrixAccountId.empty(); }
};

} // namespace vx::records
