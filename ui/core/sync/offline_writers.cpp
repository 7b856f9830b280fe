/*
 * Turns edits, deletions and new customers made without a connection into outbox entries. Edits
 * and creations first pass through a list of permitted field names, so other keys in the caller's
 * JSON do not reach the queue. An edit is then laid over the upsert already waiting for that
 * record, while a creation mints its own id and starts a new row. Input checks come before any
 * queueing, so a rejected call leaves the outbox as it was.
 */
#include "ui/core/sync/offline_writers.h"

#include "ui/core/api/requester.h"
#include "ui/core/sync/ids.h"
#include "ui/core/sync/outbox.h"
#include "ui/core/sync/sync_time.h"
#include "ui/runtime/record_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace vx::sync {

using nlohmann::json;

namespace {

// The array size must match the number of names: too small does not compile, too large leaves
// empty names at the end that pick would look up as keys.
constexpr std::array<std::string_view, 23> kProductFields = {
    "title",         "description",   "short_desc",      "bullet_points", "price",   "compare_at",
    "cost_price",    "tax_class",     "tax_inclusive",   "kra_hs_code",   "tags",    "condition",
    "attributes",    "stock",         "low_stock_alert", "sku",           "barcode", "barcode_type",
    "min_order_qty", "max_order_qty", "allow_backorder", "return_policy", "status"};

constexpr std::array<std::string_view, 16> kCustomerFields = {"first_name",
                                                              "last_name",
                                                              "phone",
                                                              "locale",
                                                              "currency",
                                                              "gender",
                                                              "notes",
                                                              "email",
                                                              "marketing_opt_in",
                                                              "tax_exempt",
                                                              "tax_exemptions",
                                                              "customer_tags",
                                                              "metafields",
                                                              "marketing_consent",
                                                              "addresses",
                                                              "kra_pin"};

template <std::size_t N>
json pick(const json& edited, const std::array<std::string_view, N>& allowed,
          std::vector<std::string>& kept) {
  // Walks the permitted names, not the edit, so `kept` follows the list's order: {"stock",
  // "price"} comes back as price, stock. A key present with a null value counts as edited and is
  // copied. Anything but a JSON object gives no fields.
  json fields = json::object();
  if (!edited.is_object()) return fields;
  for (auto name : allowed) {
    auto it = edited.find(name);
    if (it == edited.end()) continue;
    fields[std::string(name)] = *it;
    kept.emplace_back(name);
  }
  return fields;
}

// The edited fields over the record's pending upsert, so that two offline edits send both.
void saveEditOffline(const std::string& table, const std::string& id, const json& fields) {
  json row = json::object();
  // Only an upsert is built on; with a pending delete, or nothing pending, the row starts empty.
  // With {price: 185, stock: 4} waiting, an edit of the title queues all three fields, and a field
  // edited twice takes the later value.
  if (auto pending = outbox().latestFor(table, id); pending && pending->op == "upsert")
    row = pending->row;
  for (const auto& [key, value] : fields.items())
    row[key] = value;
  // Set after the merge, so the id is the caller's and the time is that of this edit, not the
  // earlier one.
  row["_id"] = id;
  row["updated_at"] = nowIso();
  outbox().enqueueUpsert(table, std::move(row));
}

} // namespace

std::vector<std::string> saveProductEditOffline(const std::string& productId, const json& edited) {
  if (productId.empty()) throw std::invalid_argument("a product id is required");
  std::vector<std::string> kept;
  json fields = pick(edited, kProductFields, kept);
  saveEditOffline("products", productId, fields);
  return kept;
}

void deleteProductOffline(const std::string& productId) {
  if (productId.empty()) throw std::invalid_argument("a product id is required");
  outbox().enqueueDelete("products", productId);
}

std::vector<std::string> saveCustomerEditOffline(const std::string& customerId,
                                                 const json& edited) {
  if (customerId.empty()) throw std::invalid_argument("a customer id is required");
  std::vector<std::string> kept;
  json fields = pick(edited, kCustomerFields, kept);
  saveEditOffline("customers", customerId, fields);
  return kept;
}

std::string createCustomerOffline(const json& fields) {
  // Input that is not an object is treated as having no e-mail, so it ends in the same exception
  // as a blank one.
  std::string email = fields.is_object() ? textOf(fields, "email") : "";
  email = lowered(trimmed(email));
  if (email.empty()) throw std::invalid_argument("customer email is required");
  std::vector<std::string> kept;
  json row = pick(fields, kCustomerFields, kept);
  const std::string now = nowIso();
  const std::string id = mintObjectIdHex();
  row["email"] = email;
  row["_id"] = id;
  row["created_at"] = now;
  row["updated_at"] = now;
  outbox().enqueueUpsert("customers", std::move(row));
  return id;
}

bool canSellOffline(const std::optional<std::string>& buyerKraPin) {
  // A PIN of nothing but spaces counts as no PIN.
  return !buyerKraPin || trimmed(*buyerKraPin).empty();
}

std::string receiptRedirectUrl(const std::string& clientId) {
  return api::receiptLinkBase() + "/r/" + clientId;
}

} // namespace vx::sync
