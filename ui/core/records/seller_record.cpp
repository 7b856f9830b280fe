/*
 * Copies a seller's JSON record into typed fields, giving the two fee flags their defaults and
 * keeping the whole record beside them.
 */
#include "ui/core/records/seller_record.h"

#include "ui/runtime/record_text.h"

namespace vx::records {

Seller Seller::decode(const nlohmann::json& record) {
  Seller s;
  // The first of the two keys that holds text wins, so _id takes precedence over id.
  s.id = firstTextOf(record, {"_id", "id"});
  s.storeName = displayTextOf(record, "store_name");
  s.firstName = displayTextOf(record, "first_name");
  s.lastName = displayTextOf(record, "last_name");
  s.email = displayTextOf(record, "email");
  s.businessEmail = displayTextOf(record, "business_email");
  s.phone = displayTextOf(record, "phone");
  s.taxId = displayTextOf(record, "tax_id");
  s.currency = displayTextOf(record, "currency");
  s.country = displayTextOf(record, "country");
  s.passFeesToBuyer = boolOf(record, "pass_fees_to_buyer", true);
  s.splitPayments = boolOf(record, "split_payments", false);
  // A negative rate is dropped, leaving the field empty; 0 is kept as a real rate, distinct from
  // no rate at all.
  if (auto rate = numberOf(fieldOf(record, "transaction_fee_rates"), "card"); rate && *rate >= 0)
    s.cardFeeRate = rate;
  s.raw = record;
  return s;
}

} // namespace vx::records
