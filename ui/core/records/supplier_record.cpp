/*
 * Copies a supplier's JSON record into typed fields, text through the display helpers and the
 * count and money through wholeOf.
 */
#include "ui/core/records/supplier_record.h"

#include "ui/core/records/record_counts.h"
#include "ui/runtime/record_text.h"

namespace vx::records {

Supplier Supplier::decode(const nlohmann::json& record) {
  Supplier s;
  s.id = displayTextOf(record, "_id");
  s.name = displayTextOf(record, "name");
  s.email = displayTextOf(record, "email");
  s.phone = displayTextOf(record, "phone");
  s.whatsapp = displayTextOf(record, "whatsapp");
  s.currency = displayTextOf(record, "currency");
  s.vendrixAccountId = displayTextOf(record, "vendrix_account_id");
  // Text such as "2" gives 0 here, while 150000.0 is read as 150000.
  s.activePoCount = wholeOf(record, "active_po_count");
  s.totalSpentCents = wholeOf(record, "total_spent");
  s.raw = record;
  return s;
}

} // namespace vx::records
