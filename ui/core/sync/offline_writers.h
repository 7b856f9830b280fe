#pragma once

#include "ui/core/api/api_error.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::sync {

// What screens call when a backend write failed for want of a connection (Error::isNetwork): the
// change is queued for the backend and shown in the synced tables at once. Each one throws
// DurableWriteError (outbox.h) when the change could not be stored on this device: the screen
// must then say so, never "saved".

// Keeps the given product fields among the editable ones (title, price, stock, ...), merges them
// over the product's pending upsert (if any) and queues that with `_id` and `updated_at` now, so
// the queued row holds only what changed offline. Returns the names of the fields kept.
std::vector<std::string> saveProductEditOffline(const std::string& productId,
                                                const nlohmann::json& edited);
void deleteProductOffline(const std::string& productId);
// The same for a customer's fields.
std::vector<std::string> saveCustomerEditOffline(const std::string& customerId,
                                                 const nlohmann::json& edited);
// Needs an e-mail address (trimmed, lower-cased); throws std::invalid_argument "customer email is
// required" without one. Returns the new customer's id.
std::string createCustomerOffline(const nlohmann::json& fields);

// A sale may be queued only without a buyer's KRA PIN: a business sale needs the tax
// authority's buyer check, which needs the backend.
bool canSellOffline(const std::optional<std::string>& buyerKraPin);
// The receipt link of a sale made offline: the receipt link base, "/r/", the client id.
std::string receiptRedirectUrl(const std::string& clientId);

} // namespace vx::sync
