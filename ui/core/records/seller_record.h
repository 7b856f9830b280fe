#pragma once

// The signed-in seller (the session's seller record), decoded once. `raw` keeps the record for
// the fields nobody typed.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::records {

struct Seller {
  std::string id; // _id, else id
  std::string storeName;
  std::string firstName;
  std::string lastName;
  std::string email;
  std::string businessEmail; // business_email
  std::string phone;
  std::string taxId; // tax_id: the KRA PIN
  std::string currency;
  std::string country;
  bool passFeesToBuyer = true;       // pass_fees_to_buyer is not false
  bool splitPayments = false;        // split_payments is true: card payments are set up
  std::optional<double> cardFeeRate; // transaction_fee_rates.card, when a finite number ≥ 0
  nlohmann::json raw;

  static Seller decode(const nlohmann::json& record);
};

} // namespace vx::records
